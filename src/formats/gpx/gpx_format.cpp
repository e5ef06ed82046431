#include "formats/gpx/gpx_format.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/fields/xml_own_fields.h"
#include "formats/gpx/gpx_address.h"
#include "formats/gpx/gpx_values.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/markup_text.h"
#include "formats/parse/xml_push_parser.h"
#include "formats/parse/xml_root_check.h"
#include "poi/coord_text.h"
#include "poi/errors.h"

namespace poi {
namespace {

constexpr std::string_view kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr std::string_view kGpx10Namespace = "http://www.topografix.com/GPX/1/0";
// GDAL passes our elements on under its own namespace, as "poi_street".
constexpr std::string_view kForeignPrefix = "poi_";

// A property in our namespace, as an element of its own where its key can
// be an element's name, so that other programs see it as a field of its
// own: <poi:population>12</poi:population>. That takes a key that every XML
// parser takes as a name (IsPlainXmlName) and that is none of our own
// elements, and a text value that XML can carry. Every other property goes
// as <poi:property key="KEY">value</poi:property>, whose key may be any text
// ("name:de", "@id", "Feld 7"). Where the key or the value holds characters
// that XML cannot carry, both are written with their controls escaped
// (AppendEscapedControls) in <poi:property_esc>. kind="json" marks a value
// that is JSON text (PropertyKind::Json), so that GeoJSON gets its numbers,
// objects and arrays back.
constexpr std::string_view kPropertyElement = "property";
constexpr std::string_view kPropertyEscapedElement = "property_esc";
constexpr std::string_view kJsonKind = "json";

// The comment that differs from the description.
constexpr std::string_view kCommentKey = "cmt";

// The links of a point: the first under "link" (its href), "link:text" and
// "link:type", the second under "link2", "link2:text", "link2:type", and so
// on. GPX 1.0's <url> and <urlname> are the same as "link" and "link:text".
constexpr std::string_view kLinkKey = "link";

// The key of link number `n` (from 1): "link", "link2".
void AppendLinkKey(std::string& out, int n) {
  out.append(kLinkKey);
  if (n > 1) {
    char buf[16];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
  }
}

enum class LinkPart : std::uint8_t { Href, Text, Type };

// The link number (from 1) and part of a key, or 0 where the key is no
// link's: "link2:text" is 2, Text. "link1" and "link02" are no link keys,
// since the reader never gives them.
int LinkOfKey(std::string_view key, LinkPart& part) {
  if (!key.starts_with(kLinkKey)) return 0;
  key.remove_prefix(kLinkKey.size());
  int n = 1;
  if (!key.empty() && key.front() >= '2' && key.front() <= '9') {
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), n);
    if (error != std::errc()) return 0;
    key.remove_prefix(static_cast<std::size_t>(end - key.data()));
  }
  if (key.empty()) {
    part = LinkPart::Href;
  } else if (key == ":text") {
    part = LinkPart::Text;
  } else if (key == ":type") {
    part = LinkPart::Type;
  } else {
    return 0;
  }
  return n;
}

// GPX 1.1, GPX 1.0, or no namespace at all, as careless writers leave it.
bool IsGpxNamespace(std::string_view ns) { return ns == kGpxNamespace || ns == kGpx10Namespace || ns.empty(); }

// ---- Reading --------------------------------------------------------------

// The kinds of points, in the order of the values of --gpx-points below.
constexpr std::string_view kPointElements[] = {"wpt", "rtept", "trkpt"};
constexpr unsigned kPointBits[] = {kGpxWaypoints, kGpxRoutePoints, kGpxTrackPoints};
// What a skipped point is called in a warning.
constexpr std::string_view kPointWords[] = {"Wegpunkt", "Routenpunkt", "Trackpunkt"};
// Points of a kind not asked for, and the routes and tracks that hold
// them, are counted for the warning at the end of the input.
constexpr std::string_view kPointsOption = "--gpx-points wpt,rtept,trkpt";
constexpr UntakenKind kUntakenPoints[] = {{"Wegpunkt", "Wegpunkte", kPointsOption},
                                          {"Routenpunkt", "Routenpunkte", kPointsOption},
                                          {"Trackpunkt", "Trackpunkte", kPointsOption}};
constexpr UntakenKind kUntakenRoute{"Route", "Routen", kPointsOption};
constexpr UntakenKind kUntakenTrack{"Track", "Tracks", kPointsOption};

