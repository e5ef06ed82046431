// --within: the polygons of a GeoJSON, KML or .poly file.

#include <yajl/yajl_parse.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "formats/parse/exact_number.h"
#include "formats/parse/sniff.h"
#include "formats/parse/text_reader.h"
#include "formats/parse/xml_push_parser.h"
#include "io/input_file.h"
#include "lists/place_filter.h"
#include "lists/polygon_set.h"
#include "poi/errors.h"

namespace poi {
namespace {

// Keeps a place when the polygon set contains it. The readers fill polygons, and LoadWithinFilter
// calls Finish on the set before handing the filter out.
class WithinFilter final : public PlaceFilter {
 public:
  bool Keeps(double lon, double lat) const override { return polygons.Contains(lon, lat); }
  std::string_view option() const override { return "--within"; }

  PolygonSet polygons;
};

// ---- What all three readers share ------------------------------------------

// A number as the file writes it: "7.5", "-1.2E+01", also "+7.5" as some
// programs write .poly files. Never a locale's decimal comma.
bool ParseNumber(std::string_view text, double& value) {
  // from_chars rejects a leading '+', so it is dropped first; a lone "+" is then empty and fails.
  // The isfinite test turns away "inf" and "nan", which from_chars would accept.
  if (text.starts_with('+')) text.remove_prefix(1);
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return !text.empty() && ec == std::errc() && ptr == end && std::isfinite(value);
}

// A corner in degrees. Longitudes may run on beyond 180° for a polygon that
// crosses it; anything further is no longitude, most likely metres of a
// projection.
LonLat Corner(double lon, double lat) {
  // The test is negated so that a NaN, for which every comparison is false, fails it too. For
  // example, 400 as a longitude is refused here.
  if (!(std::abs(lon) <= 360 && std::abs(lat) <= 90)) {
    std::string text = "Die Ecke ";
    AppendExactNumber(text, lon);
    text.append(", ");
    AppendExactNumber(text, lat);
    throw PoiError(text.append(" liegt nicht in Grad (Länge bis ±360, Breite bis ±90)"));
  }
  return {lon, lat};
}

void AddRing(PolygonSet& polygons, const std::vector<LonLat>& ring) {
  if (!polygons.AddRing(ring)) throw PoiError("Ein Ring hat weniger als drei Ecken");
}

// Hands the file's bytes to `feed` block by block.
template <typename Feed>
void FeedAll(InputFile& in, Feed&& feed) {
  // An empty block asks Fill for more bytes, and the loop ends only when Fill returns false. Each
  // block is consumed before feed sees it.
  for (;;) {
    const std::string_view block = in.Available();
    if (block.empty()) {
      if (!in.Fill()) return;
      continue;
    }
    in.Consume(block.size());
    feed(block);
  }
}

// For example, "  END \r" becomes "END", and a line of blanks only becomes empty.
std::string_view Trimmed(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t from = s.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(kBlanks) + 1 - from);
}

// ---- .poly ------------------------------------------------------------------
//
//   germany            the polygon's name
//   1                  a ring's name; "!2" is a hole
//      5.86  47.27     longitude, latitude
//      ...
//   END                the ring's end
//   END                the polygon's end; another polygon may follow

// The two numbers of a corner line; false for anything else.
bool CornerLine(std::string_view line, double& lon, double& lat) {
  // The latitude is everything after the blanks that follow the first number, so a third number,
  // as in "5.8 47.2 0", fails to parse. A line without a blank, such as the ring name "1", is
  // never a corner.
  constexpr std::string_view kBlanks = " \t";
  const std::size_t split = line.find_first_of(kBlanks);
  if (split == std::string_view::npos) return false;
  const std::size_t second = line.find_first_not_of(kBlanks, split);
  return ParseNumber(line.substr(0, split), lon) && ParseNumber(line.substr(second), lat);
}

// A state machine: Name expects a polygon's name line, Section a ring's name or END, and Ring a
// corner or END. The line number is set before each line is handled, so an exception thrown on it
// reports that line.
void ReadPoly(InputFile& in, PolygonSet& polygons, std::uint64_t& line) {
  TextReader reader(in);
  enum class At { Name, Section, Ring } at = At::Name;
  std::vector<LonLat> ring;
  std::size_t rings = 0;         // of the current polygon
  std::size_t polygonCount = 0;  // finished
  std::uint64_t ringLine = 0;
  while (!reader.AtEnd()) {
    const std::string_view text = Trimmed(reader.ReadLine());
    line = reader.lineNumber();
    switch (at) {
      case At::Name:
        // Any text names a polygon, even none; blank lines between polygons
        // are layout.
        if (text.empty() && polygonCount > 0) continue;
        polygons.StartPolygon();
        rings = 0;
        at = At::Section;
        break;
      case At::Section: {
        if (text.empty()) continue;
        if (text == "END") {
          if (rings == 0) throw PoiError("Ein Polygon ohne Ring");
          ++polygonCount;
          at = At::Name;
          break;
        }
        double lon, lat;
        // A corner where a ring name belongs means the ring's name line is missing.
        if (CornerLine(text, lon, lat)) throw PoiError("Erwartet wird der Name eines Rings oder END, nicht eine Ecke");
        // A hole, marked by '!', may not open a polygon; its first ring must be the outer one.
        if (text.front() == '!' && rings == 0) throw PoiError("Ein Loch (!) vor dem ersten Ring des Polygons");
        ring.clear();
        ringLine = line;
        at = At::Ring;
        break;
      }
      case At::Ring: {
        if (text.empty()) continue;
        if (text == "END") {
          if (!polygons.AddRing(ring)) {
            // The error points to the ring's name line rather than to its END.
            line = ringLine;
            throw PoiError("Ein Ring hat weniger als drei Ecken");
          }
          ++rings;
          at = At::Section;
          break;
        }
        double lon, lat;
        if (!CornerLine(text, lon, lat)) throw PoiError("Erwartet werden Länge und Breite oder END");
        ring.push_back(Corner(lon, lat));
        break;
      }
    }
  }
  // An empty file ends here in state Name with no polygon, which LoadWithinFilter then reports.
  if (at == At::Ring) throw PoiError("Die Datei endet vor dem END des Rings");
  if (at == At::Section) throw PoiError("Die Datei endet vor dem END des Polygons");
}

// ---- KML --------------------------------------------------------------------

class KmlPolygons final : public XmlTextCollector {
 public:
  // Turns the rings of each KML Polygon's outerBoundaryIs and innerBoundaryIs into rings of the
  // polygon set. A polygonDepth_ or coordinatesDepth_ of zero means that no such element is open.
  explicit KmlPolygons(PolygonSet& polygons) : polygons_(polygons) {}

