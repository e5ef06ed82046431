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

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::_close(fd_);
}

}  // namespace poi
