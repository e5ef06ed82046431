#pragma once
// A file for bulky state of the program's own (the node locations of an OSM
// file, a zip archive on its way in or out),
// under the system's temporary folder, on POSIX in a folder of its own. It
// is gone again on every way out, as is the folder: on POSIX both are
// unlinked as soon as the file is open, so that not even a killed process
// leaves them behind; on Windows the system deletes the file when it is
// closed.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace poi {

class ScratchFile {
 public:
  // Throws IoError when the folder or the file cannot be made.
  ScratchFile();
  ~ScratchFile();
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  // Open for reading and writing while the object lives.
  int fd() const { return fd_; }

  // All n bytes at the offset, without moving the file position, so that
  // several readers and one writer can share the file. Throws IoError.
  void WriteAt(std::uint64_t offset, const char* data, std::size_t n);
  // Up to n bytes from the offset; fewer only at the end of the file.
  // Throws IoError.
  std::size_t ReadAt(std::uint64_t offset, char* buffer, std::size_t n);

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace poi