 private:
  enum class Boundary { None, Outer, Inner };

  void StartElement(std::string_view local, std::string_view, const XmlAttributes&) override {
    Enter();
    if (local == "Polygon") {
      if (polygonDepth_ > 0) throw PoiError("Ein Polygon in einem Polygon");
      polygonDepth_ = depth();
      outers_ = 0;
      polygons_.StartPolygon();
    } else if (polygonDepth_ > 0) {
      if (local == "outerBoundaryIs") boundary_ = Boundary::Outer;
      if (local == "innerBoundaryIs") boundary_ = Boundary::Inner;
      // A coordinates element outside a boundary is ignored. Its collected text_ is read by
      // ReadTuples when the element ends.
      if (local == "coordinates" && boundary_ != Boundary::None) {
        Collect(text_);
        coordinatesDepth_ = depth();
      }
    }
  }

  void EndElement(std::string_view local, std::string_view) override {
    // This runs before Leave, so depth() is still the depth of the element that is ending.
    if (depth() == coordinatesDepth_) {
      coordinatesDepth_ = 0;
      ReadTuples();
      AddRing(polygons_, ring_);
      // Only outer boundaries are counted, so a Polygon with inner boundaries alone is rejected
      // when it ends.
      if (boundary_ == Boundary::Outer) ++outers_;
    } else if (local == "outerBoundaryIs" || local == "innerBoundaryIs") {
      boundary_ = Boundary::None;
    } else if (depth() == polygonDepth_) {
      if (outers_ == 0) throw PoiError("Ein Polygon ohne outerBoundaryIs");
      polygonDepth_ = 0;
    }
    Leave();
  }

