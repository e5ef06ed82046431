#include "lists/where_filter.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstddef>
#include <string>

#include "formats/fields/field_names.h"
#include "lists/list_values.h"
#include "poi/errors.h"
#include "poi/text_fold.h"

namespace poi {
namespace {

constexpr std::string_view kOption = "--where";
constexpr std::string_view kShape =
    "SCHLÜSSEL, !SCHLÜSSEL, SCHLÜSSEL=WERT[|WERT…] oder SCHLÜSSEL~AUSDRUCK";

// The steps (PCRE2's calls of its matching function) that a search may take
// on one value, and the memory for its backtracking: a pattern that
// backtracks without end, or a value of megabytes, ends the run with an
// error after about a tenth of a second, rather than hang it or answer no.
constexpr std::uint32_t kStepBudget = 10'000'000;
constexpr std::uint32_t kHeapKibibytes = 20 * 1024;

// PCRE2 counts the steps of each start position in the value on their own:
// a pattern that takes a step per byte at every position takes the square
// of the length. So a search runs first with the budget shared among the
// positions; only when that is not enough does it run again as one anchored
// search that tries the positions itself, "(?s:.*?)(?:PATTERN)", whose steps
// PCRE2 counts together against the whole budget.

// The texts that set options and must open a pattern: "(*UTF)",
// "(*LIMIT_MATCH=1000)". The verbs that act while matching may stand
// anywhere and stay in the pattern.
std::size_t StartOptionsLength(std::string_view pattern) {
  static constexpr std::array<std::string_view, 7> kVerbs = {"ACCEPT", "COMMIT", "F", "FAIL", "PRUNE", "SKIP", "THEN"};
  std::size_t at = 0;
  while (pattern.substr(at).starts_with("(*")) {
    const std::size_t close = pattern.find(')', at);
    if (close == std::string_view::npos) break;
    const std::string_view item = pattern.substr(at + 2, close - at - 2);
    const std::string_view name = item.substr(0, item.find('='));
    if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") != std::string_view::npos) break;
    bool verb = false;
    for (std::string_view v : kVerbs) verb = verb || v == name;
    if (verb) break;
    at = close + 1;
  }
  return at;
}

// Whether the pattern recurses into itself as a whole, which the wrapping
// would change.
bool RecursesWhole(std::string_view pattern) {
  for (std::string_view s : {"(?R", "(?0)", "\\g<0>", "\\g'0'", "\\g0", "(?+0)", "(?-0)"}) {
    if (pattern.find(s) != std::string_view::npos) return true;
  }
  return false;
}

// The number of characters before a byte offset of UTF-8 text, from 1.
std::size_t CharacterAt(std::string_view text, std::size_t offset) {
  std::size_t n = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

}  // namespace

class WhereCondition::Regex {
 public:
  Regex(std::string_view expression, std::string_view pattern) : expression_(expression) {
    constexpr std::uint32_t kOptions = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), kOptions, &error, &offset,
                          nullptr);
    if (code_ == nullptr) {
      throw WrongValue(kOption, expression,
                       std::string(kShape) + "; der Ausdruck nach ~ ist fehlerhaft bei Zeichen " +
                           std::to_string(CharacterAt(pattern, offset)));
    }
    std::uint32_t all = 0;
    pcre2_pattern_info(code_, PCRE2_INFO_ALLOPTIONS, &all);
    anchored_ = (all & PCRE2_ANCHORED) != 0;
    if (!anchored_ && !RecursesWhole(pattern)) {
      const std::size_t options = StartOptionsLength(pattern);
      // "\E" ends a \Q that runs to the end; outside one it is nothing.
      std::string searching(pattern.substr(0, options));
      searching.append("(?s:.*?)(?:").append(pattern.substr(options)).append("\\E)");
      searching_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(searching.data()), searching.size(),
                                 kOptions | PCRE2_ANCHORED, &error, &offset, nullptr);
      if (searching_ == nullptr) {
        // A comment of extended mode "(?x) ... # ..." runs to the end of the
        // pattern and takes the closing parenthesis: a line end closes it.
        searching.resize(searching.size() - 3);
        searching.append("\n)");
        searching_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(searching.data()), searching.size(),
                                   kOptions | PCRE2_ANCHORED, &error, &offset, nullptr);
      }
    }
    // The wrapping adds no group, so one match data serves both.
    data_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    context_ = pcre2_match_context_create(nullptr);
    if (data_ == nullptr || context_ == nullptr) {
      Free();
      throw std::bad_alloc();
    }
    pcre2_set_heap_limit(context_, kHeapKibibytes);
  }

  ~Regex() { Free(); }
  Regex(const Regex&) = delete;
  Regex& operator=(const Regex&) = delete;

  bool Matches(std::string_view value) const {
    const std::uint32_t shared = anchored_ ? kStepBudget
                                           : static_cast<std::uint32_t>(kStepBudget / (value.size() + 1));
    int rc = Match(code_, value, shared > 0 ? shared : 1);
    if (rc == PCRE2_ERROR_MATCHLIMIT && searching_ != nullptr) rc = Match(searching_, value, kStepBudget);
    if (rc >= 0) return true;
    if (rc == PCRE2_ERROR_NOMATCH) return false;
    std::string text = std::string(kOption) + " " + expression_ + ": ";
    if (rc == PCRE2_ERROR_HEAPLIMIT || rc == PCRE2_ERROR_NOMEMORY) {
      text.append("Der reguläre Ausdruck braucht für einen Wert von ");
      text.append(std::to_string(value.size())).append(" Bytes zu viel Speicher");
    } else if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT) {
      text.append("Der reguläre Ausdruck braucht für einen Wert von ");
      text.append(std::to_string(value.size())).append(" Bytes zu viele Schritte");
    } else {
      text.append("Der reguläre Ausdruck scheitert mit PCRE2-Fehler ").append(std::to_string(rc));
    }
    throw PoiError(text);
  }

 private:
  int Match(const pcre2_code* code, std::string_view value, std::uint32_t steps) const {
    pcre2_set_match_limit(context_, steps);
    return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(value.data()), value.size(), 0, 0, data_, context_);
  }

  void Free() {
    pcre2_match_context_free(context_);
    pcre2_match_data_free(data_);
    pcre2_code_free(searching_);
    pcre2_code_free(code_);
  }

  std::string expression_;
  pcre2_code* code_ = nullptr;
  // The anchored search that counts all its steps together; none for an
  // anchored pattern, which has one start position anyway, and none for a
  // pattern that recurses as a whole.
  pcre2_code* searching_ = nullptr;
  bool anchored_ = false;
  pcre2_match_data* data_ = nullptr;
  pcre2_match_context* context_ = nullptr;
};

