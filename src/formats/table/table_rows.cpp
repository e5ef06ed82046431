#include "formats/table/table_rows.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/parse/byte_scan.h"
#include "poi/errors.h"

namespace poi {
namespace {

constexpr char kQuote = '"';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

}  // namespace

char DetectSeparator(std::string_view start) {
  std::size_t i = start.find_first_not_of("\r\n");
  std::size_t semicolons = 0, tabs = 0, commas = 0;
  bool quoted = false;
  for (; i < start.size(); ++i) {
    const char c = start[i];
    if (c == kQuote) {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == kCr || c == kLf) {
      break;
    } else {
      semicolons += c == ';';
      tabs += c == '\t';
      commas += c == ',';
    }
  }
  if (commas > semicolons && commas > tabs) return ',';
  if (tabs > semicolons) return '\t';
  return ';';
}

bool TableRows::Next() {
  copy_.clear();
  quoted_ = false;
  line_ = nextLine_;
  // Quotes open a field only at its start, as RFC 4180 has them; within a
  // quoted field a doubled quote stands for one, and line ends are text.
  enum class State { Plain, Quoted, QuoteInQuoted } state = State::Plain;
  const unsigned char plainStops[] = {kQuote, kCr, kLf};
  const unsigned char quotedStops[] = {kQuote};
  char before = separator_;  // the byte before the chunk: a row starts a field
  bool spans = false;        // the row continues from an earlier fill
  for (;;) {
    if (in_.Available().empty() && !in_.Fill()) {
      if (!spans) return false;
      if (state == State::Quoted) {
        throw PoiError("Ein Feld in Anführungszeichen ist bis zum Ende der Datei nicht geschlossen");
      }
      row_ = copy_;
      return true;
    }
    const std::string_view chunk = in_.Available();
    const char* const begin = chunk.data();
    const char* const end = begin + chunk.size();
    const char* p = begin;
    const char* stop = end;  // the line end, once found
    while (p < end && stop == end) {
      if (state == State::QuoteInQuoted) {
        if (*p == kQuote) {
          ++p;
          state = State::Quoted;
          continue;
        }
        state = State::Plain;
      }
      if (state == State::Quoted) {
        const char* q = FindAny(p, end, quotedStops);
        p = q == end ? end : q + 1;
        if (q != end) state = State::QuoteInQuoted;
        continue;
      }
      const char* q = FindAny(p, end, plainStops);
      if (q == end) {
        p = end;
      } else if (*q == kQuote) {
        quoted_ = true;
        if ((q > begin ? q[-1] : before) == separator_) state = State::Quoted;
        p = q + 1;
      } else {
        stop = q;
      }
    }
    if (stop == end) {
      copy_.append(chunk);
      before = chunk.back();
      in_.Consume(chunk.size());
      spans = true;
      continue;
    }
    // Most rows lie wholly in the buffer: hand out a view of it. The bytes
    // stay put until the next call, which is the earliest refill.
    const std::size_t length = static_cast<std::size_t>(stop - begin);
    const char lineEnd = *stop;
    if (spans) {
      copy_.append(begin, length);
      row_ = copy_;
    } else {
      row_ = std::string_view(begin, length);
    }
    in_.Consume(length + 1);
    if (lineEnd == kCr) {
      if (in_.Available().empty()) {
        // The LF may sit in the next fill, which overwrites the buffer.
        if (!spans) {
          copy_.assign(row_);
          row_ = copy_;
        }
        if (!in_.Fill()) break;
      }
      if (in_.Available().front() == kLf) in_.Consume(1);
    }
    break;
  }
  // The lines that quoted fields span.
  std::uint64_t lines = 1;
  if (quoted_) {
    for (std::size_t i = 0; i < row_.size(); ++i) {
      lines += row_[i] == kCr || (row_[i] == kLf && (i == 0 || row_[i - 1] != kCr));
    }
  }
  nextLine_ = line_ + lines;
  return true;
}

bool TableRows::SkipLines(std::uint64_t n) {
  bool afterCr = false;  // a CR ended the last line: an LF right after it belongs to it
  for (std::uint64_t skipped = 0; skipped < n || afterCr;) {
    if (in_.Available().empty() && !in_.Fill()) return skipped == n;
    const std::string_view chunk = in_.Available();
    if (afterCr) {
      afterCr = false;
      if (chunk.front() == kLf) in_.Consume(1);
      continue;
    }
    const std::size_t end = chunk.find_first_of("\r\n");
    if (end == std::string_view::npos) {
      in_.Consume(chunk.size());
      continue;
    }
    afterCr = chunk[end] == kCr;
    in_.Consume(end + 1);
    ++skipped;
    ++nextLine_;
  }
  return true;
}

void TableRows::Split() {
  fields_.clear();
  fieldStarts_.clear();
  if (!quoted_) {
    SplitPlain();
    return;
  }
  hasZero_ = row_.find('\0') != std::string_view::npos;
  ascii_ = false;
  cells_.clear();
  // Unquoted fields are views of the row. Quoted ones are copied without
  // their quotes into cells_, which never needs more room than the row
  // takes, so that the views of it stay valid.
  cells_.reserve(row_.size());
  const char* const begin = row_.data();
  const char* const end = begin + row_.size();
  const char* p = begin;
  for (;;) {
    fieldStarts_.push_back(static_cast<std::size_t>(p - begin));
    const char* field = p;
    if (p < end && *p == kQuote) {
      const std::size_t from = cells_.size();
      ++p;
      for (;;) {
        const char* q = FindByte(p, end, kQuote);
        cells_.append(p, static_cast<std::size_t>(q - p));
        p = q == end ? end : q + 1;
        if (p < end && *p == kQuote && q != end) {
          cells_.push_back(kQuote);
          ++p;
          continue;
        }
        break;
      }
      // What follows the closing quote, up to the separator, is kept as
      // it is: spreadsheets write nothing there, people do.
      const char* s = FindByte(p, end, separator_);
      cells_.append(p, static_cast<std::size_t>(s - p));
      fields_.emplace_back(cells_.data() + from, cells_.size() - from);
      p = s;
    } else {
      p = FindByte(p, end, separator_);
      fields_.emplace_back(field, static_cast<std::size_t>(p - field));
    }
    if (p == end) return;
    ++p;
  }
}

void TableRows::SplitPlain() {
  // Without quotes the fields lie between the separators, found sixteen
  // bytes at a time, together with any zero byte.
  const char* const begin = row_.data();
  const std::size_t n = row_.size();
  std::size_t start = 0;
  auto field = [&](std::size_t end) {
    fieldStarts_.push_back(start);
    fields_.emplace_back(begin + start, end - start);
    start = end + 1;
  };
  std::size_t i = 0;
  bool zero = false;
  bool high = false;
#if defined(__SSE2__)
  const __m128i separator = _mm_set1_epi8(separator_);
  const __m128i nothing = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
    zero |= _mm_movemask_epi8(_mm_cmpeq_epi8(v, nothing)) != 0;
    high |= _mm_movemask_epi8(v) != 0;
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, separator))); mask != 0;
         mask &= mask - 1) {
      field(i + static_cast<std::size_t>(std::countr_zero(mask)));
    }
  }
#endif
  for (; i < n; ++i) {
    zero |= begin[i] == '\0';
    high |= static_cast<unsigned char>(begin[i]) >= 0x80;
    if (begin[i] == separator_) field(i);
  }
  field(n);
  hasZero_ = zero;
  ascii_ = !high;
}

bool TableRows::IsBlank() const {
  return std::all_of(fields_.begin(), fields_.end(), [](std::string_view f) { return f.empty(); });
}

void TableRows::Keep() {
  if (row_.data() != copy_.data()) copy_.assign(row_);
  row_ = copy_;
}

void TableRows::Resize(std::size_t n) {
  fields_.resize(n);
  fieldStarts_.resize(n, row_.size());
}

}  // namespace poi