  // "lon,lat[,alt]" tuples apart by white space; blanks next to a comma
  // belong to it, as some programs write "7.5, 50.2".
  void ReadTuples() {
    // For "7.5, 50.2,0 8,51" there are two corners, (7.5, 50.2) and (8, 51), and the altitude 0 is
    // dropped. Empty text leaves the ring empty, and AddRing then throws.
    ring_.clear();
    const std::string_view text = text_;
    constexpr std::string_view kBlanks = " \t\r\n";
    auto isBlank = [&](std::size_t i) { return kBlanks.find(text[i]) != std::string_view::npos; };
    std::size_t i = 0;
    auto skipBlanks = [&] {
      while (i < text.size() && isBlank(i)) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
      double numbers[2] = {0, 0};
      int count = 0;
      for (;;) {
        const std::size_t from = i;
        while (i < text.size() && text[i] != ',' && !isBlank(i)) ++i;
        const std::string_view number = text.substr(from, i - from);
        double value = 0;
        if (!ParseNumber(number, value)) {
          throw PoiError("'" + std::string(number) + "' in <coordinates> ist keine Zahl");
        }
        // A third or later value is counted but not kept.
        if (count < 2) numbers[count] = value;
        ++count;
        skipBlanks();
        // After the blanks, anything other than a comma starts the next tuple.
        if (i == text.size() || text[i] != ',') break;
        ++i;
        skipBlanks();
      }
      // A lone number, as in "7.5 50.2" read as two tuples, lacks its latitude.
      if (count < 2) throw PoiError("Eine Ecke in <coordinates> ohne Breite");
      ring_.push_back(Corner(numbers[0], numbers[1]));
    }
  }

  PolygonSet& polygons_;
  std::string text_;
  std::vector<LonLat> ring_;
  int polygonDepth_ = 0;
  int coordinatesDepth_ = 0;
  int outers_ = 0;
  Boundary boundary_ = Boundary::None;
};

// An IoError passes through unchanged. Any other error first records the XML parser's line, which
// LoadWithinFilter puts in front of a PoiError's message.
void ReadKml(InputFile& in, PolygonSet& polygons, std::uint64_t& line) {
  KmlPolygons handler(polygons);
  XmlPushParser parser(handler);
  try {
    FeedAll(in, [&](std::string_view block) { parser.Feed(block); });
    parser.Finish();
  } catch (const IoError&) {
    throw;
  } catch (...) {
    line = parser.Line();
    throw;
  }
}

// ---- GeoJSON ----------------------------------------------------------------

// RFC 8142 puts this byte before every text of a sequence.
constexpr char kRecordSeparator = '\x1E';

enum class Shape : std::uint8_t { Unknown, Polygon, MultiPolygon, Other };

class GeoJsonPolygons {
 public:
  explicit GeoJsonPolygons(PolygonSet& polygons) : polygons_(polygons) {
    handle_ = yajl_alloc(&kCallbacks, nullptr, this);
    if (handle_ == nullptr) throw std::bad_alloc();
    yajl_config(handle_, yajl_allow_multiple_values, 1);
  }
  ~GeoJsonPolygons() { yajl_free(handle_); }
  GeoJsonPolygons(const GeoJsonPolygons&) = delete;
  GeoJsonPolygons& operator=(const GeoJsonPolygons&) = delete;

  // block_ stays set during yajl_parse so that the callbacks' CurrentLine can count lines within
  // this block. It is cleared afterwards, so that a later CurrentLine never reads a block that is
  // gone; counted_ starts again at zero for every block.
  void Feed(std::string_view block) {
    // A sequence's separators are no JSON: blanks keep its texts apart.
    if (block.find(kRecordSeparator) != std::string_view::npos) {
      scratch_.assign(block);
      for (char& c : scratch_) {
        if (c == kRecordSeparator) c = ' ';
      }
      block = scratch_;
    }
    block_ = block;
    counted_ = 0;
    Check(yajl_parse(handle_, reinterpret_cast<const unsigned char*>(block.data()), block.size()));
    LinesUpTo(block.size());
    block_ = {};
  }

  void Finish() {
    // started_ is set only by the value callbacks, so a file of blanks and record separators alone
    // ends here.
    if (!started_) throw PoiError("Die Datei enthält kein JSON");
    Check(yajl_complete_parse(handle_));
  }

  // The line of a failure: where the coordinates of a wrong polygon begin,
  // or where the parser stands.
  std::uint64_t errorLine() { return errorLine_ != 0 ? errorLine_ : CurrentLine(); }

