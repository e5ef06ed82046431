// The POSIX side of SystemFile.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "io/io_error.h"
#include "io/system_file.h"
#include "poi/interrupt.h"

namespace poi {
namespace {

int Fd(std::intptr_t handle) { return static_cast<int>(handle); }

std::optional<FileIdentity> IdentityOfStat(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                      S_ISREG(st.st_mode)};
}

}  // namespace

void SystemFile::OpenForReading(const std::string& path) {
  // Any file held before is let go first, so one object can be reopened.
  Release();
  path_ = path;
  // An empty path is refused before the system is asked.
  if (path.empty()) throw IoError(3, path);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowIoError(errno, path);
  struct stat st;
  // open accepts a folder for reading, so it is refused here as EISDIR, and the descriptor is
  // closed before the throw.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    ThrowIoError(err, path);
  }
  handle_ = fd;
  owned_ = true;
}

void SystemFile::CreateForWriting(const std::string& path) {
  Release();
  path_ = path;
  if (path.empty()) throw IoError(3, path);
  // O_TRUNC empties an existing file, and the process umask narrows 0666.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) ThrowIoError(errno, path);
  handle_ = fd;
  owned_ = true;
}

void SystemFile::UseStandardInput() {
  Release();
  path_.assign(1, '-');
  // With owned_ false, Release and Close leave the standard stream open.
  handle_ = STDIN_FILENO;
  owned_ = false;
}

void SystemFile::UseStandardOutput() {
  Release();
  path_.assign(1, '-');
  handle_ = STDOUT_FILENO;
  owned_ = false;
}

std::size_t SystemFile::Read(char* buffer, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(Fd(handle_), buffer, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno != EINTR) ThrowIoError(errno, path_);
    // A pipe that gives nothing would hold an interrupted run forever.
    if (InterruptRequested()) throw InterruptedError();
  }
}

std::size_t SystemFile::Write(const char* data, std::size_t n) {
  for (;;) {
    const ssize_t put = ::write(Fd(handle_), data, n);
    // A write of zero bytes, or one cut short by EINTR, is tried again; only a count above zero
    // returns.
    if (put > 0) return static_cast<std::size_t>(put);
    if (put < 0 && errno != EINTR) ThrowIoError(errno, path_);
  }
}

void SystemFile::Close() {
  if (handle_ == kNoHandle) return;
  const int fd = Fd(handle_);
  const bool owned = owned_;
  // The handle is cleared before closing, so after a throw the object counts as closed and Release
  // will not close the number a second time.
  handle_ = kNoHandle;
  owned_ = false;
  // After EINTR the descriptor is gone on Linux; closing it again could hit
  // another file.
  if (owned && ::close(fd) != 0 && errno != EINTR) ThrowIoError(errno, path_);
}

void SystemFile::Release() noexcept {
  if (handle_ != kNoHandle && owned_) ::close(Fd(handle_));
  handle_ = kNoHandle;
  owned_ = false;
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link and its target give one identity.
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

std::optional<FileIdentity> IdentityOfStandardStream(bool output) {
  struct stat st;
  // This describes whatever the stream is connected to; a pipe or a terminal gives regular false.
  if (::fstat(output ? STDOUT_FILENO : STDIN_FILENO, &st) != 0) return std::nullopt;
  return IdentityOfStat(st);
}

}  // namespace poi
