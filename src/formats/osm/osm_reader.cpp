// Reading OSM files with libosmium. Its reader is pulled for one buffer of
// objects at a time and decodes in worker threads; the records are taken
// from the current buffer one by one, so memory stays at a few buffers.
//
// With --osm-areas the file is read twice: first its multipolygon
// relations, so that the second pass knows which ways to keep for them;
// then nodes and ways, the node locations going into an index in a scratch
// file, from which every way gets its outline.

// GCC 12 warns falsely inside libosmium's area assembler, where it copies a
// relation's user name through a pointer the compiler cannot follow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/sparse_file_array.hpp>
#include <osmium/index/map/sparse_mem_array.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/osm/area.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/tags/tags_filter.hpp>

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "formats/fields/map_fields.h"
#include "formats/osm/osm_format.h"
#include "formats/osm/osm_tag_filter.h"
#include "formats/osm/osm_tags.h"
#include "formats/osm/osm_xml_reader.h"
#include "geo/area_point.h"
#include "io/io_error.h"
#include "io/scratch_file.h"
#include "poi/errors.h"

namespace poi {
namespace {

using LocationIndex = osmium::index::map::SparseFileArray<osmium::unsigned_object_id_type, osmium::Location>;
// Negative ids come from editors' files, which are small.
using NegativeLocationIndex = osmium::index::map::SparseMemArray<osmium::unsigned_object_id_type, osmium::Location>;
using LocationsForWays = osmium::handler::NodeLocationsForWays<LocationIndex, NegativeLocationIndex>;
using AreaManager = osmium::area::MultipolygonManager<osmium::area::Assembler>;

// "n123": an object as OSM tools name it.
std::string ObjectName(osmium::item_type type, osmium::object_id_type id) {
  return OsmObjectName(osmium::item_type_to_char(type), id);
}

// The file's variant from its first bytes: libosmium would go by the name,
// which --from osm leaves open.
const char* FormatOfContent(std::string_view head) {
  if (head.empty()) return "";
  if (head.starts_with("\x1F\x8B")) return "osm.gz";
  if (head.starts_with("BZh")) return "osm.bz2";
  if (head.starts_with("\xEF\xBB\xBF")) head.remove_prefix(3);
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && head[first] == '<') return "osm";
  return "pbf";
}

osmium::TagsFilter OsmiumFilterOf(const OsmTagFilter& filter) {
  osmium::TagsFilter result{false};
  for (const OsmTagFilter::Term& t : filter.terms()) {
    if (t.values.empty()) {
      result.add_rule(true, osmium::TagMatcher{osmium::StringMatcher::equal{t.key}});
    } else {
      result.add_rule(true, osmium::TagMatcher{osmium::StringMatcher::equal{t.key},
                                               osmium::StringMatcher::list{t.values}});
    }
  }
  return result;
}

class OsmReader final : public RecordReader {
 public:
  OsmReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : in_(in), notes_(notes), filter_(OsmTagFilter::ForSetting(settings.osmTags)), areas_(settings.areas),
        builder_(notes) {
    builder_.SetFieldsByName(false);
  }

  void Begin() override {
    try {
      Open();
    } catch (...) {
      ThrowTranslated();
    }
  }

  bool Read(PoiRecord& record, const FormatSettings& settings) override {
    if (!pending_ && !failure_) Advance();
    if (!pending_) {
      if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
      return false;
    }
    const osmium::OSMObject& object = *std::exchange(pending_, nullptr);
    try {
      Fill(object, record, settings);
    } catch (const PoiError& e) {
      throw PoiError(std::string(e.what()) + " (OSM-Objekt " + ObjectName(reachedType_, reachedId_) + ")");
    }
    return true;
  }

  bool AtEnd() override {
    if (!pending_ && !failure_) Advance();
    return !pending_ && !failure_;
  }

  std::uint64_t LineNumber() const override { return line_; }

  void End() override {
    try {
      if (reader_) reader_->close();
    } catch (...) {
      ThrowTranslated();
    }
  }

