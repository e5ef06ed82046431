#include "io/scratch_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "io/io_error.h"

namespace poi {

ScratchFile::ScratchFile() {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / "poiconv-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) ThrowIoError(errno, pattern);
  folder_ = pattern;
  const std::string file = (folder_ / "scratch").string();
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    const int error = errno;
    std::filesystem::remove(folder_, ec);
    ThrowIoError(error, file);
  }
  // The open file lives on without its names.
  if (::unlink(file.c_str()) == 0 && std::filesystem::remove(folder_, ec)) folder_.clear();
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

}  // namespace poi
