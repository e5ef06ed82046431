// Writing OSM files with libosmium's own encoders (XML and PBF), the ones
// its Writer drives. Their output is taken from the encoders' queue into our
// OutputFile rather than through the Writer, which would open the file a
// second time by name: this way standard output, the write errors and a
// failed run's partial output behave as for every other format.

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/detail/output_format.hpp>
#include <osmium/io/file.hpp>
#include <osmium/io/header.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/xml_output.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/location.hpp>
#include <osmium/osm/types.hpp>
#include <osmium/thread/pool.hpp>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/osm/osm_format.h"
#include "formats/osm/osm_tags.h"
#include "formats/parse/markup_text.h"
#include "poi/ascii_case.h"
#include "poi/errors.h"

namespace poi {
namespace {

// Nodes are handed to the encoder in buffers of about this size.
constexpr std::size_t kBufferBytes = 1024 * 1024;

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Writes '?' for each control character that XML 1.0 cannot hold, in PBF
// too, so that both forms carry the same tags. Returns how many.
std::size_t ReplaceXmlForbidden(std::string& text) {
  std::size_t replaced = 0;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      c = '?';
      ++replaced;
    }
  }
  return replaced;
}

// Whether a key belongs to the record's own fields: the reader takes it for
// one of them, so a property under it would come back as that field, or
// stand beside the field's own tag as a second value.
bool IsFieldKey(std::string_view key) {
  bool escaped = false;
  return key == kOsmNameKey || key == kOsmDescriptionKey || MapFieldOfKey(key, escaped).has_value();
}

// The start of a key for a message, cut before at most `max` bytes of
// UTF-8 without splitting a character.
std::string_view KeyStart(std::string_view key, std::size_t max) {
  if (key.size() <= max) return key;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(key[end]) & 0xC0) == 0x80) --end;
  return key.substr(0, end);
}

class OsmWriter final : public RecordWriter {
 public:
  OsmWriter(OutputFile& out, RunNotes& notes)
      : out_(out),
        notes_(notes),
        // Our nodes carry version 1 and nothing else of the editing history.
        file_("", EndsWithFoldingAscii(out.path(), ".pbf") ? "pbf,add_metadata=version" : "osm,add_metadata=version"),
        encoder_(osmium::io::detail::OutputFormatFactory::instance().create_output(
            osmium::thread::Pool::default_instance(), file_, queue_)) {}

  void Begin(const FormatSettings&) override {
    osmium::io::Header header;
    header.set("generator", "poiconv");
    // Editors must not upload these nodes to the OSM database.
    header.set("xml_josm_upload", "false");
    encoder_->write_header(header);
    Drain();
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const MapPosition position = MapPositionOf(record, settings.outputCoordForm);
    if (!position.valid) ThrowNoPosition(position, "OSM");
    const osmium::Location location{position.lon, position.lat};
    fields_.Build(record, settings.outputCoordForm,
                  SameBits(location.lon(), position.lon) && SameBits(location.lat(), position.lat));

    // The tags first, so that a text too long for a tag fails before the
    // node is begun.
    tagCount_ = 0;
    const std::string& name = record.text(TextField::Name);
    const std::string& remark = record.text(TextField::Remark);
    AddStandard(kOsmNameKey, name, MapField::Name);
    // A remark that the reader makes from a tag ("amenity=fuel") comes back
    // from that tag: a description repeating it would be a tag the object
    // never had. Only where the reader would make exactly this remark again.
    // An empty remark where a tag would make one is an empty description,
    // which the reader takes as it is.
    OsmRemarkTag remarkTag;
    for (std::size_t i = 0; i < record.propertyCount(); ++i) {
      const Property p = record.property(i);
      if (!IsFieldKey(p.key)) remarkTag.Offer(p.key, p.value);
    }
    if (remark.empty()) {
      if (remarkTag.found()) NextTag(kOsmDescriptionKey);
    } else if (!remarkTag.Is(remark) || HasXmlForbidden(remark)) {
      AddStandard(kOsmDescriptionKey, remark, MapField::Remark);
    }
    for (std::size_t i = 0; i < record.propertyCount(); ++i) AddProperty(record.property(i));
    for (const MapFieldValue& v : fields_) Add(*v.info, v.text);

    {
      osmium::builder::NodeBuilder node{buffer_};
      node.set_id(++lastId_);
      node.set_version(1);
      node.set_location(location);
      osmium::builder::TagListBuilder tags{node};
      for (std::size_t i = 0; i < tagCount_; ++i) {
        tags.add_tag(tags_[i].key.data(), tags_[i].key.size(), tags_[i].value.data(), tags_[i].value.size());
      }
    }
    buffer_.commit();
    if (buffer_.committed() >= kBufferBytes) Encode();
  }

  void End(const FormatSettings&) override {
    if (ended_) return;
    ended_ = true;
    Encode();
    encoder_->write_end();
    Drain();
  }

 private:
  struct Tag {
    std::string key;
    std::string value;
  };

  // Name and remark under their standard keys. A control character that
  // XML cannot hold is '?' there, and the exact text goes along under our
  // key, escaped; the same in PBF, so that both forms carry the same tags.
  void AddStandard(std::string_view key, std::string_view text, MapField exact) {
    if (text.empty()) return;
    std::string& value = NextTag(key);
    value.append(text);
    ReplaceXmlForbidden(value);
    CheckLength(value, InfoOf(exact).text);
    if (HasXmlForbidden(text)) Add(InfoOf(exact), text);
  }