 private:
  void Open() {
    if (in_.AtEnd()) {
      finished_ = true;  // an empty file holds no POI
      return;
    }
    // libosmium reads "-" as standard input.
    const std::string path = in_.path() == "-" ? "./-" : in_.path();
    // Our input file has unpacked what it looked at; libosmium, reading by
    // name, unpacks the file itself.
    std::string variant = FormatOfContent(in_.Available());
    switch (in_.packing()) {
      case Packing::None: break;
      case Packing::Gzip: variant += ".gz"; break;
      case Packing::Bzip2: variant += ".bz2"; break;
      default:
        throw PoiError("OSM-Dateien mit --areas oder als PBF werden ungepackt, mit gzip oder mit bzip2 gelesen");
    }
    file_ = osmium::io::File(path, variant);
    if (areas_) {
      manager_.emplace(osmium::area::Assembler::config_type{}, OsmiumFilterOf(filter_));
      // A failure in the first pass waits: the second pass reaches it too,
      // after the POIs before it.
      try {
        osmium::io::Reader relations{file_, osmium::osm_entity_bits::relation, osmium::io::read_meta::no};
        while (osmium::memory::Buffer buffer = relations.read()) {
          for (const osmium::Relation& relation : buffer.select<osmium::Relation>()) manager_->relation(relation);
        }
        relations.close();
      } catch (...) {
        firstPassFailure_ = std::current_exception();
      }
      manager_->prepare_for_lookup();
      scratch_.emplace();
      index_.emplace(scratch_->fd());
      locations_.emplace(*index_, negativeIndex_);
      locations_->ignore_errors();
      reader_.emplace(file_, osmium::osm_entity_bits::node | osmium::osm_entity_bits::way,
                      osmium::io::read_meta::no);
    } else {
      reader_.emplace(file_, osmium::osm_entity_bits::node, osmium::io::read_meta::no);
    }
  }

  // Finds the next POI; a failure waits in failure_ until the records
  // before it are read.
  void Advance() {
    try {
      pending_ = Next();
    } catch (...) {
      try {
        ThrowTranslated();
      } catch (...) {
        failure_ = std::current_exception();
      }
      finished_ = true;
    }
  }

  const osmium::OSMObject* Next() {
    for (;;) {
      if (area_ != areaEnd_) {
        const osmium::Area& area = *area_++;
        reachedType_ = area.from_way() ? osmium::item_type::way : osmium::item_type::relation;
        reachedId_ = area.orig_id();
        if (filter_.MatchesAny(area.tags())) return &area;
        continue;
      }
      if (object_ != objectEnd_) {
        osmium::OSMObject& object = *object_++;
        reachedType_ = object.type();
        reachedId_ = object.id();
        if (object.type() == osmium::item_type::node) {
          const auto& node = static_cast<const osmium::Node&>(object);
          if (locations_) locations_->node(node);
          if (node.tags().empty() || !filter_.MatchesAny(node.tags())) continue;
          if (node.location().valid()) return &node;
          notes_.CountSkipped();
        } else if (object.type() == osmium::item_type::way) {
          auto& way = static_cast<osmium::Way&>(object);
          locations_->way(way);
          manager_->handler().way(way);
          TakeAreas();
        }
        continue;
      }
      if (finished_) return nullptr;
      buffer_ = reader_->read();
      if (!buffer_) {
        finished_ = true;
        reader_->close();
        if (firstPassFailure_) std::rethrow_exception(firstPassFailure_);
        if (manager_) TakeAreas();
        continue;
      }
      auto objects = buffer_.select<osmium::OSMObject>();
      object_ = objects.begin();
      objectEnd_ = objects.end();
    }
  }

  // The areas that the last way completed.
  void TakeAreas() {
    if (manager_->buffer().committed() == 0) return;
    areaBuffer_ = manager_->read();
    auto areas = areaBuffer_.select<osmium::Area>();
    area_ = areas.begin();
    areaEnd_ = areas.end();
  }

  void Fill(const osmium::OSMObject& object, PoiRecord& record, const FormatSettings& settings) {
    builder_.Start(0);
    AddOsmId(builder_, osmium::item_type_to_char(reachedType_), reachedId_);
    TakeOsmTags(object.tags(), builder_);
    if (object.type() == osmium::item_type::node) {
      const osmium::Location location = static_cast<const osmium::Node&>(object).location();
      builder_.SetGeometry(location.lon(), location.lat());
    } else {
      const PlanePoint p = PointOf(static_cast<const osmium::Area&>(object));
      builder_.SetGeometry(p.x, p.y);
    }
    builder_.Finish(record, settings);
  }

