// bzip2 through libbz2. Parallel compressors write several streams one
// after the other; they read as one.

#include <bzlib.h>

#include <memory>
#include <string>

#include "io/pack/packers.h"

namespace poi {
namespace {

// Unpacks the raw source one block of kPackBlock bytes at a time into the caller's buffer;
// inStream_ turns false when a bzip2 stream has ended, and the next byte then either ends the file
// or starts another stream.
class Bzip2Source final : public ByteSource {
 public:
  Bzip2Source(ByteSource& raw, const std::string& path) : raw_(raw), path_(path), in_(new char[kPackBlock]) { Init(); }
  ~Bzip2Source() override { BZ2_bzDecompressEnd(&bz_); }

  std::size_t Read(char* buffer, std::size_t n) override {
    bz_.next_out = buffer;
    bz_.avail_out = static_cast<unsigned>(n);
    // Loops until at least one byte has come out, because a ByteSource returns 0 only at its end;
    // a block that gives libbz2 no output just brings in the next block.
    while (bz_.avail_out == n) {
      if (bz_.avail_in == 0) {
        const std::size_t got = raw_.Read(in_.get(), kPackBlock);
        if (got == 0) {
          // Input that runs out between streams is the end of the file; input that runs out inside
          // a stream is cut short.
          if (!inStream_) return 0;
          ThrowCutShort("bzip2", path_);
        }
        bz_.next_in = in_.get();
        bz_.avail_in = static_cast<unsigned>(got);
      }
      if (!inStream_) {
        // Another stream follows the one that ended: keep what is left of
        // the input across the new start.
        char* next = bz_.next_in;
        const unsigned avail = bz_.avail_in;
        char* out = bz_.next_out;
        const unsigned room = bz_.avail_out;
        BZ2_bzDecompressEnd(&bz_);
        Init();
        bz_.next_in = next, bz_.avail_in = avail, bz_.next_out = out, bz_.avail_out = room;
        inStream_ = true;
      }
      // BZ_OK also covers calls that consumed input without output, so only a status that is
      // neither BZ_OK nor BZ_STREAM_END counts as damage.
      const int status = BZ2_bzDecompress(&bz_);
      if (status == BZ_STREAM_END) {
        inStream_ = false;
      } else if (status != BZ_OK) {
        ThrowDamaged("bzip2", path_);
      }
    }
    return n - bz_.avail_out;
  }

 private:
  void Init() {
    // The zeroed allocator fields make libbz2 use its default allocation, and the zeroed positions
    // leave nothing pending from an earlier stream.
    bz_ = {};
    if (BZ2_bzDecompressInit(&bz_, 0, 0) != BZ_OK) ThrowDamaged("bzip2", path_, "libbz2");
  }

  ByteSource& raw_;
  const std::string& path_;
  std::unique_ptr<char[]> in_;
  bz_stream bz_{};
  bool inStream_ = true;
};

class Bzip2Sink final : public ByteSink {
 public:
  Bzip2Sink(ByteSink& raw, const std::string& path) : raw_(raw), path_(path), out_(new char[kPackBlock]) {
    // Block size 9 is bzip2's largest block (900 kB); the verbosity and work factor are left at
    // their defaults.
    if (BZ2_bzCompressInit(&bz_, 9, 0, 0) != BZ_OK) ThrowDamaged("bzip2", path_, "libbz2");
  }
  ~Bzip2Sink() override { BZ2_bzCompressEnd(&bz_); }

  void Write(const char* data, std::size_t n) override {
    bz_.next_in = const_cast<char*>(data);
    bz_.avail_in = static_cast<unsigned>(n);
    while (bz_.avail_in > 0) Compress(BZ_RUN);
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    // Each BZ_FINISH call writes at most one block, so it repeats until BZ_STREAM_END; finished_
    // stops a second Finish, as from Abandon after a failed Close, from calling libbz2 on a stream
    // that has already ended.
    while (Compress(BZ_FINISH) != BZ_STREAM_END) {
    }
  }

 private:
  int Compress(int action) {
    bz_.next_out = out_.get();
    bz_.avail_out = static_cast<unsigned>(kPackBlock);
    const int status = BZ2_bzCompress(&bz_, action);
    if (status < 0) ThrowDamaged("bzip2", path_, "libbz2");
    // Writes whatever the call produced, which may be nothing while libbz2 is still collecting a
    // block.
    raw_.Write(out_.get(), kPackBlock - bz_.avail_out);
    return status;
  }

  ByteSink& raw_;
  const std::string& path_;
  std::unique_ptr<char[]> out_;
  bz_stream bz_{};
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> MakeBzip2Source(ByteSource& raw, const std::string& path) {
  return std::make_unique<Bzip2Source>(raw, path);
}

std::unique_ptr<ByteSink> MakeBzip2Sink(ByteSink& raw, const std::string& path) {
  return std::make_unique<Bzip2Sink>(raw, path);
}

}  // namespace poi