// The root of GPX 1.0 and 1.1, in their namespaces, in none as careless
// writers leave it, or in any other: the name alone tells GPX.
constexpr std::string_view kGpxRoots[] = {"gpx"};

class GpxReader final : public FedReader, private XmlTextCollector {
 public:
  GpxReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : FedReader(in), settings_(settings), notes_(notes), builder_(notes), parser_(*this) {
    CheckXmlStart(in, {"GPX", kGpxRoots});
  }

 private:
  // What the text of the element being collected becomes at its end.
  enum class Leaf : std::uint8_t {
    Text,          // a property under key_
    Number,        // a property under key_, JSON where the text is a JSON number
    OwnProperty,   // our <poi:property>: key_, escaped or JSON as it says
    Foreign,       // an element of another program's extension: a property under key_
  };
  enum class Position : std::uint8_t { Valid, Missing, LatNoNumber, LonNoNumber };

  void Feed(std::string_view block) override { parser_.Feed(block); }
  void Finish() override { parser_.Finish(); }
  std::uint64_t ParserLine() const override { return parser_.Line(); }

  void StartElement(std::string_view local, std::string_view ns, const XmlAttributes& attributes) override {
    Enter();
    if (depth() == 1 && local != kGpxRoots[0]) RefuseXmlRoot(input(), "GPX", parser_.ElementPrefix(), local);
    if (pointDepth_ == 0) {
      for (std::size_t kind = 0; kind < std::size(kPointElements); ++kind) {
        if (local != kPointElements[kind]) continue;
        ++pointCounts_[kind];
        if (settings_.gpxPoints & kPointBits[kind]) {
          StartPoint(kind, attributes);
        } else {
          notes_.CountUntaken(kUntakenPoints[kind]);
        }
        return;
      }
      if (IsGpxNamespace(ns)) {
        if (local == "rte" && !(settings_.gpxPoints & kGpxRoutePoints)) notes_.CountUntaken(kUntakenRoute);
        if (local == "trk" && !(settings_.gpxPoints & kGpxTrackPoints)) notes_.CountUntaken(kUntakenTrack);
      }
      return;
    }
    const int d = depth();
    // An element inside the one whose text was collected: that one was no
    // leaf, and stands for nothing of its own.
    if (leafDepth_ != 0 && d > leafDepth_) leafDepth_ = 0;
    if (d == pointDepth_ + 1) {
      StartChild(local, ns, attributes);
    } else if (linkDepth_ != 0 && d == linkDepth_ + 1) {
      if (IsGpxNamespace(ns) && (local == "text" || local == "type")) {
        key_.assign(linkKey_).append(":").append(local);
        StartLeaf(Leaf::Text);
      }
    } else if (extensionsDepth_ != 0 || foreignDepth_ != 0) {
      StartExtension(local, ns, attributes);
    }
  }

  void EndElement(std::string_view local, std::string_view ns) override {
    const int d = depth();
    if (pointDepth_ != 0) {
      if (d == leafDepth_) {
        EndLeaf();
        leafDepth_ = 0;
      } else if (d == pointDepth_ + 1 && IsGpxNamespace(ns)) {
        if (local == "cmt") {
          commentEnded_ = true;
          if (descriptionEnded_) PairCommentAndDescription();
        } else if (local == "desc") {
          descriptionEnded_ = true;
          if (commentEnded_) PairCommentAndDescription();
        }
      }
      if (d == linkDepth_) linkDepth_ = 0;
      if (d == extensionsDepth_) extensionsDepth_ = 0;
      if (d == foreignDepth_) foreignDepth_ = 0;
      if (d == pointDepth_) EndPoint();
    }
    Leave();
  }

  void StartPoint(std::size_t kind, const XmlAttributes& attributes) {
    pointDepth_ = depth();
    pointKind_ = kind;
    builder_.Start(parser_.Line());
    leafDepth_ = linkDepth_ = extensionsDepth_ = foreignDepth_ = 0;
    links_ = 0;
    hasName_ = commentEnded_ = descriptionEnded_ = false;
    address_.Clear();
    position_ = Position::Valid;
    if (!attributes.Find("lat", lat_) || !attributes.Find("lon", lon_)) {
      position_ = Position::Missing;
      return;
    }
    // Checked here, named at the end, where the point's name is known.
    double lat, lon;
    try {
      position_ = Position::LatNoNumber;
      lat = ParseCoordinate(lat_);
      position_ = Position::LonNoNumber;
      lon = ParseCoordinate(lon_);
    } catch (const PoiError&) {
      return;
    }
    position_ = Position::Valid;
    builder_.SetGeometry(lon, lat);
  }

