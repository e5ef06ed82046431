/*
 * Collects output in an in-memory buffer for a file it opens or for standard output, and writes
 * the buffer out in Flush. Close writes out and closes, throwing on failure; Abandon and the
 * destructor do the same without throwing. fd_ below zero means nothing is open, and ownsFd_ keeps
 * standard output from being closed.
 */
#include "formats/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "formats/io_error.h"

namespace poi {

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Create(const std::string& path) {
  Abandon();
  path_ = path;
  if (path.empty()) throw IoError(3, path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) ThrowIoError(errno, path);
  fd_ = fd;
  ownsFd_ = true;
  buffer_.clear();
  buffer_.reserve(kFlushThreshold + 64 * 1024);
}

void OutputFile::UseStdout() {
  Abandon();
  path_ = "-";
  fd_ = STDOUT_FILENO;
  ownsFd_ = false;
  buffer_.clear();
  buffer_.reserve(kFlushThreshold + 64 * 1024);
}

void OutputFile::Flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    // write may take only part of the buffer; the loop resumes after what was written.
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      // Keeps only the unwritten bytes in the buffer when the error is thrown.
      buffer_.erase(0, done);
      ThrowIoError(err, path_);
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
}

void OutputFile::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    // A failed flush still releases the descriptor before the error goes on.
    Release();
    throw;
  }
  int fd = fd_;
  bool owns = ownsFd_;
  fd_ = -1;
  ownsFd_ = false;
  // fd_ is reset first, so a throwing close is never followed by a second close from Abandon.
  if (owns && ::close(fd) != 0 && errno != EINTR) ThrowIoError(errno, path_);
}

void OutputFile::Abandon() noexcept {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
  }
  Release();
}

void OutputFile::Release() noexcept {
  if (fd_ >= 0 && ownsFd_) ::close(fd_);
  fd_ = -1;
  ownsFd_ = false;
  buffer_.clear();
}

}  // namespace poi
