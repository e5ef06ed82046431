// gzip through zlib. A file may hold several gzip members one after the
// other (as `cat a.gz b.gz` makes them); they read as one stream.

#include <zlib.h>

#include <memory>
#include <string>

#include "io/pack/packers.h"

namespace poi {
namespace {

// Window bits 15 plus 16 make zlib read and write the gzip header and trailer instead of the zlib
// wrapper.
constexpr int kGzipWindow = 15 + 16;  // gzip headers, not zlib's

class GzipSource final : public ByteSource {
 public:
  GzipSource(ByteSource& raw, const std::string& path) : raw_(raw), path_(path), in_(new char[kPackBlock]) {
    if (inflateInit2(&z_, kGzipWindow) != Z_OK) ThrowDamaged("gzip", path_, "zlib");
  }
  ~GzipSource() override { inflateEnd(&z_); }

  std::size_t Read(char* buffer, std::size_t n) override {
    z_.next_out = reinterpret_cast<Bytef*>(buffer);
    z_.avail_out = static_cast<uInt>(n);
    // Repeats until some output appears, so that 0 is returned only at the end of the file, as a
    // ByteSource requires.
    while (z_.avail_out == n) {
      if (z_.avail_in == 0) {
        const std::size_t got = raw_.Read(in_.get(), kPackBlock);
        if (got == 0) {
          // An end of the input right after a member's trailer is the file's end; anywhere else
          // the member is cut short.
          if (!inMember_) return 0;
          ThrowCutShort("gzip", path_);
        }
        z_.next_in = reinterpret_cast<Bytef*>(in_.get());
        z_.avail_in = static_cast<uInt>(got);
      }
      if (!inMember_) {
        // Another member follows the one that ended.
        inflateReset(&z_);
        inMember_ = true;
      }
      const int status = inflate(&z_, Z_NO_FLUSH);
      if (status == Z_STREAM_END) {
        inMember_ = false;
      } else if (status != Z_OK && status != Z_BUF_ERROR) {
        ThrowDamaged("gzip", path_, z_.msg != nullptr ? z_.msg : "");
      }
    }
    return n - z_.avail_out;
  }

 private:
  ByteSource& raw_;
  const std::string& path_;
  std::unique_ptr<char[]> in_;
  z_stream z_{};
  bool inMember_ = true;
};

class GzipSink final : public ByteSink {
 public:
  GzipSink(ByteSink& raw, const std::string& path) : raw_(raw), path_(path), out_(new char[kPackBlock]) {
    // Memory level 8 and the default strategy are zlib's usual settings; together with kGzipWindow
    // they give a single gzip member.
    if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      ThrowDamaged("gzip", path_, "zlib");
    }
  }
  ~GzipSink() override { deflateEnd(&z_); }

  void Write(const char* data, std::size_t n) override {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z_.avail_in = static_cast<uInt>(n);
    while (z_.avail_in > 0) Deflate(Z_NO_FLUSH);
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    // Z_FINISH may need several output blocks to flush the rest and write the trailer, so it
    // repeats until Z_STREAM_END; finished_ keeps a second Finish from touching a completed
    // stream.
    while (Deflate(Z_FINISH) != Z_STREAM_END) {
    }
  }

 private:
  int Deflate(int flush) {
    z_.next_out = reinterpret_cast<Bytef*>(out_.get());
    z_.avail_out = static_cast<uInt>(kPackBlock);
    const int status = deflate(&z_, flush);
    if (status == Z_STREAM_ERROR) ThrowDamaged("gzip", path_, "zlib");
    raw_.Write(out_.get(), kPackBlock - z_.avail_out);
    return status;
  }

  ByteSink& raw_;
  const std::string& path_;
  std::unique_ptr<char[]> out_;
  z_stream z_{};
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> MakeGzipSource(ByteSource& raw, const std::string& path) {
  return std::make_unique<GzipSource>(raw, path);
}

std::unique_ptr<ByteSink> MakeGzipSink(ByteSink& raw, const std::string& path) {
  return std::make_unique<GzipSink>(raw, path);
}

}  // namespace poi