  // An element right inside the point.
  void StartChild(std::string_view local, std::string_view ns, const XmlAttributes& attributes) {
    if (IsGpxNamespace(ns)) {
      if (local == "name") {
        hasName_ = true;
        Collect(builder_.Name());
        return;
      }
      if (local == "desc") {
        Collect(builder_.Remark());
        return;
      }
      if (local == "cmt") {
        Collect(comment_);
        return;
      }
      if (local == "extensions") {
        extensionsDepth_ = depth();
        return;
      }
      if (local == "link" || local == "url") {
        linkKey_.clear();
        AppendLinkKey(linkKey_, ++links_);
        if (local == "url") {
          key_.assign(linkKey_);
          StartLeaf(Leaf::Text);
        } else {
          linkDepth_ = depth();
          if (attributes.Find("href", text_)) builder_.AddProperty(linkKey_, text_);
        }
        return;
      }
      if (local == "urlname") {
        key_.clear();
        AppendLinkKey(key_, std::max(links_, 1));
        key_.append(":text");
        StartLeaf(Leaf::Text);
        return;
      }
      if (const int i = GpxElementIndex(local); i >= 0) {
        const GpxElement& e = GpxElements()[static_cast<std::size_t>(i)];
        key_.assign(e.name);
        StartLeaf(IsNumeric(e.type) ? Leaf::Number : Leaf::Text);
        return;
      }
    }
    // Anything else: GPX 1.0's course and speed, or another program's
    // extension put straight into the point. Its content counts as an
    // extension's.
    foreignDepth_ = depth();
    StartExtension(local, ns, attributes);
  }

  // An element of an extension, at any depth: ours (a field, or a property
  // in either form), our fields as GDAL passes them on, or a leaf that
  // becomes a property.
  void StartExtension(std::string_view local, std::string_view ns, const XmlAttributes& attributes) {
    bool escaped = false;
    if (ns == kPoiNamespace) {
      if ((local == kPropertyElement || local == kPropertyEscapedElement) && attributes.Find("key", key_)) {
        ownEscaped_ = local == kPropertyEscapedElement;
        ownJson_ = attributes.Find("kind", text_) && text_ == kJsonKind;
        StartLeaf(Leaf::OwnProperty);
        return;
      }
      if (const std::optional<MapField> field = MapFieldOfElement(local, escaped)) {
        Collect(builder_.Field(*field, escaped));
        return;
      }
      key_.assign(local);
      StartLeaf(Leaf::Text);
      return;
    } else if (local.starts_with(kForeignPrefix)) {
      if (const std::optional<MapField> field = MapFieldOfElement(local.substr(kForeignPrefix.size()), escaped)) {
        Collect(builder_.Field(*field, escaped));
        return;
      }
    }
    // Under the prefix that the file gives its namespace: "osmand:color",
    // "gpxx:City", GDAL's "ogr:street" (which the builder gives the street).
    const std::string_view prefix = parser_.ElementPrefix();
    key_.clear();
    if (!prefix.empty()) key_.append(prefix).append(":");
    key_.append(local);
    addressPart_ = GpxAddressPartOf(ns, local);
    StartLeaf(Leaf::Foreign);
  }

  void StartLeaf(Leaf leaf) {
    leaf_ = leaf;
    leafDepth_ = depth();
    Collect(text_);
  }

  void EndLeaf() {
    switch (leaf_) {
      case Leaf::Text: builder_.AddProperty(key_, text_); break;
      case Leaf::Number:
        builder_.AddProperty(key_, text_, IsJsonNumber(text_) ? PropertyKind::Json : PropertyKind::Text);
        break;
      case Leaf::OwnProperty:
        if (ownEscaped_) {
          UnescapeControls(key_);
          UnescapeControls(text_);
        }
        builder_.AddProperty(key_, text_,
                             ownJson_ && IsJsonValue(text_, jsonStack_) ? PropertyKind::Json : PropertyKind::Text);
        break;
      case Leaf::Foreign:
        builder_.AddProperty(key_, text_);
        if (addressPart_) address_.Found(*addressPart_, key_);
        break;
    }
  }

