#pragma once
// Where a file's bytes come from and go to: the file itself, or a stream
// packed into it. Formats never see the difference; the input and output
// files put the packing layer between themselves and the system.

#include <cstddef>
#include <cstring>
#include <string_view>

namespace poi {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Reads up to n bytes; 0 only at the end. Throws IoError, also for
  // packed data that is damaged or cut short.
  virtual std::size_t Read(char* buffer, std::size_t n) = 0;
};

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all n bytes. Throws IoError.
  virtual void Write(const char* data, std::size_t n) = 0;
  // Writes whatever the packing holds back and its end (a gzip trailer, a
  // zip's directory). Throws IoError.
  virtual void Finish() = 0;
};

// The bytes already read from a file, then the rest of it.
class PrefixedSource final : public ByteSource {
 public:
  PrefixedSource(std::string_view prefix, ByteSource& rest) : prefix_(prefix), rest_(rest) {}
  // The prefix and as much of the rest as one read of it gives: the first
  // fill of a buffer is as large as any other.
  std::size_t Read(char* buffer, std::size_t n) override {
    if (prefix_.empty()) return rest_.Read(buffer, n);
    const std::size_t take = n < prefix_.size() ? n : prefix_.size();
    std::memcpy(buffer, prefix_.data(), take);
    prefix_.remove_prefix(take);
    return take < n ? take + rest_.Read(buffer + take, n - take) : take;
  }

 private:
  std::string_view prefix_;
  ByteSource& rest_;
};

}  // namespace poi
