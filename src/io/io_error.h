#pragma once
#include <string>

#include "poi/errors.h"

namespace poi {

// The message number for a system error (errno on POSIX, GetLastError() on
// Windows), or 0 when it has none of its own and is reported as
// "E/A-Fehler <number>". On POSIX a missing file (2) and a missing folder
// (3) both come as ENOENT; `path` tells them apart.
int IoErrorCodeFor(int systemError, const std::string& path = {});

IoError MakeIoError(int systemError, const std::string& path = {});
[[noreturn]] inline void ThrowIoError(int systemError, const std::string& path = {}) {
  throw MakeIoError(systemError, path);
}

}  // namespace poi
