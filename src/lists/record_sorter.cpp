#include "lists/record_sorter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cassert>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "geo/geodesic.h"
#include "io/scratch_file.h"
#include "poi/errors.h"
#include "poi/text_fold.h"

namespace poi {
namespace {

// Read and write buffers of the runs: never smaller than a few pages, never
// larger than what keeps the disk busy.
constexpr std::size_t kLeastBuffer = 4 * 1024;
constexpr std::size_t kMostBuffer = 1024 * 1024;
// The most runs merged at once; more are merged in passes.
constexpr std::size_t kMostFanIn = 256;
// The arena's blocks: small enough that a small budget is not spent on a
// half-empty one.
constexpr std::size_t kMostBlock = 1024 * 1024;

// A share of the budget for each of `count` buffers.
std::size_t BufferSizeFor(std::uint64_t budget, std::size_t count) {
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(budget / count, kLeastBuffer, kMostBuffer));
}

// A run that gives back fewer bytes than were written to it: the scratch
// file was cut short behind the program's back.
[[noreturn]] void ThrowShortScratch() { throw IoError(100); }

void Prefetch(const char* at) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(at);
  __builtin_prefetch(at + 64);
#else
  (void)at;
#endif
}

// ---- Sort keys --------------------------------------------------------------
// Each record's keys become one string of bytes that compares, byte by byte
// and then by length, as the records are to be ordered. Each key starts
// with a byte that puts what is missing last.

constexpr char kPresent = '\0';
constexpr char kMissing = '\x01';

// A text whose end sorts before any byte that could follow it: a zero byte
// inside becomes 00 FF, the end 00 00.
void AppendTerminated(std::string& out, std::string_view text) {
  for (;;) {
    const std::size_t zero = text.find('\0');
    out.append(text.substr(0, zero));
    if (zero == std::string_view::npos) break;
    out.append("\0\xFF", 2);
    text.remove_prefix(zero + 1);
  }
  out.append("\0\0", 2);
}

// A number as eight bytes big-endian that compare as the numbers do: the
// sign bit flipped for positive numbers, every bit for negative ones. -0
// is 0, so that the two tie.
void AppendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out.push_back(kMissing);
    return;
  }
  out.push_back(kPresent);
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value == 0 ? 0.0 : value);
  bits = (bits >> 63) != 0 ? ~bits : bits | (std::uint64_t{1} << 63);
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(static_cast<char>(bits >> shift));
}

class KeyEncoder {
 public:
  explicit KeyEncoder(std::vector<SortKey> keys) : keys_(std::move(keys)) {}

  void Encode(const PoiRecord& record, double lon, double lat, std::string& out) {
    for (const SortKey& key : keys_) {
      switch (key.kind) {
        case SortKeyKind::Text: AppendText(out, record.text(key.field)); break;
        case SortKeyKind::Lon: AppendNumber(out, lon); break;
        case SortKeyKind::Lat: AppendNumber(out, lat); break;
        case SortKeyKind::Distance: AppendNumber(out, EllipsoidDistance(key.lon, key.lat, lon, lat)); break;
        case SortKeyKind::Property:
          AppendValue(out, record.FindProperty(key.property).value_or(std::string_view()));
          break;
      }
    }
  }

 private:
  // German order first, the text as it is second: "Muller" and "Müller"
  // fold alike and then go in the order of their bytes.
  void AppendText(std::string& out, std::string_view text) {
    if (text.empty()) {
      out.push_back(kMissing);
      return;
    }
    out.push_back(kPresent);
    AppendTerminated(out, folder_.Fold(text, true));
    AppendTerminated(out, text);
  }

  // A property's value: numbers first, by their value, then texts as
  // above, then empty values. "93" comes before "9286", as a reader of the
  // list expects, and the order stays total for the merge of runs.
  void AppendValue(std::string& out, std::string_view text) {
    if (text.empty()) {
      out.push_back(kMissing);
      return;
    }
    out.push_back(kPresent);
    const std::optional<double> number = DecimalNumber(text);
    if (!number) {
      out.push_back(kText);
      AppendTerminated(out, folder_.Fold(text, true));
      AppendTerminated(out, text);
      return;
    }
    out.push_back(kNumber);
    // Present, then its eight bytes; a decimal number is never NaN.
    AppendNumber(out, *number);
    // "93" and "93.0" tie in value and then go by their bytes.
    AppendTerminated(out, text);
  }

