#pragma once
// A reader for formats whose parser is pushed blocks of bytes and calls back
// for every element (XML, JSON). The records that one block finishes wait in
// a small queue, and the run takes them one at a time, as from any other
// reader. A parser error waits behind the records finished before it, so
// that all of them reach the output before the error ends the run.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>
#include <vector>

#include "formats/record_io.h"
#include "io/input_file.h"

namespace poi {

class FedReader : public RecordReader {
 public:
  bool Read(PoiRecord& record, const FormatSettings& settings) final;
  bool AtEnd() final;
  std::uint64_t LineNumber() const final { return line_; }

 protected:
  // Blocks handed to the parser: small enough that the queue stays short.
  static constexpr std::size_t kBlockSize = 64 * 1024;

  explicit FedReader(InputFile& in) : in_(in) {}

  // Hands the parser one block of the input. Throws what the parser finds
  // wrong; the records it queued before stay queued.
  virtual void Feed(std::string_view block) = 0;
  // The input has ended: the parser checks that the document is complete.
  virtual void Finish() = 0;
  // The line the parser has reached, for a failure's report.
  virtual std::uint64_t ParserLine() const { return 0; }

  const InputFile& input() const { return in_; }

  // A cleared record at the back of the queue, to be filled by the parser
  // and then handed on with Queue(). Records are reused, so their texts keep
  // their capacity from one block to the next.
  PoiRecord& NextRecord();
  // Puts the record from NextRecord() in the queue; `line` is where it began.
  void Queue(std::uint64_t line);
  // Records queued so far in this document.
  std::uint64_t queuedCount() const { return queuedCount_; }

 private:
  struct Entry {
    PoiRecord record;
    std::uint64_t line = 0;
  };

  // Feeds blocks until a record is queued, the input has ended or the
  // parser has failed.
  void FillQueue();
  bool QueueEmpty() const { return head_ == tail_; }

  InputFile& in_;
  std::vector<Entry> queue_;
  std::size_t head_ = 0;
  std::size_t tail_ = 0;
  std::uint64_t queuedCount_ = 0;
  std::uint64_t line_ = 0;
  std::exception_ptr failure_;
  std::uint64_t failureLine_ = 0;
  bool finished_ = false;
};

}  // namespace poi
