#pragma once
// A file for bulky state of the program's own (the node locations of an OSM
// file, a zip archive on its way in or out),
// under the system's temporary folder, on POSIX in a folder of its own. It
// is gone again on every way out, as is the folder: on POSIX both are
// unlinked as soon as the file is open, so that not even a killed process
// leaves them behind; on Windows the system deletes the file when it is
// closed.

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

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
};

}  // namespace poi