  PlanePoint PointOf(const osmium::Area& area) {
    outline_.Clear();
    for (const osmium::OuterRing& outer : area.outer_rings()) {
      outline_.StartRing(true);
      for (const osmium::NodeRef& n : outer) outline_.Add(n.location().lon(), n.location().lat());
      for (const osmium::InnerRing& inner : area.inner_rings(outer)) {
        outline_.StartRing(false);
        for (const osmium::NodeRef& n : inner) outline_.Add(n.location().lon(), n.location().lat());
      }
    }
    return outline_.PointInside();
  }

  // Where the reading stopped, for a message: " nach w12" or " am Anfang".
  std::string Reached() const {
    if (reachedId_ == 0 && reachedType_ == osmium::item_type::undefined) return " am Dateianfang";
    return " nach " + ObjectName(reachedType_, reachedId_);
  }

  // The exception being handled as the German error.
  [[noreturn]] void ThrowTranslated() {
    try {
      throw;
    } catch (const PoiError&) {
      throw;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const osmium::xml_error& e) {
      line_ = e.line;
      throw PoiError("Fehlerhaftes OSM-XML" + Reached() + " (" + AsciiForMessage(e.what()) + ")");
    } catch (const osmium::pbf_error& e) {
      throw PoiError("Fehlerhafte OSM-PBF-Datei" + Reached() + " (" + AsciiForMessage(e.what()) + ")");
    } catch (const osmium::format_version_error& e) {
      throw PoiError("OSM-Datei in einer nicht unterst\xC3\xBCtzten Version" + Reached() + " (" + AsciiForMessage(e.what()) +
                     ")");
    } catch (const std::system_error& e) {
      if (e.code().category() == std::system_category() || e.code().category() == std::generic_category()) {
        ThrowIoError(e.code().value(), in_.path());
      }
      throw PoiError("Fehler beim Lesen der OSM-Datei" + Reached() + " (" + AsciiForMessage(e.what()) + ")");
    } catch (const std::exception& e) {
      throw PoiError("Fehler beim Lesen der OSM-Datei" + Reached() + " (" + AsciiForMessage(e.what()) + ")");
    }
  }

  InputFile& in_;
  RunNotes& notes_;
  const OsmTagFilter filter_;
  const bool areas_;
  MapRecordBuilder builder_;
  osmium::io::File file_{""};

  std::optional<osmium::io::Reader> reader_;
  osmium::memory::Buffer buffer_;
  osmium::memory::Buffer::t_iterator<osmium::OSMObject> object_, objectEnd_;

  // Only with --osm-areas.
  std::optional<AreaManager> manager_;
  std::optional<ScratchFile> scratch_;
  std::optional<LocationIndex> index_;
  NegativeLocationIndex negativeIndex_;
  std::optional<LocationsForWays> locations_;
  osmium::memory::Buffer areaBuffer_;
  osmium::memory::Buffer::t_iterator<osmium::Area> area_, areaEnd_;
  AreaOutline outline_;
  std::exception_ptr firstPassFailure_;

  const osmium::OSMObject* pending_ = nullptr;
  std::exception_ptr failure_;
  bool finished_ = false;
  osmium::item_type reachedType_ = osmium::item_type::undefined;
  osmium::object_id_type reachedId_ = 0;
  std::uint64_t line_ = 0;
};

}  // namespace

std::unique_ptr<RecordReader> MakeOsmReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  const std::string_view variant = FormatOfContent(in.AtEnd() ? std::string_view() : in.Available());
  if (variant == "osm" && !settings.areas) return MakeOsmXmlNodeReader(in, settings, notes);
  // libosmium reads files by name; what it would read from standard input
  // is already in our buffer.
  if (in.path().empty() && !variant.empty()) {
    throw PoiError(variant == "osm" ? "--osm-areas braucht die OSM-Daten als Datei, nicht von der Standardeingabe"
                                    : "Von der Standardeingabe wird nur OSM-XML gelesen; PBF und komprimierte "
                                      "Dateien bitte als Datei angeben");
  }
  return std::make_unique<OsmReader>(in, settings, notes);
}

}  // namespace poi
