#pragma once
// A file read through one large buffer: one system call per buffer, never
// per record or field. A packed file (gzip, bzip2, xz, a zip archive) is
// known by its first bytes and unpacked on the way, block by block.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "io/byte_stream.h"
#include "io/packing.h"
#include "io/system_file.h"

namespace poi {

class InputFile {
 public:
  static constexpr std::size_t kDefaultBufferSize = 256 * 1024;

  // A pipe hands over its bytes in pieces of any size, so the readers must
  // cope with a buffer edge anywhere; a small buffer lets tests put it there.
  explicit InputFile(std::size_t bufferSize = kDefaultBufferSize);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Opens an existing file for reading. Throws IoError.
  void Open(const std::string& path);
  // Reads standard input instead of a file.
  void OpenStdin();
  // The path given to Open(); empty for standard input. For readers whose
  // library opens the file by name.
  const std::string& path() const { return path_; }
  // What the file was unpacked from; None for a plain file.
  Packing packing() const { return packing_; }
  // Releases the file. Reading it again needs a new Open().
  void Close() noexcept;

  // The bytes read but not yet consumed; empty when the buffer must be
  // refilled.
  std::string_view Available() const { return {buffer_.get() + pos_, len_ - pos_}; }
  void Consume(std::size_t n) { pos_ += n; }
  // Refills an exhausted buffer. Returns false at the end of the file.
  bool Fill();
  // True when no byte is left.
  bool AtEnd() { return pos_ == len_ && !Fill(); }
  // Makes at least n bytes available without consuming any, or as many as
  // the file has left or the buffer holds; for a look at the start of a
  // file before it is read.
  std::string_view Peek(std::size_t n);

  // From here on the file is UTF-16 (its byte order mark consumed already)
  // and is read as UTF-8, converted block by block.
  void DecodeUtf16(bool bigEndian);

  // How many bytes the buffer holds at most: as many as Peek can show.
  std::size_t bufferSize() const { return bufferSize_; }

  // Copies up to n bytes into dst and returns how many there were.
  std::size_t Read(void* dst, std::size_t n);

  // The bytes taken from files (packed as they lie on disk) since this
  // object was made, over every Open(): how far a run has come through its
  // inputs, against their sizes.
  std::uint64_t fileBytesRead() const { return fileBytesRead_; }

 private:
  // Reads the first bytes, which tell whether the file is packed.
  void StartReading();

  class FileSource final : public ByteSource {
   public:
    FileSource(SystemFile& file, std::uint64_t& count) : file_(file), count_(count) {}
    std::size_t Read(char* buffer, std::size_t n) override {
      const std::size_t got = file_.Read(buffer, n);
      count_ += got;
      return got;
    }

   private:
    SystemFile& file_;
    std::uint64_t& count_;
  };

  SystemFile file_;
  std::string path_;
  std::uint64_t fileBytesRead_ = 0;
  FileSource fileSource_{file_, fileBytesRead_};
  char head_[16];
  std::unique_ptr<ByteSource> source_;
  Packing packing_ = Packing::None;
  std::size_t bufferSize_;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace poi
