#include "io/output_file.h"

#include "poi/ascii_case.h"

namespace poi {
namespace {

bool EndsWithKmz(std::string_view path) { return EndsWithFoldingAscii(path, ".kmz"); }

}  // namespace

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Create(const std::string& path) {
  Abandon();
  file_.CreateForWriting(path);
  path_ = path;
  buffer_.clear();
  buffer_.reserve(kFlushThreshold + 64 * 1024);
  packing_ = PackingOfName(path);
  if (packing_ != Packing::None) {
    // A KMZ holds doc.kml, as the programs that read KMZ expect; any other
    // zip the file's own name.
    std::string entry = NameWithoutPacking(path);
    if (EndsWithKmz(path)) {
      entry = "doc.kml";
    } else if (const std::size_t slash = entry.find_last_of("/\\"); slash != std::string::npos) {
      entry.erase(0, slash + 1);
    }
    packer_ = MakePacker(packing_, fileSink_, path_, entry);
  }
}

void OutputFile::UseStdout() {
  Abandon();
  file_.UseStandardOutput();
  path_.clear();
  buffer_.clear();
  buffer_.reserve(kFlushThreshold + 64 * 1024);
}

void OutputFile::Flush() {
  if (packer_) {
    // The packer takes all or throws; what it took is gone either way.
    try {
      packer_->Write(buffer_.data(), buffer_.size());
    } catch (...) {
      buffer_.clear();
      throw;
    }
    buffer_.clear();
    return;
  }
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
    if (packer_) packer_->Finish();
  } catch (...) {
    Release();
    throw;
  }
  packer_.reset();
  file_.Close();
}

void OutputFile::Abandon() noexcept {
  if (!file_.IsOpen()) return;
  try {
    Flush();
    if (packer_) packer_->Finish();
  } catch (...) {
  }
  Release();
}

void OutputFile::Release() noexcept {
  packer_.reset();
  packing_ = Packing::None;
  file_.Release();
  buffer_.clear();
}

}  // namespace poi
