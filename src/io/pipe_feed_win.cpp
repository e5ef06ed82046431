// The Windows side of PipeFeed: a named pipe, since a library that opens a
// name cannot be given an anonymous one. We hold the server end and write;
// the library opens the name as a client and reads.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <atomic>
#include <memory>
#include <utility>

#include "io/io_error.h"
#include "io/pipe_feed.h"

namespace poi {
namespace {

constexpr std::size_t kBlock = 64 * 1024;

HANDLE HandleOf(std::intptr_t h) { return reinterpret_cast<HANDLE>(h); }

// A name of its own for every pipe of the process.
std::string NewPipeName() {
  static std::atomic<unsigned> counter{0};
  return "\\\\.\\pipe\\poiconv-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

}  // namespace

PipeFeed::PipeFeed() {
  name_ = NewPipeName();
  const HANDLE h = ::CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_OUTBOUND | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                      PIPE_TYPE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
                                      static_cast<DWORD>(kBlock), 0, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) ThrowIoError(static_cast<int>(::GetLastError()));
  write_ = reinterpret_cast<std::intptr_t>(h);
}

PipeFeed::~PipeFeed() {
  Stop();
  Join();
  CloseWriting();
}

void PipeFeed::Start(ByteSource& source) {
  // The library has opened the name: the connection is there already.
  if (!::ConnectNamedPipe(HandleOf(write_), nullptr) && ::GetLastError() != ERROR_PIPE_CONNECTED) {
    ThrowIoError(static_cast<int>(::GetLastError()));
  }
  thread_ = std::thread([this, &source] { Copy(source); });
}

std::exception_ptr PipeFeed::Join() noexcept {
  if (thread_.joinable()) thread_.join();
  return failure_;
}

void PipeFeed::Copy(ByteSource& source) noexcept {
  try {
    const std::unique_ptr<char[]> block(new char[kBlock]);
    while (!stop_) {
      const std::size_t n = source.Read(block.get(), kBlock);
      if (n == 0 || !Write(block.get(), n)) break;
    }
    // What is still in the pipe reaches the library before the end.
    if (!stop_) ::FlushFileBuffers(HandleOf(write_));
  } catch (...) {
    failure_ = std::current_exception();
  }
  CloseWriting();
}

bool PipeFeed::Write(const char* data, std::size_t n) {
  while (n > 0) {
    DWORD put = 0;
    if (!::WriteFile(HandleOf(write_), data, static_cast<DWORD>(n < kBlock ? n : kBlock), &put, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return false;
      ThrowIoError(static_cast<int>(error));
    }
    data += put;
    n -= put;
  }
  return true;
}

void PipeFeed::CloseWriting() noexcept {
  if (write_ != -1) ::CloseHandle(HandleOf(std::exchange(write_, -1)));
}

void PipeFeed::CloseReading() noexcept {}

}  // namespace poi
