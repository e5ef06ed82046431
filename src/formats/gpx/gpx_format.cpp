#include "formats/gpx/gpx_format.h"

#include <string>
#include <string_view>

#include "formats/fields/map_fields.h"
#include "formats/fields/xml_own_fields.h"
#include "formats/parse/exact_number.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/markup_text.h"
#include "formats/parse/xml_push_parser.h"

namespace poi {
namespace {

constexpr std::string_view kGpxNamespace = "http://www.topografix.com/GPX/1/1";
// GDAL passes our elements on under its own namespace, as "poi_street".
constexpr std::string_view kForeignPrefix = "poi_";

// ---- Reading --------------------------------------------------------------

class GpxReader final : public FedReader, private XmlTextCollector {
 public:
  GpxReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : FedReader(in), settings_(settings), notes_(notes), builder_(notes), parser_(*this) {}

 private:
  void Feed(std::string_view block) override { parser_.Feed(block); }
  void Finish() override { parser_.Finish(); }
  std::uint64_t ParserLine() const override { return parser_.Line(); }

  bool IsPoint(std::string_view local) const {
    return (local == "wpt" && (settings_.gpxPoints & kGpxWaypoints)) ||
           (local == "rtept" && (settings_.gpxPoints & kGpxRoutePoints)) ||
           (local == "trkpt" && (settings_.gpxPoints & kGpxTrackPoints));
  }

  void StartElement(std::string_view local, std::string_view ns, const XmlAttributes& attributes) override {
    Enter();
    if (pointDepth_ == 0) {
      if (!IsPoint(local)) return;
      pointDepth_ = depth();
      builder_.Start(parser_.Line());
      if (attributes.Find("lon", lon_) && attributes.Find("lat", lat_)) builder_.SetGeometry(lon_, lat_);
      return;
    }
    if (depth() == pointDepth_ + 1) {
      if (local == "name") {
        Collect(builder_.Name());
      } else if (local == "desc") {
        Collect(builder_.Remark());
      } else if (local == "cmt") {
        Collect(builder_.Comment());
      } else if (local == "extensions") {
        extensionsDepth_ = depth();
      }
      return;
    }
    if (extensionsDepth_ != 0 && depth() == extensionsDepth_ + 1) {
      bool escaped = false;
      std::optional<MapField> field;
      if (ns == kPoiNamespace) {
        field = MapFieldOfElement(local, escaped);
      } else if (local.starts_with(kForeignPrefix)) {
        field = MapFieldOfElement(local.substr(kForeignPrefix.size()), escaped);
      }
      if (field) Collect(builder_.Field(*field, escaped));
    }
  }

  void EndElement(std::string_view, std::string_view) override {
    if (depth() == extensionsDepth_) extensionsDepth_ = 0;
    if (depth() == pointDepth_) {
      pointDepth_ = 0;
      if (builder_.Finish(NextRecord(), settings_)) {
        Queue(builder_.line());
      } else {
        notes_.CountSkipped();
      }
    }
    Leave();
  }

  const FormatSettings settings_;
  RunNotes& notes_;
  MapRecordBuilder builder_;
  XmlPushParser parser_;
  int pointDepth_ = 0;
  int extensionsDepth_ = 0;
  std::string lon_, lat_;
};

// ---- Writing --------------------------------------------------------------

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

    std::string& b = out_.Buffer();
    b.append("<wpt lat=\"").append(lat_).append("\" lon=\"").append(lon_).append("\">");
    const std::string& name = record.text(TextField::Name);
    const std::string& remark = record.text(TextField::Remark);
    AppendXmlElement(b, "name", name);
    AppendXmlElement(b, "cmt", remark);
    AppendXmlElement(b, "desc", remark);
    AppendXmlOwnFields(b, fields_, record, "<extensions>", "</extensions>",
                       [this](std::string& out, const MapFieldInfo& f, std::string_view text) { Own(out, f, text); });
    b += "</wpt>\n";
    out_.RecordDone();
  }

  void End(const FormatSettings&) override {
    out_.Buffer() += "</gpx>\n";
  }

 private:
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
