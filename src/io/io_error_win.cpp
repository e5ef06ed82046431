// System errors of Windows as the user's messages. The numbers of the
// messages are Windows's own, so most pass through unchanged.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "io/io_error.h"

namespace poi {

int IoErrorCodeFor(int systemError, const std::string&) {
  switch (static_cast<DWORD>(systemError)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_INVALID_NAME:
      return systemError;
    case ERROR_LOCK_VIOLATION:
      return ERROR_SHARING_VIOLATION;
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return 101;
    default:
      return 0;
  }
}

IoError MakeIoError(int systemError, const std::string& path) {
  const int code = IoErrorCodeFor(systemError, path);
  return code != 0 ? IoError(code, path) : IoError::Unmapped(systemError, path);
}

}  // namespace poi
