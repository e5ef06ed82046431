/*
 * Wraps yajl's push parser. Feed gives yajl each block, cut short by TooLong where a string passes
 * the length limit; Check turns a handler's exception, stored by a callback, or a yajl error into
 * one exception. ThrowSyntax writes its own German reason from the open containers, the kind of
 * value handed over last and the bytes after it, instead of yajl's text. Lines are counted lazily
 * through LinesUpTo over the current block, and EndBlock carries the line count and the characters
 * of the unfinished line into the next block. inString_, escape_ and stringLength_ follow a string
 * across blocks.
 */
#include "formats/parse/json_push_parser.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "formats/parse/byte_scan.h"
#include "poi/errors.h"

namespace poi {
namespace {

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '+';
}
bool IsHex(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Characters, not bytes: a column counts what an editor shows.
std::uint64_t CountCharacters(std::string_view s) {
  std::uint64_t n = 0;
  // Counts every byte that is not a UTF-8 continuation byte, so "ä" in two bytes counts as one.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

// The length of the UTF-8 sequence at `s`, or 0 where it is none.
std::size_t Utf8Length(std::string_view s) {
  const auto c = static_cast<unsigned char>(s[0]);
  // The lead byte gives the length; a continuation byte or a byte from 0xF8 up gives 0.
  const std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  // A sequence cut off by the end of s counts as no UTF-8.
  if (n == 0 || n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

std::string Hex(unsigned char c) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "0x%02X", c);
  return buf;
}

// What stands at the start of `s`, for a message: a word or a character in
// quotes, a control character or a byte that is no UTF-8 by its number.
std::string Found(std::string_view s) {
  if (s.empty()) return "das Ende des Textes";
  const auto c = static_cast<unsigned char>(s[0]);
  if (IsWordByte(c)) {
    std::size_t n = 1;
    while (n < s.size() && n < 20 && IsWordByte(static_cast<unsigned char>(s[n]))) ++n;
    return "'" + std::string(s.substr(0, n)) + "'";
  }
  if (c < 0x20 || c == 0x7F) return "ein Steuerzeichen (" + Hex(c) + ")";
  if (const std::size_t n = Utf8Length(s)) return "'" + std::string(s.substr(0, n)) + "'";
  return "das Byte " + Hex(c) + ", kein UTF-8";
}

}  // namespace

JsonPushParser::JsonPushParser(const yajl_callbacks* callbacks, void* handler, Options options)
    : handler_(handler), options_(options) {
  // The parser itself is yajl's context, so every callback receives it as self.
  handle_ = yajl_alloc(callbacks, nullptr, this);
  if (handle_ == nullptr) throw std::bad_alloc();
  if (options_.multipleValues) yajl_config(handle_, yajl_allow_multiple_values, 1);
}

JsonPushParser::~JsonPushParser() { yajl_free(handle_); }

void JsonPushParser::Feed(std::string_view block) {
  ++blocks_;
  // Kept so that Line(), called from a handler, can count lines in the block being parsed.
  block_ = block;
  counted_ = 0;
  // The values before an overlong string still reach the handler.
  const std::size_t tooLong = TooLong(block);
  const std::string_view parsed = block.substr(0, tooLong);
  Check(yajl_parse(handle_, reinterpret_cast<const unsigned char*>(parsed.data()), parsed.size()), false);
  if (tooLong != std::string_view::npos) {
    // Shifting by 20 turns bytes into MiB: 16 * 1024 * 1024 >> 20 is 16.
    throw PoiError("Eine JSON-Zeichenkette ist länger als " + std::to_string(options_.maxStringBytes >> 20) +
                   " MiB");
  }
  // Reached only when the block parsed without failure.
  EndBlock();
}

void JsonPushParser::Finish() {
  // With no block, Line() counts nothing further, and the error column comes from columnCarry_.
  block_ = {};
  counted_ = 0;
  Check(yajl_complete_parse(handle_), true);
}

std::uint64_t JsonPushParser::Line() const {
  // yajl's consumed byte count marks how far the parse has got; line_ counts line ends passed, so
  // the line number is one more.
  if (!block_.empty()) LinesUpTo(yajl_get_bytes_consumed(handle_));
  return line_ + 1;
}

void JsonPushParser::LinesUpTo(std::size_t offset) const {
  // Starts at counted_, so repeated calls never count a line end twice.
  for (const char* p = block_.data() + counted_; counted_ < offset;) {
    const void* lf = std::memchr(p, '\n', offset - counted_);
    if (lf == nullptr) {
      counted_ = offset;
      break;
    }
    ++line_;
    counted_ = static_cast<std::size_t>(static_cast<const char*>(lf) - block_.data()) + 1;
    p = block_.data() + counted_;
  }
}

std::uint64_t JsonPushParser::ColumnAt(std::size_t offset) {
  const std::string_view before = block_.substr(0, offset);
  const std::size_t lf = before.rfind('\n');
  // With no line end before the offset, the line began in an earlier block: a carry of 10 and "ab"
  // before the offset give column 13.
  if (lf == std::string_view::npos) return columnCarry_ + CountCharacters(before) + 1;
  return CountCharacters(before.substr(lf + 1)) + 1;
}

void JsonPushParser::EndBlock() {
  LinesUpTo(block_.size());
  const std::size_t lf = block_.rfind('\n');
  if (lf == std::string_view::npos) {
    // With no line end in the block, the current line goes on and its characters add up.
    columnCarry_ += CountCharacters(block_);
  } else {
    columnCarry_ = CountCharacters(block_.substr(lf + 1));
  }
  block_ = {};
  counted_ = 0;
}

void JsonPushParser::Check(yajl_status status, bool atEnd) {
  // A failed callback returned 0, which cancels yajl; the handler's stored exception is rethrown
  // instead of a syntax message.
  if (failure_) std::rethrow_exception(failure_);
  if (status != yajl_status_ok) ThrowSyntax(atEnd);
}

// yajl says in English what it expected. The same follows from what it
// handed over last and from the text after it: the containers open, whether
// a key, a value or a container's start came last, and the bytes after that,
// which are looked at again here.
void JsonPushParser::ThrowSyntax(bool atEnd) {
  std::size_t at = 0;
  std::string reason;
  const std::string_view s = block_;
  if (atEnd) {
    // Nothing is open, for example when the input was empty.
    if (open_.empty()) {
      reason = "das JSON endet vorzeitig";
    } else {
      reason = open_.back() == '{' ? "das JSON endet, bevor ein Objekt mit '}' geschlossen ist"
                                   : "das JSON endet, bevor eine Liste mit ']' geschlossen ist";
    }
    throw PoiError("Fehlerhaftes JSON in Zeile " + std::to_string(line_ + 1) + ", Spalte " +
                   std::to_string(columnCarry_ + 1) + ": " + reason);
  }
  // The bytes are rescanned from where the last value handed over ends, but only if it ended in
  // this block; otherwise from the block's start.
  std::size_t p = last_ != Last::Nothing && lastBlock_ == blocks_ ? lastEnd_ : 0;
  auto skipBlanks = [&] {
    while (p < s.size() && IsBlank(static_cast<unsigned char>(s[p]))) ++p;
  };
  auto expected = [&](std::string_view what) {
    at = p;
    reason = "erwartet wird " + std::string(what) + ", nicht " + Found(s.substr(p));
  };
  // A string whose content is wrong; false where it is whole and right.
  auto badString = [&] {
    for (std::size_t q = p + 1; q < s.size();) {
      const auto c = static_cast<unsigned char>(s[q]);
      if (c == '"') return false;
      at = q;
      if (c < 0x20) {
        reason = "ein Text enthält ein Steuerzeichen (" + Hex(c) + "); es muss als \\u-Folge stehen";
        return true;
      }
      if (c == '\\') {
        const unsigned char e = q + 1 < s.size() ? static_cast<unsigned char>(s[q + 1]) : 0;
        if (e == 'u') {
          for (std::size_t i = q + 2; i < q + 6; ++i) {
            if (i >= s.size() || !IsHex(static_cast<unsigned char>(s[i]))) {
              reason = "nach \\u folgen keine vier Hexadezimalziffern";
              return true;
            }
          }
          q += 6;
          continue;
        }
        // strchr finds the terminating null for a 0 byte, so a backslash at the end of the block
        // needs the separate e == 0 test.
        if (std::strchr("\"\\/bfnrt", e) == nullptr || e == 0) {
          reason = "ein \\ im Text steht vor " + Found(s.substr(q + 1)) + ", das es nicht maskieren kann";
          return true;
        }
        q += 2;
        continue;
      }
      const std::size_t n = Utf8Length(s.substr(q));
      if (n == 0) {
        reason = "ein Text ist kein gültiges UTF-8 (Byte " + Hex(c) + ")";
        return true;
      }
      q += n;
    }
    return false;
  };
  auto value = [&](std::string_view what) {
    skipBlanks();
    const unsigned char c = p < s.size() ? static_cast<unsigned char>(s[p]) : 0;
    if (c == '"') {
      // A string that is whole and right still failed here, so it is reported as not being what
      // was expected.
      if (!badString()) expected(what);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      at = p;
      reason = "die Zahl " + Found(s.substr(p)) + " ist fehlerhaft";
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      at = p;
      reason = "das Wort " + Found(s.substr(p)) + " gibt es in JSON nicht; erlaubt sind true, false und null";
    } else {
      expected(what);
    }
  };
  auto key = [&](std::string_view what) {
    skipBlanks();
    if (p < s.size() && s[p] == '"' && badString()) return;
    expected(what);
  };
  auto separator = [&](char c) {
    skipBlanks();
    if (p < s.size() && s[p] == c) {
      ++p;
      return true;
    }
    return false;
  };

  const char top = open_.empty() ? '\0' : open_.back();
  if (top == '\0') {
    // After a complete top-level value, any further text is the fault unless several values are
    // allowed.
    if (last_ == Last::Value && !options_.multipleValues) {
      skipBlanks();
      at = p;
      reason = "nach dem Ende des JSON folgt noch " + Found(s.substr(p));
    } else {
      value("ein JSON-Wert");
    }
  } else if (top == '{') {
    // After "{", a key or "}" must follow; after a key, a ":" and a value: for {"a" 1} the message
    // points at the 1 and asks for ':'.
    if (last_ == Last::Open) {
      key("ein Schlüssel in Anführungszeichen oder '}'");
    } else if (last_ == Last::Key) {
      if (separator(':')) {
        value("ein Wert nach dem ':'");
      } else {
        expected("':' zwischen Schlüssel und Wert");
      }
    } else if (separator(',')) {
      key("nach dem ',' ein Schlüssel in Anführungszeichen");
    } else {
      expected("',' oder '}' im Objekt");
    }
  } else if (last_ == Last::Open) {
    value("ein Wert oder ']'");
  } else if (separator(',')) {
    value("nach dem ',' ein Wert");
  } else {
    expected("',' oder ']' in der Liste");
  }
  // Counts lines up to the failure, so line_ belongs to the offset reported.
  LinesUpTo(at);
  throw PoiError("Fehlerhaftes JSON in Zeile " + std::to_string(line_ + 1) + ", Spalte " +
                 std::to_string(ColumnAt(at)) + ": " + reason);
}

std::size_t JsonPushParser::TooLong(std::string_view block) {
  // Inside a string, only a quote or a backslash changes the state.
  static constexpr unsigned char kStringEnds[] = {'"', '\\'};
  const std::size_t limit = options_.maxStringBytes;
  const char* const start = block.data();
  const char* const end = start + block.size();
  for (const char* p = start; p < end;) {
    if (!inString_) {
      p = FindByte(p, end, '"');
      if (p == end) break;
      // The opening quote is not counted; the string's length starts with the next byte.
      inString_ = true, stringLength_ = 0, ++p;
      continue;
    }
    if (escape_) {
      // The byte after a backslash counts as one byte of the string and can never close it.
      escape_ = false;
      if (++stringLength_ > limit) return static_cast<std::size_t>(p - start);
      ++p;
      continue;
    }
    const char* stop = FindAny(p, end, kStringEnds);
    const auto run = static_cast<std::size_t>(stop - p);
    // With a limit of 10, 8 bytes counted and a run of 5, the block is cut 2 bytes past p, so yajl
    // sees exactly the first 10 bytes of the string.
    if (stringLength_ + run > limit) return static_cast<std::size_t>(p - start) + (limit - stringLength_);
    stringLength_ += run;
    p = stop;
    if (p == end) break;
    if (*p == '"') {
      inString_ = false;
    } else {
      // The backslash counts itself, and escape_ makes the next byte, maybe in the next block,
      // count without being read as a quote.
      escape_ = true;
      if (++stringLength_ > limit) return static_cast<std::size_t>(p - start);
    }
    ++p;
  }
  // No string passed the limit, so the whole block is parsed.
  return std::string_view::npos;
}

}  // namespace poi
