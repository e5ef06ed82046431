/*
 * Reads a file or standard input through one fixed-size buffer. Open or OpenStdin picks the
 * descriptor, Fill refills the buffer with one read once it is drained, and Read copies out across
 * as many refills as it needs. Close empties the buffer, so a file opened again starts without
 * stale bytes.
 */
#include "formats/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "formats/io_error.h"

namespace poi {

InputFile::InputFile(std::size_t bufferSize) : bufferSize_(bufferSize), buffer_(new char[bufferSize]) {}

InputFile::~InputFile() { Close(); }

void InputFile::Open(const std::string& path) {
  Close();
  path_ = path;
  if (path.empty()) throw IoError(3, path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowIoError(errno, path);
  struct stat st;
  // A directory can be opened read-only, so it is refused here with EISDIR instead of failing at
  // the first read.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    ThrowIoError(err, path);
  }
  fd_ = fd;
  ownsFd_ = true;
}

void InputFile::OpenStdin() {
  Close();
  path_ = "-";
  fd_ = STDIN_FILENO;
  ownsFd_ = false;
}

void InputFile::Close() noexcept {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
  pos_ = len_ = 0;
}

bool InputFile::Fill() {
  // Unread bytes are kept, so Fill only reads from the descriptor once the buffer is drained.
  if (pos_ < len_) return true;
  pos_ = len_ = 0;
  if (fd_ < 0) return false;
  for (;;) {
    ssize_t n = ::read(fd_, buffer_.get(), bufferSize_);
    if (n > 0) {
      len_ = static_cast<std::size_t>(n);
      return true;
    }
    if (n == 0) return false;
    // An interrupted read is retried, any other error throws, and 0 means the input has ended.
    if (errno != EINTR) ThrowIoError(errno, path_);
  }
}

std::size_t InputFile::Read(void* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    // Read returns fewer than n bytes only at the end of the input.
    if (pos_ == len_ && !Fill()) break;
    std::size_t take = std::min(n - done, len_ - pos_);
    std::memcpy(static_cast<char*>(dst) + done, buffer_.get() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

}  // namespace poi
