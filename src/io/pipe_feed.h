#pragma once
// The bytes of a source handed to a library that reads only from a file it
// opens by name (libosmium): a thread copies them into a pipe whose reading
// end the library opens under name(). The source is ours, so the file was
// opened by our own layer (any name, standard input) and unpacked by it.

#include <atomic>
#include <cstddef>
#include <exception>
#include <cstdint>
#include <string>
#include <thread>

#include "io/byte_stream.h"

namespace poi {

class PipeFeed {
 public:
  // Makes the pipe. Throws IoError.
  PipeFeed();
  // Stops the copying and waits for it; the library must have let go of
  // the pipe first, or the copying ends only with the source.
  ~PipeFeed();
  PipeFeed(const PipeFeed&) = delete;
  PipeFeed& operator=(const PipeFeed&) = delete;

  // What the library opens: "/dev/fd/<n>" on POSIX, a named pipe on
  // Windows. Pure ASCII, so any code page takes it.
  const std::string& name() const { return name_; }

  // Once the library has opened name(): copies all of `source` into the
  // pipe in a thread, and closes the pipe at its end.
  void Start(ByteSource& source);
  // The copying ends after the block in hand: the library sees the end of
  // its file.
  void Stop() noexcept { stop_ = true; }
  // Waits for the copying to end, once the library has let go of the
  // pipe. Returns what the source threw (damaged
  // packing, a failed read), which is the cause of whatever the library
  // reported after it.
  std::exception_ptr Join() noexcept;

 private:
  void Copy(ByteSource& source) noexcept;
  // Writes all n bytes; false when the library no longer reads.
  bool Write(const char* data, std::size_t n);
  void CloseWriting() noexcept;
  void CloseReading() noexcept;

  std::string name_;
  // File descriptors on POSIX; on Windows the write end is a HANDLE and
  // there is no read end of our own.
  std::intptr_t read_ = -1;
  std::intptr_t write_ = -1;
  // POSIX: the descriptor the library gets when it opens name(), and what
  // makes it our pipe. libosmium's PBF reader leaves it open when the file
  // is damaged; Join() closes it then.
  int libraryFd_ = -1;
  std::uint64_t pipeDevice_ = 0, pipeInode_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::exception_ptr failure_;
};

}  // namespace poi
