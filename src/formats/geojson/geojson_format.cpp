#include "formats/geojson/geojson_format.h"

#include <yajl/yajl_parse.h>

#include <cstring>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/parse/byte_scan.h"
#include "formats/parse/exact_number.h"
#include "formats/parse/fed_reader.h"
#include "formats/parse/markup_text.h"
#include "poi/errors.h"

namespace poi {
namespace {

// RFC 8142 puts this byte before every text of a sequence.
constexpr char kRecordSeparator = '\x1E';

// yajl scans a string that spans blocks again from its start with every
// block, which makes a huge string take quadratic time. No field of a POI
// comes near this length.
constexpr std::size_t kMaxStringBytes = 16 * 1024 * 1024;

// Follows the strings of a JSON text across blocks, to measure them.
class StringLengths {
 public:
  // Where in the block a string grows beyond kMaxStringBytes, or npos.
  // Quotes and backslashes are looked for sixteen bytes at a time.
  std::size_t Scan(std::string_view block) {
    static constexpr unsigned char kStringEnds[] = {'"', '\\'};
    const char* const start = block.data();
    const char* const end = start + block.size();
    for (const char* p = start; p < end;) {
      if (!inString_) {
        p = FindByte(p, end, '"');
        if (p == end) break;
        inString_ = true, length_ = 0, ++p;
        continue;
      }
      if (escape_) {
        escape_ = false;
        if (++length_ > kMaxStringBytes) return static_cast<std::size_t>(p - start);
        ++p;
        continue;
      }
      const char* stop = FindAny(p, end, kStringEnds);
      const auto run = static_cast<std::size_t>(stop - p);
      if (length_ + run > kMaxStringBytes) return static_cast<std::size_t>(p - start) + (kMaxStringBytes - length_);
      length_ += run;
      p = stop;
      if (p == end) break;
      if (*p == '"') {
        inString_ = false;
      } else {
        escape_ = true;
        if (++length_ > kMaxStringBytes) return static_cast<std::size_t>(p - start);
      }
      ++p;
    }
    return std::string_view::npos;
  }

 private:
  bool inString_ = false;
  bool escape_ = false;
  std::size_t length_ = 0;
};

// ---- Reading --------------------------------------------------------------

// What the object or array being read stands for.
enum class Role : std::uint8_t {
  Other,        // skipped, with everything inside
  Root,         // a top-level object: a FeatureCollection or a Feature
  Features,     // the "features" array
  Feature,
  Geometry,
  Coordinates,  // the coordinates of a geometry
  Properties,
};

class GeoJsonReader final : public FedReader {
 public:
  GeoJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes, bool sequence)
      : FedReader(in), settings_(settings), notes_(notes), builder_(notes), sequence_(sequence) {
    handle_ = yajl_alloc(&kCallbacks, nullptr, this);
    if (handle_ == nullptr) throw std::bad_alloc();
    // Several texts one after another: a sequence, or newline-delimited.
    yajl_config(handle_, yajl_allow_multiple_values, 1);
  }
  ~GeoJsonReader() override { yajl_free(handle_); }

 private:
  void Feed(std::string_view block) override {
    // A sequence's separators are no JSON: they become line ends.
    if (std::size_t at = block.find(kRecordSeparator); at != std::string_view::npos) {
      scratch_.assign(block);
      for (; at != std::string::npos; at = scratch_.find(kRecordSeparator, at + 1)) scratch_[at] = '\n';
      block = scratch_;
    }
    block_ = block;
    counted_ = 0;
    // The records before an overlong string still reach the output.
    const std::size_t tooLong = strings_.Scan(block);
    block = block.substr(0, tooLong);
    Check(yajl_parse(handle_, reinterpret_cast<const unsigned char*>(block.data()), block.size()));
    if (tooLong != std::string_view::npos) throw PoiError("Eine JSON-Zeichenkette ist l\xC3\xA4nger als 16 MiB");
  }

  void Finish() override {
    block_ = {};
    counted_ = 0;
    // An empty sequence is a sequence; an empty file is no GeoJSON.
    if (!started_ && sequence_) return;
    if (!started_) throw PoiError("Die Datei enth\xC3\xA4lt kein JSON");
    Check(yajl_complete_parse(handle_));
  }

  std::uint64_t ParserLine() const override { return line_ + 1; }