 private:
  // ---- Lines, counted once for every byte up to where the parser stands.
  void LinesUpTo(std::size_t offset) {
    // Counts the newlines between counted_ and offset only, so no byte is counted twice; lines_
    // holds the total over all earlier blocks.
    if (offset <= counted_) return;
    const char* p = block_.data() + counted_;
    const char* const end = block_.data() + offset;
    while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
      ++lines_;
      p = static_cast<const char*>(lf) + 1;
    }
    counted_ = offset;
  }

  // lines_ counts the newlines before the parser's position, so adding one gives a line number
  // that starts from 1.
  std::uint64_t CurrentLine() {
    if (!block_.empty()) LinesUpTo(yajl_get_bytes_consumed(handle_));
    return lines_ + 1;
  }

  void Check(yajl_status status) {
    // An exception kept by Guard is rethrown ahead of the parser's own status, which for a
    // cancelled parse says nothing about the cause.
    if (failure_) std::rethrow_exception(failure_);
    if (status == yajl_status_ok) return;
    if (!block_.empty()) LinesUpTo(yajl_get_bytes_consumed(handle_));
    unsigned char* text = yajl_get_error(handle_, 0, nullptr, 0);
    std::string_view english(reinterpret_cast<const char*>(text));
    while (!english.empty() && (english.back() == '\n' || english.back() == ' ')) english.remove_suffix(1);
    // A message ending in "premature EOF" gets its own German text; any other keeps the parser's
    // English text, trimmed, in parentheses.
    std::string message = english.ends_with("premature EOF") ? std::string("Das JSON endet vorzeitig")
                                                             : "Fehlerhaftes JSON (" + std::string(english) + ")";
    yajl_free_error(handle_, text);
    throw PoiError(message);
  }

  // ---- The parser's callbacks; a failure is kept and the parse cancelled.
  template <typename F>
  static int Guard(void* self, F&& f) {
    // The exception is kept instead of passing through the C parser; returning 0 cancels the
    // parse, and Check rethrows the kept exception.
    auto* p = static_cast<GeoJsonPolygons*>(self);
    try {
      f(*p);
      return 1;
    } catch (...) {
      p->failure_ = std::current_exception();
      return 0;
    }
  }

  // An open object: what its "type" says, and where its "coordinates" lie in
  // the captured events and numbers. The members may come in any order, so
  // the coordinates wait for the end of the object.
  struct Object {
    // events and numbers are the indices in events_ and numbers_ where this object's captured
    // coordinates begin; line is where they begin in the file.
    Shape shape = Shape::Unknown;
    bool hasCoordinates = false;
    std::size_t events = 0;
    std::size_t numbers = 0;
    std::uint64_t line = 0;
  };

  // Coordinates are kept as events ('[' ']' 'n') and numbers, small enough
  // for a polygon of 10^6 corners.
  static constexpr char kOpen = '[';
  static constexpr char kClose = ']';
  static constexpr char kNumber = 'n';

  // True when the innermost open container is an object, so that key_ names the member that is now
  // being read.
  bool InObject() const { return !containers_.empty() && containers_.back(); }

  void Scalar(std::string_view string, bool isString) {
    started_ = true;
    if (capture_ > 0) {
      if (!discard_) throw PoiError("Koordinaten, die keine Zahlen sind");
      return;
    }
    // The "type" member's string sets the shape of the innermost object; any other string makes it
    // Other.
    if (InObject() && key_ == "type" && isString && !objects_.empty()) {
      Shape& shape = objects_.back().shape;
      shape = string == "Polygon" ? Shape::Polygon : string == "MultiPolygon" ? Shape::MultiPolygon : Shape::Other;
    }
  }

  void Number(std::string_view text) {
    started_ = true;
    if (capture_ == 0 || discard_) return;
    double value = 0;
    // ParseNumber also fails for a value out of double's range, which this message reports.
    if (!ParseNumber(text, value)) throw PoiError("Die Zahl " + std::string(text) + " ist zu groß");
    events_.push_back(kNumber);
    numbers_.push_back(value);
  }

  // Inside a capture, capture_ counts the nesting of arrays and objects. The "coordinates" value
  // itself starts the capture at 1.
  void StartArray() {
    started_ = true;
    if (capture_ > 0) {
      ++capture_;
      if (!discard_) events_.push_back(kOpen);
    } else if (InObject() && key_ == "coordinates" && !objects_.empty()) {
      Object& o = objects_.back();
      capture_ = 1;
      // A type read first that is no polygon needs no coordinates.
      discard_ = o.shape == Shape::Other;
      if (!discard_) {
        // A repeated "coordinates" member replaces the earlier one: events and numbers are cut
        // back to where that one began.
        if (o.hasCoordinates) events_.resize(o.events), numbers_.resize(o.numbers);
        o.hasCoordinates = true;
        o.events = events_.size();
        o.numbers = numbers_.size();
        o.line = CurrentLine();
        events_.push_back(kOpen);
      }
    }
    containers_.push_back(false);
  }

