// xz through liblzma; concatenated streams read as one.

#include <lzma.h>

#include <cstdint>
#include <memory>
#include <string>

#include "io/pack/packers.h"

namespace poi {
namespace {

class XzSource final : public ByteSource {
 public:
  XzSource(ByteSource& raw, const std::string& path) : raw_(raw), path_(path), in_(new char[kPackBlock]) {
    // UINT64_MAX sets no memory limit; LZMA_CONCATENATED decodes streams one after another and
    // reports LZMA_STREAM_END only once LZMA_FINISH has been given.
    if (lzma_stream_decoder(&lz_, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) ThrowDamaged("xz", path_, "liblzma");
  }
  ~XzSource() override { lzma_end(&lz_); }

  std::size_t Read(char* buffer, std::size_t n) override {
    // After the end of the data every later call returns 0 without touching liblzma.
    if (ended_) return 0;
    lz_.next_out = reinterpret_cast<std::uint8_t*>(buffer);
    lz_.avail_out = n;
    while (lz_.avail_out == n) {
      lzma_action action = LZMA_RUN;
      if (lz_.avail_in == 0 && !inputEnded_) {
        const std::size_t got = raw_.Read(in_.get(), kPackBlock);
        lz_.next_in = reinterpret_cast<const std::uint8_t*>(in_.get());
        lz_.avail_in = got;
        // A read of 0 marks the raw input as ended, and from then on each call passes LZMA_FINISH.
        inputEnded_ = got == 0;
      }
      if (inputEnded_) action = LZMA_FINISH;
      const lzma_ret status = lzma_code(&lz_, action);
      if (status == LZMA_STREAM_END) {
        ended_ = true;
        // Returns what this call produced; the next Read returns 0 because ended_ is set.
        break;
      }
      // With the input ended and LZMA_FINISH given, a call that cannot make progress means the
      // data stopped in the middle of a stream.
      if (status == LZMA_BUF_ERROR && inputEnded_) ThrowCutShort("xz", path_);
      if (status != LZMA_OK) ThrowDamaged("xz", path_);
    }
    return n - lz_.avail_out;
  }

 private:
  ByteSource& raw_;
  const std::string& path_;
  std::unique_ptr<char[]> in_;
  lzma_stream lz_ = LZMA_STREAM_INIT;
  bool inputEnded_ = false;
  bool ended_ = false;
};

class XzSink final : public ByteSink {
 public:
  XzSink(ByteSink& raw, const std::string& path) : raw_(raw), path_(path), out_(new char[kPackBlock]) {
    // Preset 6 is liblzma's default level; each stream carries a CRC64 check.
    if (lzma_easy_encoder(&lz_, 6, LZMA_CHECK_CRC64) != LZMA_OK) ThrowDamaged("xz", path_, "liblzma");
  }
  ~XzSink() override { lzma_end(&lz_); }

  void Write(const char* data, std::size_t n) override {
    lz_.next_in = reinterpret_cast<const std::uint8_t*>(data);
    lz_.avail_in = n;
    while (lz_.avail_in > 0) Code(LZMA_RUN);
  }

  void Finish() override {
    if (finished_) return;
    finished_ = true;
    // LZMA_FINISH repeats, one output block per call, until the stream's end is written; finished_
    // stops a second Finish.
    while (Code(LZMA_FINISH) != LZMA_STREAM_END) {
    }
  }

 private:
  lzma_ret Code(lzma_action action) {
    lz_.next_out = reinterpret_cast<std::uint8_t*>(out_.get());
    lz_.avail_out = kPackBlock;
    const lzma_ret status = lzma_code(&lz_, action);
    if (status != LZMA_OK && status != LZMA_STREAM_END) ThrowDamaged("xz", path_, "liblzma");
    // Writes the bytes this call produced, which may be none.
    raw_.Write(out_.get(), kPackBlock - lz_.avail_out);
    return status;
  }

  ByteSink& raw_;
  const std::string& path_;
  std::unique_ptr<char[]> out_;
  lzma_stream lz_ = LZMA_STREAM_INIT;
  bool finished_ = false;
};

}  // namespace

std::unique_ptr<ByteSource> MakeXzSource(ByteSource& raw, const std::string& path) {
  return std::make_unique<XzSource>(raw, path);
}

std::unique_ptr<ByteSink> MakeXzSink(ByteSink& raw, const std::string& path) {
  return std::make_unique<XzSink>(raw, path);
}

}  // namespace poi
