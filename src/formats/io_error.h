#pragma once
#include <string>

#include "poi/errors.h"

namespace poi {

// The system's error number for a failed system call, or 0 when errno has
// none of its own and is reported as "E/A-Fehler <errno>". A missing file
// (2) and a missing folder (3) both come as ENOENT; `path` tells them apart.
int IoErrorCodeFor(int err, const std::string& path = {});

IoError MakeIoError(int err, const std::string& path = {});
[[noreturn]] inline void ThrowIoError(int err, const std::string& path = {}) { throw MakeIoError(err, path); }

}  // namespace poi