  // Counts the lines of the block up to an offset, once for every byte.
  void LinesUpTo(std::size_t offset) {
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

  std::uint64_t CurrentLine() {
    if (!block_.empty()) LinesUpTo(yajl_get_bytes_consumed(handle_));
    return line_ + 1;
  }

  void Check(yajl_status status) {
    if (!block_.empty()) LinesUpTo(yajl_get_bytes_consumed(handle_));
    if (failure_) std::rethrow_exception(failure_);
    if (status == yajl_status_ok) return;
    unsigned char* text = yajl_get_error(handle_, 0, nullptr, 0);
    std::string_view english(reinterpret_cast<const char*>(text));
    while (!english.empty() && (english.back() == '\n' || english.back() == ' ')) english.remove_suffix(1);
    std::string message = english.ends_with("premature EOF") ? std::string("Das JSON endet vorzeitig")
                                                             : "Fehlerhaftes JSON (" + std::string(english) + ")";
    yajl_free_error(handle_, text);
    throw PoiError(message);
  }

  // ---- The parser's callbacks; a failure is kept and the parse cancelled.
  template <typename F>
  static int Guard(void* self, F&& f) {
    auto* r = static_cast<GeoJsonReader*>(self);
    try {
      f(*r);
      return 1;
    } catch (...) {
      r->failure_ = std::current_exception();
      return 0;
    }
  }

  Role Top() const { return stack_.empty() ? Role::Other : stack_.back(); }

  // A value where a key of the enclosing object, or an array, put it.
  void Value(std::string_view text, bool isString) {
    const Role top = Top();
    if (top == Role::Coordinates && coordinateCount_ < 2 && stack_.size() == coordinatesDepth_) {
      (coordinateCount_++ == 0 ? lon_ : lat_).assign(text);
      return;
    }
    if (top == Role::Root && key_ == "type" && isString) {
      rootType_.assign(text);
    } else if (top == Role::Geometry && key_ == "type" && isString) {
      isPoint_ = text == "Point";
    } else if (top == Role::Properties) {
      Property(text);
    }
  }

  void Property(std::string_view text) {
    std::string* slot = nullptr;
    if (key_ == "name") {
      slot = &builder_.Name();
    } else if (key_ == "description") {
      slot = &builder_.Remark();
    } else {
      bool escaped = false;
      if (auto field = MapFieldOfKey(key_, escaped)) slot = &builder_.Field(*field, escaped);
    }
    if (slot != nullptr) slot->assign(text);
  }

  void StartFeature() {
    builder_.Start(CurrentLine());
    lon_.clear();
    lat_.clear();
    coordinateCount_ = 0;
    geometries_ = 0;
    isPoint_ = false;
  }

  void EndFeature() {
    if (geometries_ == 1 && isPoint_ && coordinateCount_ >= 2) builder_.SetGeometry(lon_, lat_);
    // A Feature whose geometry is a line, an area or a collection is no
    // POI; one without a geometry only when our fields hold a position.
    if ((geometries_ == 0 || isPoint_) && builder_.Finish(NextRecord(), settings_)) {
      Queue(builder_.line());
    } else {
      notes_.CountSkipped();
    }
  }

  void StartContainer(bool isObject) {
    started_ = true;
    const Role top = Top();
    Role role = Role::Other;
    if (stack_.empty()) {
      if (isObject) {
        role = Role::Root;
        rootType_.clear();
        StartFeature();
      }
    } else if (top == Role::Root && key_ == "features" && !isObject) {
      role = Role::Features;
    } else if (top == Role::Features && isObject) {
      role = Role::Feature;
      StartFeature();
    } else if ((top == Role::Feature || top == Role::Root) && key_ == "geometry" && isObject) {
      role = Role::Geometry;
      ++geometries_;
    } else if ((top == Role::Feature || top == Role::Root) && key_ == "properties" && isObject) {
      role = Role::Properties;
    } else if (top == Role::Geometry && key_ == "coordinates" && !isObject) {
      role = Role::Coordinates;
      coordinatesDepth_ = stack_.size() + 1;
    } else if (top == Role::Coordinates) {
      role = Role::Coordinates;  // a nested array: not a Point's
    }
    stack_.push_back(role);
    key_.clear();
  }

  void EndContainer() {
    const Role role = Top();
    stack_.pop_back();
    if (role == Role::Feature) EndFeature();
    // A top-level object that is no FeatureCollection is a Feature.
    if (role == Role::Root && rootType_ != "FeatureCollection") EndFeature();
    key_.clear();
  }

  static int OnNull(void* self) { return Guard(self, [](GeoJsonReader& r) { r.started_ = true, r.key_.clear(); }); }
  static int OnBoolean(void* self, int value) {
    return Guard(self, [value](GeoJsonReader& r) { r.started_ = true, r.Value(value ? "true" : "false", false); });
  }
  static int OnNumber(void* self, const char* text, size_t length) {
    return Guard(self, [=](GeoJsonReader& r) { r.started_ = true, r.Value({text, length}, false); });
  }
  static int OnString(void* self, const unsigned char* text, size_t length) {
    return Guard(self, [=](GeoJsonReader& r) {
      r.started_ = true;
      r.Value({reinterpret_cast<const char*>(text), length}, true);
    });
  }
  static int OnStartMap(void* self) { return Guard(self, [](GeoJsonReader& r) { r.StartContainer(true); }); }
  static int OnKey(void* self, const unsigned char* text, size_t length) {
    return Guard(self, [=](GeoJsonReader& r) { r.key_.assign(reinterpret_cast<const char*>(text), length); });
  }
  static int OnEndMap(void* self) { return Guard(self, [](GeoJsonReader& r) { r.EndContainer(); }); }
  static int OnStartArray(void* self) { return Guard(self, [](GeoJsonReader& r) { r.StartContainer(false); }); }
  static int OnEndArray(void* self) { return Guard(self, [](GeoJsonReader& r) { r.EndContainer(); }); }

  static constexpr yajl_callbacks kCallbacks = {OnNull,   OnBoolean, nullptr,  nullptr,      OnNumber,  OnString,
                                                OnStartMap, OnKey,   OnEndMap, OnStartArray, OnEndArray};

  const FormatSettings settings_;
  RunNotes& notes_;
  MapRecordBuilder builder_;
  const bool sequence_;
  // Whether any JSON value has begun.
  bool started_ = false;
  yajl_handle handle_ = nullptr;
  std::exception_ptr failure_;
  StringLengths strings_;
  std::vector<Role> stack_;
  std::string key_, rootType_, lon_, lat_, scratch_;
  std::size_t coordinatesDepth_ = 0;
  int coordinateCount_ = 0;
  int geometries_ = 0;
  bool isPoint_ = false;
  std::string_view block_;
  std::size_t counted_ = 0;
  std::uint64_t line_ = 0;
};

// ---- Writing --------------------------------------------------------------

class GeoJsonWriter final : public RecordWriter {
 public:
  GeoJsonWriter(OutputFile& out, bool sequence) : out_(out), sequence_(sequence) {}