  // A property as a tag of the same key and value. Its id from an OSM
  // file is not written: the nodes are ours, numbered 1 to N, and an id of
  // another file under another key would be a tag that no object had. A
  // control character that XML cannot hold becomes '?' here for good
  // (counted): no key of ours keeps the exact text of a stranger's key.
  void AddProperty(const Property& p) {
    if (p.key == kOsmIdKey) return;
    if (IsFieldKey(p.key)) {
      notes_.Warn(Warning::DroppedProperties, [&] {
        return std::string("OSM: Eigenschaft '").append(p.key).append(
            "' nicht geschrieben: der Schlüssel gehört einem Feld des Datensatzes");
      });
      return;
    }
    Tag& tag = tags_[NextTagIndex()];
    tag.key.assign(p.key);
    tag.value.assign(p.value);
    notes_.CountReplaced(ReplaceXmlForbidden(tag.key) + ReplaceXmlForbidden(tag.value));
    if (tag.key.size() > osmium::max_osm_string_length) {
      throw PoiError(std::string("Schlüssel '").append(KeyStart(tag.key, kShownKeyBytes))
                         .append("…' ist als UTF-8 ").append(std::to_string(tag.key.size()))
                         .append(" Bytes lang; ein OSM-Tag fasst höchstens ")
                         .append(std::to_string(osmium::max_osm_string_length)));
    }
    if (tag.value.size() > osmium::max_osm_string_length) {
      throw PoiError(std::string("Eigenschaft '").append(tag.key).append("' ist als UTF-8 ")
                         .append(std::to_string(tag.value.size()))
                         .append(" Bytes lang; ein OSM-Tag fasst höchstens ")
                         .append(std::to_string(osmium::max_osm_string_length)));
    }
  }

  void Add(const MapFieldInfo& f, std::string_view text) {
    const bool escape = !f.number && HasXmlForbidden(text);
    std::string& value = NextTag(escape ? f.escapedKey : f.key);
    if (escape) {
      escaped_.clear();
      AppendEscapedControls(escaped_, text);
      value.append(escaped_);
    } else {
      value.append(text);
    }
    if (!f.number) CheckLength(value, f.text);
  }

  // A cleared tag with its key; the tags keep their capacity.
  std::string& NextTag(std::string_view key) {
    Tag& tag = tags_[NextTagIndex()];
    tag.key.assign(key);
    tag.value.clear();
    return tag.value;
  }
  std::size_t NextTagIndex() {
    if (tagCount_ == tags_.size()) tags_.emplace_back();
    return tagCount_++;
  }

  // libosmium holds at most 1024 bytes in a tag. The OSM database takes
  // only 255 characters; these files are not for it.
  static void CheckLength(const std::string& utf8, TextField field) {
    if (utf8.size() <= osmium::max_osm_string_length) return;
    throw PoiError(std::string("Text im Feld ").append(TextFieldName(field)).append(" ist als UTF-8 ")
                       .append(std::to_string(utf8.size()))
                       .append(" Bytes lang; ein OSM-Tag fasst höchstens ")
                       .append(std::to_string(osmium::max_osm_string_length)));
  }

  // Hands the nodes so far to the encoder and writes what it has encoded.
  void Encode() {
    if (buffer_.committed() > 0) {
      osmium::memory::Buffer full{kBufferBytes * 2, osmium::memory::Buffer::auto_grow::yes};
      std::swap(full, buffer_);
      encoder_->write_buffer(std::move(full));
    }
    Drain();
  }

  // Writes every block the encoder has queued, in order; its worker threads
  // may still be busy with one, so this waits.
  void Drain() {
    std::future<std::string> block;
    while (queue_.try_pop(block)) {
      out_.Buffer() += block.get();
      out_.RecordDone();
    }
  }

  // How much of a key too long for a tag its message shows.
  static constexpr std::size_t kShownKeyBytes = 40;

  OutputFile& out_;
  RunNotes& notes_;
  osmium::io::File file_;
  // Unbounded: it is emptied after every hand-over, in this thread.
  osmium::io::detail::future_string_queue_type queue_{0, "poiconv_osm_output"};
  std::unique_ptr<osmium::io::detail::OutputFormat> encoder_;
  osmium::memory::Buffer buffer_{kBufferBytes * 2, osmium::memory::Buffer::auto_grow::yes};
  MapFieldList fields_;
  std::vector<Tag> tags_;
  std::size_t tagCount_ = 0;
  std::string escaped_;
  osmium::object_id_type lastId_ = 0;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<RecordWriter> MakeOsmWriter(OutputFile& out, const FormatSettings&, RunNotes& notes) {
  // Compressed XML would need its own compressor; the name must not promise
  // what the file is not.
  const std::string& path = out.path();
  for (std::string_view ending : {".gz", ".bz2"}) {
    if (EndsWithFoldingAscii(path, ending)) {
      throw PoiError("OSM wird als .osm oder .osm.pbf geschrieben, nicht komprimiert");
    }
  }
  return std::make_unique<OsmWriter>(out, notes);
}

}  // namespace poi