  // "93", "-1.5", "2,75": a decimal number with a point or a comma, as
  // spreadsheets and German tables write them; nothing else.
  static std::optional<double> DecimalNumber(std::string_view text) {
    constexpr std::size_t kLongest = 64;
    if (text.empty() || text.size() > kLongest) return std::nullopt;
    char digits[kLongest];
    std::size_t n = 0, figures = 0;
    bool separator = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c >= '0' && c <= '9') {
        ++figures;
      } else if ((c == '.' || c == ',') && !separator) {
        separator = true;
      } else if (!((c == '-' || c == '+') && i == 0)) {
        return std::nullopt;
      }
      if (c != '+') digits[n++] = c == ',' ? '.' : c;
    }
    if (figures == 0) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits, digits + n, value);
    if (error != std::errc() || end != digits + n) return std::nullopt;
    return value;
  }

  // After kPresent: numbers before texts.
  static constexpr char kNumber = '\0';
  static constexpr char kText = '\x01';

  std::vector<SortKey> keys_;
  TextFolder folder_;
};

// ---- Records as bytes ---------------------------------------------------------
// The nine texts and the properties' keys and values with their lengths as
// base-128 numbers, the coordinates as their eight bytes of memory: the
// scratch file never leaves the process that wrote it.

void PutLength(std::string& out, std::uint64_t n) {
  while (n >= 0x80) {
    out.push_back(static_cast<char>(0x80 | (n & 0x7F)));
    n >>= 7;
  }
  out.push_back(static_cast<char>(n));
}

void PutText(std::string& out, std::string_view text) {
  PutLength(out, text.size());
  out.append(text);
}

void EncodeRecord(const PoiRecord& record, std::string& out) {
  for (std::size_t f = 0; f < kDatTextCount; ++f) PutText(out, record.text(static_cast<TextField>(f)));
  for (std::size_t c = 0; c < kCoordCount; ++c) {
    char bytes[sizeof(double)];
    const double value = record.coord(static_cast<Coord>(c));
    std::memcpy(bytes, &value, sizeof bytes);
    out.append(bytes, sizeof bytes);
  }
  PutLength(out, record.propertyCount());
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    const Property p = record.property(i);
    out.push_back(static_cast<char>(p.kind));
    PutText(out, p.key);
    PutText(out, p.value);
  }
}

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : rest_(bytes) {}

  std::uint64_t Length() {
    std::uint64_t n = 0;
    for (int shift = 0;; shift += 7) {
      if (rest_.empty() || shift > 63) ThrowShortScratch();
      const auto byte = static_cast<unsigned char>(rest_[0]);
      rest_.remove_prefix(1);
      n |= std::uint64_t{byte & 0x7Fu} << shift;
      if (byte < 0x80) return n;
    }
  }
  std::string_view Bytes(std::uint64_t n) {
    if (n > rest_.size()) ThrowShortScratch();
    const std::string_view bytes = rest_.substr(0, static_cast<std::size_t>(n));
    rest_.remove_prefix(static_cast<std::size_t>(n));
    return bytes;
  }
  std::string_view Text() { return Bytes(Length()); }

 private:
  std::string_view rest_;
};

void DecodeRecord(std::string_view bytes, PoiRecord& record) {
  ByteReader in(bytes);
  record.Clear();
  for (std::size_t f = 0; f < kDatTextCount; ++f) record.AssignText(static_cast<TextField>(f), in.Text());
  for (std::size_t c = 0; c < kCoordCount; ++c) {
    double value;
    std::memcpy(&value, in.Bytes(sizeof value).data(), sizeof value);
    record.SetCoord(static_cast<Coord>(c), value);
  }
  const std::uint64_t count = in.Length();
  for (std::uint64_t i = 0; i < count; ++i) {
    const auto kind = static_cast<PropertyKind>(in.Bytes(1)[0]);
    const std::string_view key = in.Text();
    record.AddProperty(key, in.Text(), kind);
  }
}

