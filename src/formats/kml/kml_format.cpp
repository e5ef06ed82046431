#include "formats/kml/kml_format.h"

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

constexpr std::string_view kKmlNamespace = "http://www.opengis.net/kml/2.2";

bool IsGeometry(std::string_view local) {
  return local == "Point" || local == "LineString" || local == "LinearRing" || local == "Polygon" ||
         local == "MultiGeometry" || local == "Model" || local == "Track" || local == "MultiTrack";
}

// XML white space around the coordinates is no part of them.
std::string_view Trim(std::string_view s) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const std::size_t from = s.find_first_not_of(kBlanks);
  if (from == std::string_view::npos) return {};
  return s.substr(from, s.find_last_not_of(kBlanks) + 1 - from);
}

// ---- Reading --------------------------------------------------------------

class KmlReader final : public FedReader, private XmlTextCollector {
 public:
  KmlReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : FedReader(in), settings_(settings), notes_(notes), builder_(notes), parser_(*this) {}

 private:
  void Feed(std::string_view block) override { parser_.Feed(block); }
  void Finish() override { parser_.Finish(); }
  std::uint64_t ParserLine() const override { return parser_.Line(); }

  void StartElement(std::string_view local, std::string_view, const XmlAttributes& attributes) override {
    Enter();
    if (placemarkDepth_ == 0) {
      if (local != "Placemark") return;
      placemarkDepth_ = depth();
      builder_.Start(parser_.Line());
      geometries_ = 0;
      isPoint_ = false;
      return;
    }
    if (depth() == placemarkDepth_ + 1) {
      if (local == "name") {
        Collect(builder_.Name());
      } else if (local == "description") {
        Collect(builder_.Remark());
      } else if (IsGeometry(local)) {
        ++geometries_;
        isPoint_ = local == "Point";
        geometryDepth_ = depth();
      }
      return;
    }
    if (geometryDepth_ != 0 && isPoint_ && depth() == geometryDepth_ + 1 && local == "coordinates") {
      Collect(coordinates_);
      return;
    }
    // <ExtendedData><Data name="..."><value>...</value></Data> as we write
    // it, and <SchemaData><SimpleData name="...">...</SimpleData> as GDAL
    // writes it.
    if (local == "Data" || local == "SimpleData") {
      dataField_.reset();
      if (attributes.Find("name", key_)) dataField_ = MapFieldOfKey(key_, dataEscaped_);
      if (dataField_ && local == "SimpleData") Collect(builder_.Field(*dataField_, dataEscaped_));
      dataDepth_ = depth();
      return;
    }
    if (local == "value" && dataField_ && depth() == dataDepth_ + 1) Collect(builder_.Field(*dataField_, dataEscaped_));
  }

  void EndElement(std::string_view, std::string_view) override {
    if (depth() == dataDepth_) dataField_.reset(), dataDepth_ = 0;
    if (depth() == geometryDepth_) geometryDepth_ = 0;
    if (depth() == placemarkDepth_) EndPlacemark();
    Leave();
  }

  void EndPlacemark() {
    placemarkDepth_ = 0;
    if (geometries_ == 1 && isPoint_) {
      // lon,lat or lon,lat,altitude
      const std::string_view c = Trim(coordinates_);
      const std::size_t comma = c.find(',');
      if (comma != std::string_view::npos) {
        const std::string_view rest = c.substr(comma + 1);
        builder_.SetGeometry(Trim(c.substr(0, comma)), Trim(rest.substr(0, rest.find(','))));
      }
    }
    coordinates_.clear();
    // Only a Placemark with one Point is a POI; lines, areas and
    // collections are counted and left out.
    if (geometries_ <= 1 && (geometries_ == 0 || isPoint_) && builder_.Finish(NextRecord(), settings_)) {
      Queue(builder_.line());
    } else {
      notes_.CountSkipped();
    }
  }

  const FormatSettings settings_;
  RunNotes& notes_;
  MapRecordBuilder builder_;
  XmlPushParser parser_;
  int placemarkDepth_ = 0;
  int geometryDepth_ = 0;
  int geometries_ = 0;
  bool isPoint_ = false;
  int dataDepth_ = 0;
  std::optional<MapField> dataField_;
  bool dataEscaped_ = false;
  std::string coordinates_, key_;
};

// ---- Writing --------------------------------------------------------------

class KmlWriter final : public RecordWriter {
 public:
  explicit KmlWriter(OutputFile& out) : out_(out) {}

  void Begin(const FormatSettings&) override {
    out_.Buffer().append("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"").append(kKmlNamespace).append(
        "\">\n<Document>\n");
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const MapPosition position = MapPositionOf(record, settings.outputCoordForm);
    if (!position.valid) ThrowNoPosition(position, "KML");
    coordinates_.clear();
    bool exact = AppendGeometryDecimal(coordinates_, position.lon);
    coordinates_ += ',';
    exact = AppendGeometryDecimal(coordinates_, position.lat) && exact;
    fields_.Build(record, settings.outputCoordForm, exact);

    std::string& b = out_.Buffer();
    b += "<Placemark>";
    const std::string& name = record.text(TextField::Name);
    const std::string& remark = record.text(TextField::Remark);
    AppendXmlElement(b, "name", name);
    Address(b, record);
    AppendXmlElement(b, "description", remark);
    AppendXmlOwnFields(b, fields_, record, "<ExtendedData>", "</ExtendedData>",
                       [this](std::string& out, const MapFieldInfo& f, std::string_view text) { Data(out, f, text); });
    b.append("<Point><coordinates>").append(coordinates_).append("</coordinates></Point></Placemark>\n");
    out_.RecordDone();
  }

  void End(const FormatSettings&) override { out_.Buffer() += "</Document>\n</kml>\n"; }

 private:
  // "Domkloster 4, 50667 Köln", for the eyes of a reader; the exact fields
  // are in the data.
  void Address(std::string& b, const PoiRecord& r) {
    address_.clear();
    auto add = [&](TextField f, std::string_view gap) {
      const std::string& text = r.text(f);
      if (text.empty()) return;
      if (!address_.empty()) address_.append(gap);
      address_.append(text);
    };
    add(TextField::Street, "");
    add(TextField::HouseNumber, " ");
    add(TextField::PostCode, ", ");
    add(TextField::City, r.text(TextField::PostCode).empty() ? ", " : " ");
    AppendXmlElement(b, "address", address_);
  }

  // One field as <Data>; a text that XML cannot carry goes escaped.
  void Data(std::string& b, const MapFieldInfo& f, std::string_view text) {
    const bool escape = !f.number && HasXmlForbidden(text);
    b += "<Data name=\"";
    AppendXmlAttribute(b, escape ? f.escapedKey : f.key);
    b += "\"><value>";
    AppendXmlExact(b, text, escape, escaped_);
    b += "</value></Data>";
  }

  OutputFile& out_;
  MapFieldList fields_;
  std::string address_, escaped_, coordinates_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeKmlReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<KmlReader>(in, settings, notes);
}

std::unique_ptr<RecordWriter> MakeKmlWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<KmlWriter>(out);
}

}  // namespace poi
