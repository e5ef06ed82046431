#include "io/input_file.h"

#include <algorithm>
#include <cstring>

#include "io/utf16_source.h"

namespace poi {

InputFile::InputFile(std::size_t bufferSize) : bufferSize_(bufferSize), buffer_(new char[bufferSize]) {}

InputFile::~InputFile() { Close(); }

void InputFile::Open(const std::string& path) {
  Close();
  file_.OpenForReading(path);
  path_ = path;
  StartReading();
}

void InputFile::OpenStdin() {
  Close();
  file_.UseStandardInput();
  path_.clear();
  StartReading();
}

void InputFile::StartReading() {
  // A pipe hands over what it has: ask until the magic bytes have come.
  std::size_t got = 0;
  while (got < sizeof head_) {
    const std::size_t n = file_.Read(head_ + got, sizeof head_ - got);
    if (n == 0) break;
    got += n;
  }
  fileBytesRead_ += got;
  const std::string_view head(head_, got);
  packing_ = PackingOfStart(head);
  if (packing_ == Packing::None) {
    source_ = std::make_unique<PrefixedSource>(head, fileSource_);
  } else {
    source_ = MakeUnpacker(packing_, head, fileSource_, file_.path());
  }
}

void InputFile::Close() noexcept {
  source_.reset();
  packing_ = Packing::None;
  file_.Release();
  pos_ = len_ = 0;
}

bool InputFile::Fill() {
  if (pos_ < len_) return true;
  pos_ = len_ = 0;
  if (!file_.IsOpen()) return false;
  len_ = source_->Read(buffer_.get(), bufferSize_);
  return len_ > 0;
}

std::string_view InputFile::Peek(std::size_t n) {
  n = std::min(n, bufferSize_);
  if (len_ - pos_ >= n || !file_.IsOpen()) return Available();
  std::memmove(buffer_.get(), buffer_.get() + pos_, len_ - pos_);
  len_ -= pos_;
  pos_ = 0;
  // A pipe hands over what it has; ask until enough has come or the end.
  while (len_ < n) {
    const std::size_t got = source_->Read(buffer_.get() + len_, bufferSize_ - len_);
    if (got == 0) break;
    len_ += got;
  }
  return Available();
}

void InputFile::DecodeUtf16(bool bigEndian) {
  // The bytes in the buffer come first; the new source takes them over.
  source_ = std::make_unique<Utf16Source>(Available(), std::move(source_), bigEndian);
  pos_ = len_ = 0;
}

std::size_t InputFile::Read(void* dst, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (pos_ == len_ && !Fill()) break;
    std::size_t take = std::min(n - done, len_ - pos_);
    std::memcpy(static_cast<char*>(dst) + done, buffer_.get() + pos_, take);
    pos_ += take;
    done += take;
  }
  return done;
}

}  // namespace poi