int CompareKeys(std::string_view a, std::string_view b) {
  const int c = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
  if (c != 0) return c;
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// ---- The buffer -----------------------------------------------------------------
// Blocks that entries are placed in one after the other; an entry never
// spans two blocks, and one larger than a block gets a block of its own.
// The blocks stay from one run to the next.

class Arena {
 public:
  explicit Arena(std::size_t blockSize) : blockSize_(blockSize) {}

  // The bytes held once n more are placed.
  std::uint64_t BytesAfter(std::size_t n) const {
    if (FitsCurrent(n) || FitsNext(n)) return bytes_;
    return bytes_ + std::max(n, blockSize_);
  }

  char* Place(std::size_t n) {
    if (FitsCurrent(n)) {
      char* at = blocks_[filling_ - 1].data.get() + used_;
      used_ += n;
      return at;
    }
    if (!FitsNext(n)) {
      const std::size_t size = std::max(n, blockSize_);
      blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(filling_),
                     Block{std::make_unique_for_overwrite<char[]>(size), size});
      bytes_ += size;
    }
    ++filling_;
    used_ = n;
    return blocks_[filling_ - 1].data.get();
  }

  // Empty again; the blocks of the usual size are kept for the next run.
  void Reset() {
    std::erase_if(blocks_, [this](const Block& b) {
      if (b.size == blockSize_) return false;
      bytes_ -= b.size;
      return true;
    });
    filling_ = 0;
    used_ = 0;
  }

  void Release() {
    std::vector<Block>().swap(blocks_);
    bytes_ = 0;
    filling_ = 0;
    used_ = 0;
  }

  std::uint64_t bytes() const { return bytes_; }

 private:
  struct Block {
    std::unique_ptr<char[]> data;
    std::size_t size;
  };

  bool FitsCurrent(std::size_t n) const { return filling_ > 0 && blocks_[filling_ - 1].size - used_ >= n; }
  bool FitsNext(std::size_t n) const { return filling_ < blocks_.size() && blocks_[filling_].size >= n; }

  std::size_t blockSize_;
  std::vector<Block> blocks_;
  std::size_t filling_ = 0;  // blocks in use; the last of them is being filled
  std::size_t used_ = 0;     // of that block
  std::uint64_t bytes_ = 0;
};

// An entry of the buffer, as the in-memory sort moves it.
struct Slot {
  std::uint64_t prefix;  // eight bytes of the key, big-endian, from where the sort has got to
  const char* entry;     // the record's size (4 bytes), its key, the record
  std::uint32_t keySize;
  std::uint32_t ordinal;  // input order within the run
};

// Eight bytes of a key from `at` on, big-endian, zeros beyond its end.
std::uint64_t PrefixOf(std::string_view key, std::size_t at = 0) {
  std::uint64_t prefix = 0;
  for (std::size_t i = at; i < at + 8; ++i) {
    prefix = prefix << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  }
  return prefix;
}

std::string_view KeyOf(const Slot& s) { return {s.entry + 4, s.keySize}; }

std::string_view RecordOf(const Slot& s) {
  std::uint32_t size;
  std::memcpy(&size, s.entry, 4);
  return {s.entry + 4 + s.keySize, size};
}

// Sorts the slots by key, then by input order. Comparing whole keys would
// reach into the buffer, far from the slots, at every step; so the slots
// are sorted by eight bytes of the key at a time, which they carry, and
// only the slots that agree on all eight bytes so far and go on beyond them
// take the next eight from the buffer and are sorted among themselves.
// Equal eight bytes, zeros beyond the end included, with the key ending
// within them, means an equal key up to its length: the shorter sorts
// first.
void SortSlots(std::vector<Slot>& slots) {
  struct Part {
    std::size_t first, last, depth;
  };
  std::vector<Part> parts{{0, slots.size(), 0}};
  while (!parts.empty()) {
    const Part part = parts.back();
    parts.pop_back();
    const std::size_t depth = part.depth;
    // How much of the key lies in this window: 0 to 8, or 9 when it goes on.
    auto rest = [depth](const Slot& s) { return std::min<std::size_t>(s.keySize - depth, 9); };
    const auto first = slots.begin() + static_cast<std::ptrdiff_t>(part.first);
    const auto last = slots.begin() + static_cast<std::ptrdiff_t>(part.last);
    std::sort(first, last, [&rest](const Slot& a, const Slot& b) {
      if (a.prefix != b.prefix) return a.prefix < b.prefix;
      const std::size_t ra = rest(a), rb = rest(b);
      return ra != rb ? ra < rb : a.ordinal < b.ordinal;
    });
    for (auto group = first; group != last;) {
      auto end = group + 1;
      while (end != last && end->prefix == group->prefix && rest(*end) == rest(*group)) ++end;
      if (end - group > 1 && rest(*group) == 9) {
        for (auto s = group; s != end; ++s) s->prefix = PrefixOf(KeyOf(*s), depth + 8);
        parts.push_back({static_cast<std::size_t>(group - slots.begin()), static_cast<std::size_t>(end - slots.begin()),
                         depth + 8});
      }
      group = end;
    }
  }
}

