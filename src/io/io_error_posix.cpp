// System errors of POSIX as the user's messages.

#include "io/io_error.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace poi {

int IoErrorCodeFor(int err, const std::string& path) {
  switch (err) {
    case ENOENT: {
      // A missing folder on the way is an invalid file name.
      if (path.empty()) return 3;
      std::error_code ec;
      std::filesystem::path parent = std::filesystem::path(path).parent_path();
      return parent.empty() || std::filesystem::is_directory(parent, ec) ? 2 : 3;
    }
    case ENOTDIR:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return 5;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return 101;
    default:
      return 0;
  }
}

IoError MakeIoError(int err, const std::string& path) {
  int code = IoErrorCodeFor(err, path);
  return code != 0 ? IoError(code, path) : IoError::Unmapped(err, path);
}

}  // namespace poi
