#include "formats/parse/xml_root_check.h"

#include <string>

#include "formats/parse/sniff.h"
#include "io/input_file.h"
#include "poi/errors.h"

namespace poi {
namespace {

// Enough for the prolog of nearly every file; a longer one leaves the root
// to the parser.
constexpr std::size_t kStartBytes = 16 * 1024;

bool EqualFoldingAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// What a document with this root element is, where it is well known.
std::string_view KindOfRoot(std::string_view local) {
  struct Kind {
    std::string_view root, title;
  };
  static constexpr Kind kKinds[] = {{"html", "HTML"}, {"svg", "SVG"}, {"rss", "RSS"}, {"gpx", "GPX"},
                                    {"kml", "KML"},   {"osm", "OSM"}, {"feed", "Atom"}};
  for (const Kind& k : kKinds) {
    if (EqualFoldingAscii(local, k.root)) return k.title;
  }
  return {};
}

std::string ShownName(const InputFile& in) { return in.path().empty() ? std::string("stdin") : in.path(); }

[[noreturn]] void Refuse(const InputFile& in, std::string_view title, std::string_view reason) {
  throw PoiError(ShownName(in).append(" ist kein ").append(title).append(": ").append(reason));
}

// What a start that is no XML looks like; empty where it may be XML.
std::string_view LooksLike(std::string_view head) {
  // UTF-16 is the parser's to read.
  if (head.starts_with("\xFE\xFF") || head.starts_with("\xFF\xFE") || head.starts_with(std::string_view("\0<", 2)) ||
      head.starts_with(std::string_view("<\0", 2))) {
    return {};
  }
  head = WithoutByteOrderMark(head);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos || head[first] == '<') return {};
  if (head[first] == '{' || head[first] == '[') return "sieht aus wie JSON";
  for (char c : head.substr(0, 512)) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') return "sieht aus wie Binärdaten";
  }
  return "sieht aus wie Text";
}

}  // namespace

void CheckXmlStart(InputFile& in, const XmlRoots& roots) {
  // A few bytes tell nothing yet: a byte order mark may be cut short.
  const std::string_view head = in.Peek(kStartBytes);
  if (head.size() < 4) return;
  if (const std::string_view looks = LooksLike(head); !looks.empty()) Refuse(in, roots.title, looks);
  const std::string_view root = XmlRootName(head);
  if (root.empty()) return;
  const std::size_t colon = root.find(':');
  const std::string_view local = colon == std::string_view::npos ? root : root.substr(colon + 1);
  for (std::string_view name : roots.names) {
    if (local == name) return;
  }
  RefuseXmlRoot(in, roots.title, colon == std::string_view::npos ? std::string_view() : root.substr(0, colon), local);
}

void RefuseXmlRoot(const InputFile& in, std::string_view title, std::string_view prefix, std::string_view local,
                   std::string_view detail) {
  std::string reason = "das Wurzelelement ist <";
  if (!prefix.empty()) reason.append(prefix).append(":");
  reason.append(local).append(">").append(detail);
  if (const std::string_view kind = KindOfRoot(local); !kind.empty()) reason.append(" (").append(kind).append(")");
  Refuse(in, title, reason);
}

}  // namespace poi