// ---- Runs on the scratch file ---------------------------------------------
// An entry there is the key's size and the record's size (4 bytes each),
// the key, the record.

struct Run {
  std::uint64_t begin;
  std::uint64_t end;
};

class RunWriter {
 public:
  RunWriter(ScratchFile& file, std::uint64_t at, std::size_t bufferSize)
      : file_(file), at_(at), buffer_(std::make_unique_for_overwrite<char[]>(bufferSize)), size_(bufferSize) {}

  void Put(std::string_view key, std::string_view record) {
    char sizes[8];
    const auto keySize = static_cast<std::uint32_t>(key.size());
    const auto recordSize = static_cast<std::uint32_t>(record.size());
    std::memcpy(sizes, &keySize, 4);
    std::memcpy(sizes + 4, &recordSize, 4);
    Append(sizes, 8);
    Append(key.data(), key.size());
    Append(record.data(), record.size());
  }

  // Where the run ends.
  std::uint64_t Finish() {
    Flush();
    return at_;
  }

 private:
  void Append(const char* data, std::size_t n) {
    if (n > size_ - fill_) {
      Flush();
      if (n > size_) {
        file_.WriteAt(at_, data, n);
        at_ += n;
        return;
      }
    }
    std::memcpy(buffer_.get() + fill_, data, n);
    fill_ += n;
  }

  void Flush() {
    if (fill_ == 0) return;
    file_.WriteAt(at_, buffer_.get(), fill_);
    at_ += fill_;
    fill_ = 0;
  }

  ScratchFile& file_;
  std::uint64_t at_;
  std::unique_ptr<char[]> buffer_;
  std::size_t size_;
  std::size_t fill_ = 0;
};

class RunReader {
 public:
  RunReader(ScratchFile& file, Run run, std::size_t bufferSize)
      : file_(&file), at_(run.begin), end_(run.end), buffer_(bufferSize) {}

  // To the next entry; false at the end of the run. The views of the entry
  // before are gone.
  bool Advance() {
    if (begin_ == fill_ && at_ == end_) return false;
    Ensure(8);
    std::uint32_t keySize, recordSize;
    std::memcpy(&keySize, buffer_.data() + begin_, 4);
    std::memcpy(&recordSize, buffer_.data() + begin_ + 4, 4);
    const std::size_t size = std::size_t{8} + keySize + recordSize;
    Ensure(size);
    const char* at = buffer_.data() + begin_;
    key_ = {at + 8, keySize};
    record_ = {at + 8 + keySize, recordSize};
    begin_ += size;
    return true;
  }

  std::string_view key() const { return key_; }
  std::string_view record() const { return record_; }

 private:
  // At least n unread bytes in the buffer; it grows only for an entry
  // larger than itself.
  void Ensure(std::size_t n) {
    if (fill_ - begin_ >= n) return;
    std::memmove(buffer_.data(), buffer_.data() + begin_, fill_ - begin_);
    fill_ -= begin_;
    begin_ = 0;
    if (buffer_.size() < n) buffer_.resize(n);
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size() - fill_, end_ - at_));
    const std::size_t got = file_->ReadAt(at_, buffer_.data() + fill_, want);
    if (got != want) ThrowShortScratch();
    at_ += got;
    fill_ += got;
    if (fill_ < n) ThrowShortScratch();
  }

  ScratchFile* file_;
  std::uint64_t at_;
  std::uint64_t end_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t fill_ = 0;
  std::string_view key_;
  std::string_view record_;
};

