#pragma once
// A file written through one buffer. Writers append whole records to
// Buffer() and then call RecordDone(), which hands the buffer to the system
// once it is large enough.

#include <cstddef>
#include <string>

#include "io/system_file.h"

namespace poi {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Creates the file, or empties an existing one. Throws IoError.
  void Create(const std::string& path);
  // Writes to standard output instead of a file.
  void UseStdout();

  // The path given to Create(); empty for standard output. Some formats
  // take their variant from its ending.
  const std::string& path() const { return path_; }

  std::string& Buffer() { return buffer_; }
  void RecordDone() {
    if (buffer_.size() >= kFlushThreshold) Flush();
  }

  // Writes out the buffer. Throws IoError.
  void Flush();
  // Flushes and releases the file. Throws IoError.
  void Close();
  // After a failure elsewhere: writes what it can of the buffer, ignoring
  // errors, and releases the file.
  void Abandon() noexcept;

 private:
  static constexpr std::size_t kFlushThreshold = 256 * 1024;
  void Release() noexcept;

  SystemFile file_;
  std::string path_;
  std::string buffer_;
};

}  // namespace poi