  void Begin(const FormatSettings&) override {
    if (!sequence_) out_.Buffer() += "{\"type\":\"FeatureCollection\",\"features\":[";
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const MapPosition position = MapPositionOf(record, settings.outputCoordForm);
    fields_.Build(record, settings.outputCoordForm, position.valid);
    std::string& b = out_.Buffer();
    if (sequence_) {
      b += kRecordSeparator;
    } else {
      b += first_ ? "\n" : ",\n";
      first_ = false;
    }
    b += "{\"type\":\"Feature\",\"geometry\":";
    if (position.valid) {
      b += "{\"type\":\"Point\",\"coordinates\":[";
      AppendExactNumber(b, position.lon);
      b += ',';
      AppendExactNumber(b, position.lat);
      b += "]}";
    } else {
      // Our fields keep the exact values.
      b += "null";
    }
    b += ",\"properties\":{";
    bool any = false;
    auto property = [&](std::string_view key, std::string_view text) {
      if (any) b += ',';
      any = true;
      b += '"';
      b += key;
      b += "\":";
      AppendJsonString(b, text);
    };
    if (!record.text(TextField::Name).empty()) property("name", record.text(TextField::Name));
    if (!record.text(TextField::Remark).empty()) property("description", record.text(TextField::Remark));
    for (const MapFieldValue& v : fields_) property(v.info->key, v.text);
    b += "}}";
    if (sequence_) b += '\n';
    out_.RecordDone();
  }

  void End(const FormatSettings&) override {
    if (!sequence_) out_.Buffer() += "\n]}\n";
  }

 private:
  OutputFile& out_;
  const bool sequence_;
  bool first_ = true;
  MapFieldList fields_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeGeoJsonReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<GeoJsonReader>(in, settings, notes, false);
}

std::unique_ptr<RecordWriter> MakeGeoJsonWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<GeoJsonWriter>(out, false);
}

std::unique_ptr<RecordReader> MakeGeoJsonSeqReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<GeoJsonReader>(in, settings, notes, true);
}

std::unique_ptr<RecordWriter> MakeGeoJsonSeqWriter(OutputFile& out, const FormatSettings&, RunNotes&) {
  return std::make_unique<GeoJsonWriter>(out, true);
}

}  // namespace poi
