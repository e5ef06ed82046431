/*
 * Hands out the records that a derived parser queues while it is fed blocks. Read and AtEnd refill
 * only once the queue is empty; FillQueue feeds blocks until something is queued, the input ends
 * or the parser throws, and a caught failure is rethrown only after the records queued before it
 * are taken.
 */
#include "formats/parse/fed_reader.h"

namespace poi {

PoiRecord& FedReader::NextRecord() {
  // Slots are reused, and one is added only when every existing slot is filled.
  if (tail_ == queue_.size()) queue_.emplace_back();
  PoiRecord& record = queue_[tail_].record;
  record.Clear();
  return record;
}

void FedReader::Queue(std::uint64_t line) {
  queue_[tail_].line = line;
  ++tail_;
  ++queuedCount_;
}

void FedReader::FillQueue() {
  head_ = tail_ = 0;
  while (QueueEmpty() && !finished_ && !failure_) {
    try {
      if (in_.Available().empty() && !in_.Fill()) {
        finished_ = true;
        Finish();
        break;
      }
      const std::string_view block = in_.Available().substr(0, kBlockSize);
      in_.Consume(block.size());
      Feed(block);
    } catch (...) {
      failure_ = std::current_exception();
      // The parser's line is taken now, since Read reports it only later.
      failureLine_ = ParserLine();
    }
  }
}

bool FedReader::Read(PoiRecord& record, const FormatSettings&) {
  if (QueueEmpty()) FillQueue();
  if (QueueEmpty()) {
    if (!failure_) return false;
    line_ = failureLine_;
    std::rethrow_exception(failure_);
  }
  Entry& entry = queue_[head_++];
  // Swapping leaves the caller's old record in the slot, to be reused.
  record.Swap(entry.record);
  line_ = entry.line;
  return true;
}

bool FedReader::AtEnd() {
  if (QueueEmpty()) FillQueue();
  return QueueEmpty() && !failure_;
}

}  // namespace poi
