#pragma once
// Fuzz inputs reach the readers as files, the way a user's files do, but
// without touching the disk: an anonymous in-memory file, opened through its
// /proc path like any other, and read through a buffer of a size that the
// input chooses.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "formats/text_out.h"
#include "io/input_file.h"

namespace poi::fuzz {

class MemoryFile {
 public:
  explicit MemoryFile(const char* name) : fd_(::memfd_create(name, MFD_CLOEXEC)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  void Set(std::string_view bytes) {
    if (::ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }

  std::size_t Size() const {
    struct stat st;
    if (::fstat(fd_, &st) != 0) std::abort();
    return static_cast<std::size_t>(st.st_size);
  }

  const std::string& path() const { return path_; }

 private:
  int fd_;
  std::string path_;
};

// The input's first byte picks the size of the read buffer, so that buffer
// edges fall anywhere in the rest of it, as the pieces of a pipe do. The
// readers are kept from input to input: a fresh 256 KiB buffer for every
// input would cost more than the reading.
class Readers {
 public:
  InputFile& For(unsigned char selector) {
    const std::size_t k = selector % kCount;
    if (!files_[k]) files_[k] = std::make_unique<InputFile>(kSizes[k]);
    return *files_[k];
  }

 private:
  static constexpr std::size_t kSizes[] = {1, 2, 3, 5, 8, 13, 64, InputFile::kDefaultBufferSize};
  static constexpr std::size_t kCount = sizeof kSizes / sizeof kSizes[0];
  std::unique_ptr<InputFile> files_[kCount];
};

// The classic formats' texts in Windows-1252, as a run writes them: what
// was read from Windows-1252 has a place in it, so nothing is replaced.
inline TextOut& Cp1252Out() {
  static RunNotes notes;
  static TextOut out(false, Unmappable::Error, notes);
  return out;
}

}  // namespace poi::fuzz