// The entries of several runs in order, by a heap of the runs' first
// entries. Runs hold consecutive stretches of the input, in input order,
// so a tie goes to the earlier run.
class Merger {
 public:
  Merger(ScratchFile& file, std::span<const Run> runs, std::size_t bufferSize) {
    readers_.reserve(runs.size());
    for (const Run& run : runs) readers_.emplace_back(file, run, bufferSize);
    for (std::uint32_t i = 0; i < readers_.size(); ++i) {
      if (readers_[i].Advance()) Push(i);
    }
  }

  // The next entry; its views last until the next call. False at the end.
  bool Next(std::string_view& key, std::string_view& record) {
    if (taken_ >= 0) {
      if (readers_[static_cast<std::size_t>(taken_)].Advance()) Push(static_cast<std::uint32_t>(taken_));
      taken_ = -1;
    }
    if (heap_.empty()) return false;
    std::pop_heap(heap_.begin(), heap_.end(), Later{this});
    const std::uint32_t first = heap_.back();
    heap_.pop_back();
    taken_ = static_cast<std::int64_t>(first);
    key = readers_[first].key();
    record = readers_[first].record();
    return true;
  }

 private:
  // The heap's order: a is later than b, so that the earliest is on top.
  struct Later {
    const Merger* merger;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
      const int c = CompareKeys(merger->readers_[a].key(), merger->readers_[b].key());
      return c != 0 ? c > 0 : a > b;
    }
  };

  void Push(std::uint32_t i) {
    heap_.push_back(i);
    std::push_heap(heap_.begin(), heap_.end(), Later{this});
  }

  std::vector<RunReader> readers_;
  std::vector<std::uint32_t> heap_;
  std::int64_t taken_ = -1;  // the run whose entry was handed out last
};

}  // namespace

// ---- The sorter -------------------------------------------------------------------

class RecordSorter::State {
 public:
  State(std::vector<SortKey> keys, std::uint64_t budget)
      : encoder_(std::move(keys)),
        budget_(budget),
        arena_(static_cast<std::size_t>(std::clamp<std::uint64_t>(budget / 8, kLeastBuffer, kMostBlock))) {}

  void Add(const PoiRecord& record, double lon, double lat) {
    assert(phase_ == Phase::Adding && "Add after Next");
    key_.clear();
    encoder_.Encode(record, lon, lat, key_);
    record_.clear();
    EncodeRecord(record, record_);
    if (key_.size() > UINT32_MAX - 8 || record_.size() > UINT32_MAX - 8) {
      throw PoiError("Ein Datensatz ist zu groß zum Sortieren");
    }
    const std::size_t size = 4 + key_.size() + record_.size();
    if (!index_.empty() && (arena_.BytesAfter(size) + IndexBytesAfterOne() > budget_ || index_.size() == UINT32_MAX)) {
      Spill();
    }
    if (index_.size() == index_.capacity()) index_.reserve(GrownCapacity());
    char* entry = arena_.Place(size);
    const auto recordSize = static_cast<std::uint32_t>(record_.size());
    std::memcpy(entry, &recordSize, 4);
    std::memcpy(entry + 4, key_.data(), key_.size());
    std::memcpy(entry + 4 + key_.size(), record_.data(), record_.size());
    index_.push_back({PrefixOf(key_), entry, static_cast<std::uint32_t>(key_.size()),
                      static_cast<std::uint32_t>(index_.size())});
  }

  bool Next(PoiRecord& record) {
    if (phase_ == Phase::Adding) Finish();
    if (phase_ == Phase::InMemory) {
      if (next_ < index_.size()) {
        // The entries lie all over the buffer in this order: the memory is
        // asked for one a few records ahead.
        constexpr std::size_t kAhead = 8;
        if (next_ + kAhead < index_.size()) Prefetch(index_[next_ + kAhead].entry);
        DecodeRecord(RecordOf(index_[next_++]), record);
        return true;
      }
    } else if (phase_ == Phase::Merging) {
      std::string_view key, bytes;
      if (merger_->Next(key, bytes)) {
        DecodeRecord(bytes, record);
        return true;
      }
    }
    // Done: the memory and the scratch file go now, not with the object.
    phase_ = Phase::Done;
    merger_.reset();
    file_.reset();
    arena_.Release();
    std::vector<Slot>().swap(index_);
    return false;
  }