  // Our own writer puts the remark into both; a comment of its own stays.
  void PairCommentAndDescription() {
    if (comment_ != builder_.Remark()) builder_.AddProperty(kCommentKey, comment_);
  }

  void EndPoint() {
    pointDepth_ = 0;
    // A comment alone is the remark.
    if (commentEnded_ && !descriptionEnded_) builder_.Comment().assign(comment_);
    if (position_ != Position::Valid) {
      notes_.Skip([this] { return SkipText(); });
      return;
    }
    PoiRecord& record = NextRecord();
    if (builder_.Finish(record, settings_)) {
      address_.Apply(record);
      Queue(builder_.line());
    } else {
      notes_.CountSkipped();
    }
  }

  // "Wegpunkt 3 (Name, Zeile 12): ohne lat/lon übersprungen"
  std::string SkipText() {
    std::string text(kPointWords[pointKind_]);
    text.append(" ").append(std::to_string(pointCounts_[pointKind_])).append(" (");
    if (hasName_) text.append(builder_.Name()).append(", ");
    text.append("Zeile ").append(std::to_string(builder_.line())).append("): ");
    constexpr std::string_view kSkipped = "übersprungen";
    if (position_ == Position::Missing) return text.append("ohne lat/lon ").append(kSkipped);
    const bool lat = position_ == Position::LatNoNumber;
    return text.append(lat ? "lat '" : "lon '").append(lat ? lat_ : lon_).append("' ist keine Zahl; ").append(kSkipped);
  }

  const FormatSettings settings_;
  RunNotes& notes_;
  MapRecordBuilder builder_;
  XmlPushParser parser_;
  // Points of each kind so far, for naming a skipped one.
  std::uint64_t pointCounts_[std::size(kPointElements)] = {};

  // The point being read, and where in it the parser is: the depth of each
  // element, or 0 outside it.
  int pointDepth_ = 0;
  std::size_t pointKind_ = 0;
  int leafDepth_ = 0;
  int linkDepth_ = 0;
  int extensionsDepth_ = 0;
  int foreignDepth_ = 0;
  Position position_ = Position::Valid;
  bool hasName_ = false;
  bool commentEnded_ = false;
  bool descriptionEnded_ = false;
  int links_ = 0;
  GpxAddress address_;

  // The element being collected.
  Leaf leaf_ = Leaf::Text;
  std::string key_, text_;
  bool ownEscaped_ = false;
  bool ownJson_ = false;
  std::optional<GpxAddressPart> addressPart_;

  std::string comment_, linkKey_, lon_, lat_, jsonStack_;
};

// ---- Writing --------------------------------------------------------------

// Whether `comment` reads back equal to the description as the writer
// gives it, with '?' for the characters that XML cannot carry.
bool SameAsWritten(std::string_view comment, std::string_view remark) {
  if (comment.size() != remark.size()) return false;
  for (std::size_t i = 0; i < remark.size(); ++i) {
    const char r = HasXmlForbidden(remark.substr(i, 1)) ? '?' : remark[i];
    if (comment[i] != r) return false;
  }
  return true;
}

class GpxWriter final : public RecordWriter {
 public:
  explicit GpxWriter(OutputFile& out) : out_(out) {}

  void Begin(const FormatSettings&) override {
    out_.Buffer().append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"poiconv\" xmlns=\"")
        .append(kGpxNamespace)
        .append("\" xmlns:poi=\"")
        .append(kPoiNamespace)
        .append(
            "\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
            "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n");
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const MapPosition position = MapPositionOf(record, settings.outputCoordForm);
    if (!position.valid) ThrowNoPosition(position, "GPX");
    lat_.clear();
    lon_.clear();
    bool exact = AppendGeometryDecimal(lat_, position.lat);
    // GPX's longitudes end below 180; -180 is the same meridian.
    if (position.lon == 180) {
      lon_ = "-180";
      exact = false;
    } else {
      exact = AppendGeometryDecimal(lon_, position.lon) && exact;
    }
    fields_.Build(record, settings.outputCoordForm, exact);
    PlaceProperties(record);

