#include "io/output_file.h"

namespace poi {

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Create(const std::string& path) {
  Abandon();
  file_.CreateForWriting(path);
  path_ = path;
  buffer_.clear();
  buffer_.reserve(kFlushThreshold + 64 * 1024);
}

void OutputFile::UseStdout() {
  Abandon();
  file_.UseStandardOutput();
  path_.clear();
  buffer_.clear();
  buffer_.reserve(kFlushThreshold + 64 * 1024);
}

void OutputFile::Flush() {
  std::size_t done = 0;
  try {
    while (done < buffer_.size()) done += file_.Write(buffer_.data() + done, buffer_.size() - done);
  } catch (...) {
    // What reached the file is gone from the buffer; the rest stays for a
    // later attempt.
    buffer_.erase(0, done);
    throw;
  }
  buffer_.clear();
}

void OutputFile::Close() {
  if (!file_.IsOpen()) return;
  try {
    Flush();
  } catch (...) {
    Release();
    throw;
  }
  file_.Close();
}

void OutputFile::Abandon() noexcept {
  if (!file_.IsOpen()) return;
  try {
    Flush();
  } catch (...) {
  }
  Release();
}

void OutputFile::Release() noexcept {
  file_.Release();
  buffer_.clear();
}

}  // namespace poi