  void EndArray() {
    if (capture_ > 0) {
      // The closing bracket of the coordinates value itself is recorded too, and capture_ then
      // falls back to 0.
      if (!discard_) events_.push_back(kClose);
      --capture_;
    }
    containers_.pop_back();
  }

  void StartMap() {
    started_ = true;
    // An object inside coordinates is an error unless the capture is being discarded; it still
    // counts in capture_, so that EndMap stays balanced.
    if (capture_ > 0) {
      if (!discard_) throw PoiError("Koordinaten, die keine Zahlen sind");
      ++capture_;
    } else {
      objects_.emplace_back();
    }
    containers_.push_back(true);
  }

  void Key(std::string_view key) {
    if (capture_ == 0) key_.assign(key);
  }

  void EndMap() {
    containers_.pop_back();
    if (capture_ > 0) {
      --capture_;
      return;
    }
    // o is copied because pop_back removes the entry it comes from.
    const Object o = objects_.back();
    objects_.pop_back();
    if (!o.hasCoordinates) return;
    if (o.shape == Shape::Polygon || o.shape == Shape::MultiPolygon) {
      try {
        ReadCoordinates(o);
      } catch (const PoiError&) {
        // The line where the coordinates begin, rather than where their
        // object ends.
        errorLine_ = o.line;
        throw;
      }
    }
    // Cutting events_ and numbers_ back to the object's start drops its coordinates, whether they
    // were read or not, so the buffers never hold more than the coordinates of the objects still
    // open.
    events_.resize(o.events);
    numbers_.resize(o.numbers);
  }

  // Reads the coordinates of a Polygon, [[[lon, lat], ...], ...], or of a
  // MultiPolygon, an array of those.
  void ReadCoordinates(const Object& o) {
    // e walks the events and n the numbers in step. For [[[1,2],[3,4],[5,6]]] the events are [ [ [
    // n n ] [ n n ] [ n n ] ] ], giving one polygon with one ring of three corners.
    std::size_t e = o.events;
    std::size_t n = o.numbers;
    const bool multi = o.shape == Shape::MultiPolygon;
    auto wrong = [&]() -> PoiError {
      return PoiError(multi ? "Die Koordinaten eines MultiPolygon haben nicht die Form [[[[Länge, Breite], …]]]"
                            : "Die Koordinaten eines Polygon haben nicht die Form [[[Länge, Breite], …]]");
    };
    auto at = [&](char c) { return e < events_.size() && events_[e] == c; };
    auto expect = [&](char c) {
      if (!at(c)) throw wrong();
      ++e;
    };
    auto polygon = [&] {
      expect(kOpen);
      polygons_.StartPolygon();
      while (at(kOpen)) {
        ++e;
        ring_.clear();
        while (at(kOpen)) {
          ++e;
          std::size_t count = 0;
          for (; at(kNumber); ++e, ++n, ++count) {
            // A third or later number of a corner, such as an altitude, is skipped but still
            // advances n.
            if (count < 2) corner_[count] = numbers_[n];
          }
          if (count < 2) throw wrong();
          expect(kClose);
          ring_.push_back(Corner(corner_[0], corner_[1]));
        }
        expect(kClose);
        AddRing(polygons_, ring_);
      }
      expect(kClose);
    };
    if (multi) {
      expect(kOpen);
      while (at(kOpen)) polygon();
      expect(kClose);
    } else {
      polygon();
    }
  }

