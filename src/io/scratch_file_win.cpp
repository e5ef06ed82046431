// The Windows side of ScratchFile: a temporary file that the system deletes
// when its handle closes, on every way out, a killed process included. The
// descriptor that the users of fd() expect is made from the handle.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "io/io_error.h"
#include "io/scratch_file.h"
#include "poi/text_encoding.h"

namespace poi {
namespace {

std::string Utf8(const wchar_t* wide) { return Utf16ToUtf8(reinterpret_cast<const char16_t*>(wide)); }

}  // namespace

ScratchFile::ScratchFile() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) ThrowIoError(static_cast<int>(::GetLastError()));
  wchar_t name[MAX_PATH + 1];
  if (::GetTempFileNameW(folder, L"poi", 0, name) == 0) {
    ThrowIoError(static_cast<int>(::GetLastError()), Utf8(folder));
  }
  const HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(name);
    ThrowIoError(static_cast<int>(error), Utf8(name));
  }
  fd_ = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(h), _O_RDWR | _O_BINARY);
  if (fd_ < 0) {
    ::CloseHandle(h);
    ThrowIoError(ERROR_TOO_MANY_OPEN_FILES, Utf8(name));
  }
}

// The CRT's calls take at most this much at once.
constexpr std::size_t kMostAtOnce = 1u << 30;

void ScratchFile::WriteAt(std::uint64_t offset, const char* data, std::size_t n) {
  if (::_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) ThrowIoError(static_cast<int>(_doserrno));
  while (n > 0) {
    const int put = ::_write(fd_, data, static_cast<unsigned>(n < kMostAtOnce ? n : kMostAtOnce));
    if (put <= 0) ThrowIoError(put < 0 ? static_cast<int>(_doserrno) : ERROR_DISK_FULL);
    data += put;
    n -= static_cast<std::size_t>(put);
  }
}

std::size_t ScratchFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t n) {
  if (::_lseeki64(fd_, static_cast<__int64>(offset), SEEK_SET) < 0) ThrowIoError(static_cast<int>(_doserrno));
  std::size_t done = 0;
  while (done < n) {
    const std::size_t want = n - done < kMostAtOnce ? n - done : kMostAtOnce;
    const int got = ::_read(fd_, buffer + done, static_cast<unsigned>(want));
    if (got < 0) ThrowIoError(static_cast<int>(_doserrno));
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::_close(fd_);
}

}  // namespace poi
