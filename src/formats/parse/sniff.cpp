#include "formats/parse/sniff.h"

#include "poi/text_encoding.h"

namespace poi {
namespace {

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view SkipSpace(std::string_view s) {
  while (!s.empty() && IsXmlSpace(s.front())) s.remove_prefix(1);
  return s;
}

// Skips what may stand before the root element: declarations, processing
// instructions, comments and a DOCTYPE (with an internal subset in
// brackets). False when the start ends inside them.
bool SkipProlog(std::string_view& s) {
  for (;;) {
    s = SkipSpace(s);
    if (s.starts_with("<?")) {
      const std::size_t end = s.find("?>");
      if (end == std::string_view::npos) return false;
      s.remove_prefix(end + 2);
    } else if (s.starts_with("<!--")) {
      const std::size_t end = s.find("-->", 4);
      if (end == std::string_view::npos) return false;
      s.remove_prefix(end + 3);
    } else if (s.starts_with("<!DOCTYPE") || s.starts_with("<!doctype")) {
      int brackets = 0;
      std::size_t i = 9;
      for (; i < s.size(); ++i) {
        if (s[i] == '[') ++brackets;
        if (s[i] == ']') --brackets;
        if (s[i] == '>' && brackets <= 0) break;
      }
      if (i >= s.size()) return false;
      s.remove_prefix(i + 1);
    } else {
      return true;
    }
  }
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string_view WithoutByteOrderMark(std::string_view head) {
  if (head.starts_with(kUtf8ByteOrderMark)) head.remove_prefix(kUtf8ByteOrderMark.size());
  return head;
}

std::string_view XmlRootName(std::string_view head) {
  std::string_view s = WithoutByteOrderMark(head);
  if (!SkipProlog(s) || !s.starts_with('<') || s.size() < 2) return {};
  s.remove_prefix(1);
  std::size_t n = 0;
  while (n < s.size() && !IsXmlSpace(s[n]) && s[n] != '>' && s[n] != '/') ++n;
  if (n == s.size()) return {};
  return s.substr(0, n);
}

namespace {

// Walks the members of the JSON object that the start opens, at depth 1,
// stepping over nested values and strings. `member(key, value, opens)` hears
// of each member as its value begins: a string's text, or empty with the
// bracket of an object or array; true from it ends the walk.
template <typename Member>
void WalkJsonObject(std::string_view head, Member&& member) {
  std::string_view s = WithoutByteOrderMark(head);
  std::size_t i = 0;
  while (i < s.size() && IsJsonSpace(s[i])) ++i;
  if (i == s.size() || s[i] != '{') return;
  int depth = 0;
  bool expectKey = false;
  std::string_view key;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '"') {
      const std::size_t start = i + 1;
      for (++i; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] == '\\') ++i;
      }
      if (i >= s.size()) return;
      const std::string_view text = s.substr(start, i - start);
      if (depth != 1) continue;
      if (expectKey) {
        key = text;
        expectKey = false;
      } else if (member(key, text, '\0')) {
        return;
      }
    } else if (c == '{' || c == '[') {
      if (depth == 1 && member(key, std::string_view(), c)) return;
      ++depth;
      if (depth == 1) expectKey = true;
    } else if (c == '}' || c == ']') {
      if (--depth == 0) return;
    } else if (c == ',' && depth == 1) {
      expectKey = true;
      key = {};
    }
  }
}

}  // namespace

std::string_view JsonObjectType(std::string_view head, bool* hasFeatures) {
  if (hasFeatures != nullptr) *hasFeatures = false;
  std::string_view type;
  WalkJsonObject(head, [&](std::string_view key, std::string_view text, char opens) {
    if (key == "features" && opens != '\0' && hasFeatures != nullptr) *hasFeatures = true;
    if (key == "type" && opens == '\0') {
      type = text;
      return true;
    }
    return false;
  });
  return type;
}

bool JsonObjectHasArray(std::string_view head, std::string_view name) {
  bool found = false;
  WalkJsonObject(head, [&](std::string_view key, std::string_view, char opens) {
    found = key == name && opens == '[';
    return found;
  });
  return found;
}

}  // namespace poi
