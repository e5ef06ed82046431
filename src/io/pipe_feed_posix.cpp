#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <memory>
#include <utility>

#include "io/io_error.h"
#include "io/pipe_feed.h"

namespace poi {
namespace {

// Large enough that the library's reads are few, small enough to stay in
// the processor's cache.
constexpr std::size_t kBlock = 64 * 1024;

}  // namespace

PipeFeed::PipeFeed() {
  int fds[2];
#ifdef __linux__
  if (::pipe2(fds, O_CLOEXEC) != 0) ThrowIoError(errno);
#else
  if (::pipe(fds) != 0) ThrowIoError(errno);
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#endif
  read_ = fds[0];
  write_ = fds[1];
  name_ = "/dev/fd/" + std::to_string(fds[0]);
  struct stat st;
  if (::fstat(fds[0], &st) == 0) {
    pipeDevice_ = static_cast<std::uint64_t>(st.st_dev);
    pipeInode_ = static_cast<std::uint64_t>(st.st_ino);
  }
  // The system gives the lowest free number: the one the library's open
  // of name() will get.
  libraryFd_ = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 0);
  if (libraryFd_ >= 0) ::close(libraryFd_);
}

PipeFeed::~PipeFeed() {
  Stop();
  Join();
  CloseWriting();
}

void PipeFeed::Start(ByteSource& source) {
  // The library holds a descriptor of its own now; with ours closed, its
  // going away makes our writes fail instead of block.
  CloseReading();
  thread_ = std::thread([this, &source] { Copy(source); });
}

std::exception_ptr PipeFeed::Join() noexcept {
  // Without a reader left the thread cannot block on a full pipe.
  CloseReading();
  if (thread_.joinable()) thread_.join();
  struct stat st;
  if (libraryFd_ >= 0 && ::fstat(libraryFd_, &st) == 0 && S_ISFIFO(st.st_mode) &&
      static_cast<std::uint64_t>(st.st_dev) == pipeDevice_ && static_cast<std::uint64_t>(st.st_ino) == pipeInode_) {
    ::close(libraryFd_);
  }
  libraryFd_ = -1;
  return failure_;
}

void PipeFeed::Copy(ByteSource& source) noexcept {
  // A write after the library let go must fail with EPIPE, not end the
  // program; the signal stays with this thread, which ends soon after.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
  try {
    const std::unique_ptr<char[]> block(new char[kBlock]);
    while (!stop_) {
      const std::size_t n = source.Read(block.get(), kBlock);
      if (n == 0 || !Write(block.get(), n)) break;
    }
  } catch (...) {
    failure_ = std::current_exception();
  }
  CloseWriting();
}

bool PipeFeed::Write(const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t put = ::write(static_cast<int>(write_), data, n);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EPIPE) return false;
    if (put <= 0) ThrowIoError(put < 0 ? errno : EIO);
    data += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

void PipeFeed::CloseWriting() noexcept {
  if (write_ >= 0) ::close(static_cast<int>(std::exchange(write_, -1)));
}

void PipeFeed::CloseReading() noexcept {
  if (read_ >= 0) ::close(static_cast<int>(std::exchange(read_, -1)));
}

}  // namespace poi