  std::uint64_t memoryBytes() const { return arena_.bytes() + index_.capacity() * sizeof(Slot); }
  std::size_t runCount() const { return spills_; }

 private:
  enum class Phase { Adding, InMemory, Merging, Done };

  // Half as much again: a doubling could take a good share of the budget
  // away from the buffer in one step.
  std::size_t GrownCapacity() const { return std::max<std::size_t>(64, index_.capacity() + index_.capacity() / 2); }
  std::uint64_t IndexBytesAfterOne() const {
    return (index_.size() < index_.capacity() ? index_.capacity() : GrownCapacity()) * sizeof(Slot);
  }

  // Sorted, the buffer goes to the scratch file as a run.
  void Spill() {
    SortSlots(index_);
    if (!file_) file_.emplace();
    RunWriter out(*file_, end_, BufferSizeFor(budget_, 8));
    for (const Slot& s : index_) out.Put(KeyOf(s), RecordOf(s));
    const std::uint64_t end = out.Finish();
    runs_.push_back({end_, end});
    end_ = end;
    ++spills_;
    index_.clear();
    arena_.Reset();
  }

  void Finish() {
    if (runs_.empty()) {
      SortSlots(index_);
      phase_ = Phase::InMemory;
      return;
    }
    if (!index_.empty()) Spill();
    // The merge's buffers take the budget now.
    arena_.Release();
    std::vector<Slot>().swap(index_);
    // Each merge takes a read buffer for each run and a write buffer, at
    // least kLeastBuffer each within the budget.
    const std::uint64_t buffers = std::max<std::uint64_t>(budget_ / kLeastBuffer, 3);
    const auto fanIn = static_cast<std::size_t>(std::min<std::uint64_t>(buffers - 1, kMostFanIn));
    while (runs_.size() > fanIn) {
      std::vector<Run> merged;
      for (std::size_t first = 0; first < runs_.size(); first += fanIn) {
        const std::size_t count = std::min(fanIn, runs_.size() - first);
        if (count == 1) {
          merged.push_back(runs_[first]);
          continue;
        }
        const std::size_t buffer = BufferSizeFor(budget_, count + 1);
        Merger in(*file_, std::span<const Run>(runs_).subspan(first, count), buffer);
        RunWriter out(*file_, end_, buffer);
        std::string_view key, bytes;
        while (in.Next(key, bytes)) out.Put(key, bytes);
        const std::uint64_t end = out.Finish();
        merged.push_back({end_, end});
        end_ = end;
      }
      runs_ = std::move(merged);
    }
    merger_ = std::make_unique<Merger>(*file_, runs_, BufferSizeFor(budget_, runs_.size()));
    phase_ = Phase::Merging;
  }

  KeyEncoder encoder_;
  std::uint64_t budget_;
  Arena arena_;
  std::vector<Slot> index_;
  std::string key_;
  std::string record_;
  std::optional<ScratchFile> file_;
  std::uint64_t end_ = 0;  // of the scratch file's content
  std::vector<Run> runs_;
  std::size_t spills_ = 0;
  Phase phase_ = Phase::Adding;
  std::size_t next_ = 0;
  std::unique_ptr<Merger> merger_;
};

RecordSorter::RecordSorter(std::vector<SortKey> keys, std::uint64_t memoryBudget)
    : state_(std::make_unique<State>(std::move(keys), memoryBudget)) {}

RecordSorter::~RecordSorter() = default;

void RecordSorter::Add(const PoiRecord& record, double lon, double lat) { state_->Add(record, lon, lat); }

bool RecordSorter::Next(PoiRecord& record) { return state_->Next(record); }

std::uint64_t RecordSorter::memoryBytes() const { return state_->memoryBytes(); }

std::size_t RecordSorter::runCount() const { return state_->runCount(); }

}  // namespace poi
