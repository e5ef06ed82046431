#pragma once
// A file written through one buffer. Writers append whole records to
// Buffer() and then call RecordDone(), which hands the buffer to the system
// once it is large enough. A name ending in .gz, .bz2 or .xz is packed on
// the way, a .kmz into a zip archive holding doc.kml.

#include <cstddef>
#include <memory>
#include <string>

#include "io/byte_stream.h"
#include "io/packing.h"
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
  // Flushes, ends the packing, and releases the file. Throws IoError.
  void Close();
  // After a failure elsewhere: writes what it can of the buffer and ends the
  // packing, so that the records before the failure form a complete file,
  // ignoring errors, and releases the file.
  void Abandon() noexcept;

  // The packing that the name asks for; None for a plain file.
  Packing packing() const { return packing_; }

 private:
  static constexpr std::size_t kFlushThreshold = 256 * 1024;
  void Release() noexcept;

  class FileSink final : public ByteSink {
   public:
    explicit FileSink(SystemFile& file) : file_(file) {}
    void Write(const char* data, std::size_t n) override {
      for (std::size_t done = 0; done < n;) done += file_.Write(data + done, n - done);
    }
    void Finish() override {}

   private:
    SystemFile& file_;
  };

  SystemFile file_;
  std::string path_;
  std::string buffer_;
  FileSink fileSink_{file_};
  std::unique_ptr<ByteSink> packer_;
  Packing packing_ = Packing::None;
};

}  // namespace poi
