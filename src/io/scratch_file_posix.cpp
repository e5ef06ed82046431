/*
 * Makes a private folder under the temporary folder and creates one file there for exclusive use.
 * It then unlinks both, so only the open descriptor keeps the data. pread and pwrite take explicit
 * offsets and leave the descriptor's position alone.
 */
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
  // /tmp stands in when the temporary folder cannot be found; mkdtemp fills in the X's in place,
  // hence the writable buffer.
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

void ScratchFile::WriteAt(std::uint64_t offset, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::pwrite(fd_, data, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    // A write of zero bytes would loop forever, so it is reported as a full disk.
    if (put <= 0) ThrowIoError(put < 0 ? errno : ENOSPC);
    data += put;
    n -= static_cast<std::size_t>(put);
    offset += static_cast<std::uint64_t>(put);
  }
}

std::size_t ScratchFile::ReadAt(std::uint64_t offset, char* buffer, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd_, buffer + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowIoError(errno);
    // Zero means the end of the file, and the count so far is returned short.
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) ::close(fd_);
  // folder_ still holds a name only when unlinking the file or removing the folder failed.
  if (!folder_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
}

}  // namespace poi