  static int OnNull(void* s) { return Guard(s, [](GeoJsonPolygons& p) { p.Scalar({}, false); }); }
  static int OnBoolean(void* s, int) { return Guard(s, [](GeoJsonPolygons& p) { p.Scalar({}, false); }); }
  static int OnNumber(void* s, const char* text, std::size_t size) {
    return Guard(s, [&](GeoJsonPolygons& p) { p.Number({text, size}); });
  }
  static int OnString(void* s, const unsigned char* text, std::size_t size) {
    return Guard(s, [&](GeoJsonPolygons& p) { p.Scalar({reinterpret_cast<const char*>(text), size}, true); });
  }
  static int OnStartMap(void* s) { return Guard(s, [](GeoJsonPolygons& p) { p.StartMap(); }); }
  static int OnKey(void* s, const unsigned char* key, std::size_t size) {
    return Guard(s, [&](GeoJsonPolygons& p) { p.Key({reinterpret_cast<const char*>(key), size}); });
  }
  static int OnEndMap(void* s) { return Guard(s, [](GeoJsonPolygons& p) { p.EndMap(); }); }
  static int OnStartArray(void* s) { return Guard(s, [](GeoJsonPolygons& p) { p.StartArray(); }); }
  static int OnEndArray(void* s) { return Guard(s, [](GeoJsonPolygons& p) { p.EndArray(); }); }

  // The integer and double slots stay empty, so yajl hands every number to OnNumber as text, and
  // ParseNumber converts it.
  static constexpr yajl_callbacks kCallbacks = {OnNull,   OnBoolean, nullptr,  nullptr,      OnNumber,  OnString,
                                                OnStartMap, OnKey,   OnEndMap, OnStartArray, OnEndArray};

  PolygonSet& polygons_;
  yajl_handle handle_ = nullptr;
  std::exception_ptr failure_;
  bool started_ = false;
  std::string scratch_;
  std::string_view block_;
  std::size_t counted_ = 0;
  std::uint64_t lines_ = 0;
  std::uint64_t errorLine_ = 0;

  std::vector<bool> containers_;  // true for an object
  std::vector<Object> objects_;
  std::string key_;
  int capture_ = 0;  // depth inside a "coordinates" value
  // Whether the capture now running is skipped because the object's type was read first and is no
  // polygon.
  bool discard_ = false;
  std::vector<char> events_;
  std::vector<double> numbers_;
  std::vector<LonLat> ring_;
  double corner_[2] = {0, 0};
};

void ReadGeoJson(InputFile& in, PolygonSet& polygons, std::uint64_t& line) {
  GeoJsonPolygons parser(polygons);
  try {
    FeedAll(in, [&](std::string_view block) { parser.Feed(block); });
    parser.Finish();
  } catch (const IoError&) {
    throw;
  } catch (...) {
    line = parser.errorLine();
    throw;
  }
}

// ---- The file ---------------------------------------------------------------

enum class Kind { Json, Xml, Poly };

// Decides by the first non-blank character after a byte order mark: '{', '[' or the record
// separator mean GeoJSON, and '<' means KML. Anything else, as the name line "germany", and a head
// of blanks only, is read as .poly.
Kind KindOf(std::string_view head) {
  head = WithoutByteOrderMark(head);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return Kind::Poly;
  const char c = head[first];
  if (c == '{' || c == '[' || c == kRecordSeparator) return Kind::Json;
  if (c == '<') return Kind::Xml;
  return Kind::Poly;
}

std::string Where(const std::string& path, std::uint64_t line) {
  std::string where = "Polygondatei " + path;
  // A line of 0 means no line is known, so none is shown.
  if (line > 0) where.append(", Zeile ").append(std::to_string(line));
  return where.append(": ");
}

}  // namespace

std::unique_ptr<PlaceFilter> LoadWithinFilter(const std::string& path) {
  InputFile in;
  in.Open(path);
  auto filter = std::make_unique<WithinFilter>();
  PolygonSet& polygons = filter->polygons;
  std::uint64_t line = 0;
  try {
    switch (KindOf(in.Peek(4096))) {
      case Kind::Json: ReadGeoJson(in, polygons, line); break;
      case Kind::Xml: ReadKml(in, polygons, line); break;
      case Kind::Poly: ReadPoly(in, polygons, line); break;
    }
  } catch (const IoError&) {
    throw;
  } catch (const PoiError& e) {
    // For example, "Polygondatei area.poly, Zeile 12: Ein Polygon ohne Ring". Only a PoiError gets
    // this prefix; other exceptions pass unchanged.
    throw PoiError(Where(path, line) + e.what());
  }
  // A file that parses but holds only other shapes, such as a GeoJSON of points alone, ends here.
  if (polygons.empty()) throw PoiError(Where(path, 0) + "Die Datei enthält kein Polygon");
  polygons.Finish();
  return filter;
}

}  // namespace poi
