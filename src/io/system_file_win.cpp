// The Windows side of SystemFile: the Win32 API in binary mode throughout,
// so that no byte is ever translated (a text mode would stop reading at a
// Ctrl-Z and write CR LF for every LF), and UTF-8 paths made wide.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <climits>
#include <string>

#include "io/io_error.h"
#include "io/system_file.h"

namespace poi {
namespace {

HANDLE Native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// Takes the error number right after the failing call, before anything
// else can overwrite it.
[[noreturn]] void ThrowLastError(const std::string& path) { ThrowIoError(static_cast<int>(::GetLastError()), path); }

HANDLE OpenOrThrow(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  if (path.empty()) throw IoError(3, path);
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), access, share, nullptr, disposition,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) ThrowLastError(path);
  return h;
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
  const DWORD type = ::GetFileType(h);
  if (type != FILE_TYPE_DISK) return FileIdentity{0, 0, false};
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0};
}

// Single calls move at most this much, well inside a DWORD.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

}  // namespace

void SystemFile::OpenForReading(const std::string& path) {
  Release();
  path_ = path;
  // A folder cannot be opened without backup semantics: access denied, as
  // on POSIX.
  handle_ = reinterpret_cast<std::intptr_t>(OpenOrThrow(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING));
  owned_ = true;
}

void SystemFile::CreateForWriting(const std::string& path) {
  Release();
  path_ = path;
  handle_ = reinterpret_cast<std::intptr_t>(OpenOrThrow(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS));
  owned_ = true;
}

void SystemFile::UseStandardInput() {
  Release();
  path_.assign(1, '-');
  handle_ = reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_INPUT_HANDLE));
  owned_ = false;
}

void SystemFile::UseStandardOutput() {
  Release();
  path_.assign(1, '-');
  handle_ = reinterpret_cast<std::intptr_t>(::GetStdHandle(STD_OUTPUT_HANDLE));
  owned_ = false;
}

std::size_t SystemFile::Read(char* buffer, std::size_t n) {
  DWORD got = 0;
  if (!::ReadFile(Native(handle_), buffer, static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk), &got, nullptr)) {
    const DWORD err = ::GetLastError();
    // The writing end of a pipe has closed: the end of the input.
    if (err == ERROR_BROKEN_PIPE) return 0;
    ThrowIoError(static_cast<int>(err), path_);
  }
  return got;
}

std::size_t SystemFile::Write(const char* data, std::size_t n) {
  for (;;) {
    DWORD put = 0;
    if (!::WriteFile(Native(handle_), data, static_cast<DWORD>(n < kMaxChunk ? n : kMaxChunk), &put, nullptr)) {
      ThrowLastError(path_);
    }
    if (put > 0) return put;
  }
}

void SystemFile::Close() {
  if (handle_ == kNoHandle) return;
  const HANDLE h = Native(handle_);
  const bool owned = owned_;
  handle_ = kNoHandle;
  owned_ = false;
  if (owned && !::CloseHandle(h)) ThrowLastError(path_);
}

void SystemFile::Release() noexcept {
  if (handle_ != kNoHandle && owned_) ::CloseHandle(Native(handle_));
  handle_ = kNoHandle;
  owned_ = false;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  if (path.empty()) return std::nullopt;
  // No access asked for, and every kind of sharing: this must not disturb
  // another program that has the file open.
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const auto identity = IdentityOfHandle(h);
  ::CloseHandle(h);
  return identity;
}

std::optional<FileIdentity> IdentityOfStandardStream(bool output) {
  const HANDLE h = ::GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_INPUT_HANDLE);
  if (h == INVALID_HANDLE_VALUE || h == nullptr) return std::nullopt;
  return IdentityOfHandle(h);
}

}  // namespace poi