WhereCondition::WhereCondition(WhereCondition&&) noexcept = default;
WhereCondition& WhereCondition::operator=(WhereCondition&&) noexcept = default;
WhereCondition::~WhereCondition() = default;

WhereCondition WhereCondition::Parse(std::string_view text) {
  WhereCondition c;
  c.text_ = std::string(text);
  std::string_view key = text;
  std::string_view rest;
  if (text.starts_with('!')) {
    c.test_ = Test::Absent;
    key.remove_prefix(1);
  } else if (const std::size_t split = text.find_first_of("=~"); split != std::string_view::npos) {
    c.test_ = text[split] == '=' ? Test::Equals : Test::Matches;
    key = text.substr(0, split);
    rest = text.substr(split + 1);
  }
  // A '!' inside a key is the mistake of "amenity!=fuel", which would else
  // look for a key "amenity!"; '=' and '~' after a '!' the mistake of
  // "!amenity=fuel".
  if (key.empty() || key.find_first_of("!=~") != std::string_view::npos) throw WrongValue(kOption, text, kShape);
  c.key_ = std::string(key);

  if (c.test_ == Test::Equals) {
    for (;;) {
      const std::size_t bar = rest.find('|');
      const std::string_view value = rest.substr(0, bar);
      if (value.empty()) throw WrongValue(kOption, text, kShape);
      c.values_.emplace_back(value);
      if (bar == std::string_view::npos) break;
      rest.remove_prefix(bar + 1);
    }
  } else if (c.test_ == Test::Matches) {
    if (rest.empty()) throw WrongValue(kOption, text, kShape);
    c.regex_ = std::make_unique<Regex>(text, rest);
  }

  TextFolder folder;
  if (const std::optional<NamedField> named = FieldNamed(key, NameScope::Map, folder); named && !named->isCoord) {
    c.field_ = named->text;
  } else {
    for (std::size_t i = 0; i < kDatTextCount; ++i) {
      const auto field = static_cast<TextField>(i);
      if (StandardKey(field) == key) c.field_ = field;
    }
  }
  return c;
}

bool WhereCondition::Satisfies(std::string_view value) const {
  if (test_ == Test::Matches) return regex_->Matches(value);
  for (const std::string& v : values_) {
    if (v == value) return true;
  }
  return false;
}

bool WhereCondition::Holds(const PoiRecord& record) const {
  // The values of the key: the field's text, if the key names a field, and
  // the first property of that key. Only a value that is there counts.
  std::string_view fieldValue;
  if (field_) fieldValue = record.text(*field_);
  std::string_view propertyValue;
  bool hasProperty = false;
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    const Property p = record.property(i);
    if (p.key != key_) continue;
    hasProperty = !p.value.empty() && !(p.kind == PropertyKind::Json && p.value == "null");
    propertyValue = p.value;
    break;
  }
  switch (test_) {
    case Test::Present: return !fieldValue.empty() || hasProperty;
    case Test::Absent: return fieldValue.empty() && !hasProperty;
    case Test::Equals:
    case Test::Matches: return (!fieldValue.empty() && Satisfies(fieldValue)) || (hasProperty && Satisfies(propertyValue));
  }
  return false;
}

}  // namespace poi