    std::string& b = out_.Buffer();
    b.append("<wpt lat=\"").append(lat_).append("\" lon=\"").append(lon_).append("\">");
    const std::string& remark = record.text(TextField::Remark);
    AppendElements(b, record, GpxPlace::BeforeName);
    AppendXmlElement(b, "name", record.text(TextField::Name));
    if (comment_ >= 0) {
      AppendValue(b, "cmt", record.property(static_cast<std::size_t>(comment_)).value);
    } else {
      AppendXmlElement(b, "cmt", remark);
    }
    AppendXmlElement(b, "desc", remark);
    AppendElements(b, record, GpxPlace::AfterDesc);
    for (int n = 0; n < linkCount_; ++n) AppendLink(b, record, links_[static_cast<std::size_t>(n)]);
    AppendElements(b, record, GpxPlace::AfterLinks);

    // Our fields, then the properties that found no element, in the
    // record's order; no <extensions> at all where there is neither.
    const std::size_t open = b.size();
    b += "<extensions>";
    const std::size_t content = b.size();
    AppendXmlOwnFields(b, fields_, record, "", "",
                       [this](std::string& out, const MapFieldInfo& f, std::string_view text) { Own(out, f, text); });
    for (std::size_t i = 0; i < record.propertyCount(); ++i) {
      if (!placed_[i]) AppendProperty(b, record.property(i));
    }
    if (b.size() == content) {
      b.resize(open);
    } else {
      b += "</extensions>";
    }
    b += "</wpt>\n";
    out_.RecordDone();
  }

  void End(const FormatSettings&) override {
    out_.Buffer() += "</gpx>\n";
  }

 private:
  // The properties of one link; -1 where it has none.
  struct LinkProperties {
    int href = -1;
    int text = -1;
    int type = -1;
  };

  // Decides which properties go into GPX's own elements: the first of each
  // key whose value the element's schema type accepts. The rest go into our
  // namespace. Reading the file back gives the properties of GPX's elements
  // first, in the schema's order, and then the others in the record's.
  void PlaceProperties(const PoiRecord& record) {
    const std::size_t count = record.propertyCount();
    placed_.assign(count, 0);
    std::fill(std::begin(elements_), std::end(elements_), -1);
    comment_ = -1;
    links_.assign(count, LinkProperties{});
    const std::string& remark = record.text(TextField::Remark);
    for (std::size_t i = 0; i < count; ++i) {
      const Property p = record.property(i);
      const int at = static_cast<int>(i);
      if (const int e = GpxElementIndex(p.key); e >= 0) {
        const GpxValueType type = GpxElements()[static_cast<std::size_t>(e)].type;
        // JSON text in a string element would come back as text.
        if (elements_[e] < 0 && (p.kind == PropertyKind::Text || IsNumeric(type)) && GpxValueFits(type, p.value)) {
          elements_[e] = at;
        }
        continue;
      }
      if (p.key == kCommentKey) {
        // Beside the remark only: a comment alone, or one equal to the
        // description, would come back as the remark.
        if (comment_ < 0 && p.kind == PropertyKind::Text && !HasXmlForbidden(p.value) && !remark.empty() &&
            !SameAsWritten(p.value, remark)) {
          comment_ = at;
        }
        continue;
      }
      LinkPart part;
      const int n = LinkOfKey(p.key, part);
      if (n == 0 || static_cast<std::size_t>(n) > count || p.kind != PropertyKind::Text) continue;
      LinkProperties& link = links_[static_cast<std::size_t>(n - 1)];
      int& slot = part == LinkPart::Href ? link.href : part == LinkPart::Text ? link.text : link.type;
      if (slot < 0) slot = at;
    }
    for (int e : elements_) {
      if (e >= 0) placed_[static_cast<std::size_t>(e)] = 1;
    }
    if (comment_ >= 0) placed_[static_cast<std::size_t>(comment_)] = 1;
    // Links in their order as long as each has an href that the schema
    // takes: a gap would give the later ones other keys when read back.
    linkCount_ = 0;
    for (LinkProperties& link : links_) {
      if (link.href < 0 || !GpxLinkFits(record.property(static_cast<std::size_t>(link.href)).value)) break;
      placed_[static_cast<std::size_t>(link.href)] = 1;
      for (int* part : {&link.text, &link.type}) {
        if (*part >= 0 && HasXmlForbidden(record.property(static_cast<std::size_t>(*part)).value)) *part = -1;
        if (*part >= 0) placed_[static_cast<std::size_t>(*part)] = 1;
      }
      ++linkCount_;
    }
  }

  // An element with its text, also where the text is empty: an empty
  // property comes back as one.
  static void AppendValue(std::string& b, std::string_view tag, std::string_view text) {
    b.append("<").append(tag).append(">");
    AppendXmlText(b, text);
    b.append("</").append(tag).append(">");
  }

  void AppendElements(std::string& b, const PoiRecord& record, GpxPlace place) const {
    const std::span<const GpxElement> all = GpxElements();
    for (std::size_t e = 0; e < all.size(); ++e) {
      if (all[e].place != place || elements_[e] < 0) continue;
      AppendValue(b, all[e].name, record.property(static_cast<std::size_t>(elements_[e])).value);
    }
  }

  static void AppendLink(std::string& b, const PoiRecord& record, const LinkProperties& link) {
    b.append("<link href=\"");
    AppendXmlAttribute(b, record.property(static_cast<std::size_t>(link.href)).value);
    b += '"';
    if (link.text < 0 && link.type < 0) {
      b += "/>";
      return;
    }
    b += '>';
    if (link.text >= 0) AppendValue(b, "text", record.property(static_cast<std::size_t>(link.text)).value);
    if (link.type >= 0) AppendValue(b, "type", record.property(static_cast<std::size_t>(link.type)).value);
    b += "</link>";
  }

  void AppendProperty(std::string& b, const Property& p) {
    if (p.kind == PropertyKind::Text && IsPropertyElement(p.key) && !HasXmlForbidden(p.value)) {
      b.append("<poi:").append(p.key).append(">");
      AppendXmlText(b, p.value);
      b.append("</poi:").append(p.key).append(">");
      return;
    }
    const bool escape = HasXmlForbidden(p.key) || HasXmlForbidden(p.value);
    const std::string_view element = escape ? kPropertyEscapedElement : kPropertyElement;
    b.append("<poi:").append(element).append(" key=\"");
    if (escape) {
      escaped_.clear();
      AppendEscapedControls(escaped_, p.key);
      AppendXmlAttribute(b, escaped_);
    } else {
      AppendXmlAttribute(b, p.key);
    }
    b += '"';
    if (p.kind == PropertyKind::Json) b.append(" kind=\"").append(kJsonKind).append("\"");
    b += '>';
    AppendXmlExact(b, p.value, escape, escaped_);
    b.append("</poi:").append(element).append(">");
  }

  // Whether a property's key can be its element's name in our namespace.
  static bool IsPropertyElement(std::string_view key) {
    bool escaped;
    return IsPlainXmlName(key) && key != kPropertyElement && key != kPropertyEscapedElement &&
           !MapFieldOfElement(key, escaped);
  }

  // One of our elements; a text that XML cannot carry goes escaped.
  void Own(std::string& b, const MapFieldInfo& f, std::string_view text) {
    const bool escape = !f.number && HasXmlForbidden(text);
    b.append("<poi:").append(f.element);
    if (escape) b.append(kEscapedSuffix);
    b += '>';
    AppendXmlExact(b, text, escape, escaped_);
    b.append("</poi:").append(f.element);
    if (escape) b.append(kEscapedSuffix);
    b += '>';
  }

  OutputFile& out_;
  MapFieldList fields_;
  std::string escaped_, lat_, lon_;
  // The record's properties as PlaceProperties() sorted them: the index of
  // the property of each element of GpxElements(), of the comment and of
  // each link's parts, or -1; and for each property whether it has found
  // its element.
  int elements_[kGpxElementCount] = {};
  int comment_ = -1;
  std::vector<LinkProperties> links_;
  int linkCount_ = 0;
  std::vector<std::uint8_t> placed_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeGpxReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<GpxReader>(in, settings, notes);
}

std::unique_ptr<RecordWriter> MakeGpxWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<GpxWriter>(out);
}

namespace {

// In the order of the bits of OptionValue::chosen.
constexpr std::string_view kPointNames[] = {"wpt", "rtept", "trkpt"};
constexpr unsigned kPointKinds[] = {kGpxWaypoints, kGpxRoutePoints, kGpxTrackPoints};
constexpr FormatOption kGpxOptions[] = {
    {"--gpx-points", OptionKind::ListOf, kPointNames, {}, "welche GPX-Punkte gelesen werden (Vorgabe: wpt)",
     [](FormatSettings& s, const OptionValue& v) {
       s.gpxPoints = 0;
       for (std::size_t i = 0; i < std::size(kPointKinds); ++i) {
         if ((v.chosen >> i) & 1u) s.gpxPoints |= kPointKinds[i];
       }
     }},
};

}  // namespace

std::span<const FormatOption> GpxOptions() { return kGpxOptions; }

}  // namespace poi
