// Reading OSM files with libosmium. Its reader is pulled for one buffer of
// objects at a time and decodes in worker threads; the records are taken
// from the current buffer one by one, so memory stays at a few buffers.
// libosmium reads from a pipe that a thread fills from our input file, so
// that our layer opens the file (any name, standard input) and unpacks it.
//
// Without --osm-areas the ways and relations are read for a count only:
// those that would have been areas, and are named, are reported at the end.
//
// With --osm-areas the input is read twice: first its nodes, whose POIs go
// out and whose locations go into an index in a scratch file, and its
// multipolygon relations, so that the second pass knows which ways to keep
// for them; then its ways, each of which gets its outline from the index.
// The order of the file does not matter, so a file with the ways before
// their nodes (as Overpass writes them) gives what the sorted file gives.
// Standard input, which cannot be read twice, is kept in a scratch file for
// the second pass.

// GCC 12 warns falsely inside libosmium's area assembler, where it copies a
// relation's user name through a pointer the compiler cannot follow.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif

#include <osmium/area/assembler.hpp>
#include <osmium/area/multipolygon_manager.hpp>
#include <osmium/area/problem_reporter.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/sparse_file_array.hpp>
#include <osmium/index/map/sparse_mem_array.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/osm/area.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/relation.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/tags/tags_filter.hpp>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "formats/fields/map_fields.h"
#include "formats/osm/osm_area_rule.h"
#include "formats/osm/osm_format.h"
#include "formats/osm/osm_json_reader.h"
#include "formats/osm/osm_tag_filter.h"
#include "formats/osm/osm_tags.h"
#include "formats/osm/osm_xml_reader.h"
#include "geo/area_point.h"
#include "io/io_error.h"
#include "io/pipe_feed.h"
#include "io/scratch_file.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"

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

// The file's format from its first bytes, unpacked by our layer: libosmium
// would go by the name, which --from osm leaves open. A PBF file starts
// with the length of its first block's header, which is below 64 KiB: a
// zero byte, which no text has. "" for neither.
const char* FormatOfContent(std::string_view head) {
  if (head.starts_with(kUtf8ByteOrderMark)) head.remove_prefix(kUtf8ByteOrderMark.size());
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && head[first] == '<') return "osm";
  if (first != std::string_view::npos && head[first] == '{') return "json";
  if (!head.empty() && head[0] == '\0') return "pbf";
  return "";
}

constexpr const char* kNoOsmFile = "Keine OSM-Datei: weder OSM-XML noch OSM-PBF";

// "Relation 123 (Park): Fläche nicht zu bilden, übersprungen"
std::string AreaFailure(osmium::item_type type, osmium::object_id_type id, const osmium::TagList& tags) {
  std::string text = type == osmium::item_type::way ? "Weg " : "Relation ";
  text.append(std::to_string(id));
  if (const char* name = tags.get_value_by_key(kOsmNameKey)) {
    const std::string_view n = name;
    text.append(" (").append(IsValidUtf8(n) ? std::string(n) : AsciiForMessage(n)).append(")");
  }
  return text.append(": Fläche nicht zu bilden, übersprungen");
}

// Notes the objects whose area misses the position of a node: libosmium
// closes the ring over the gap, which is not the area.
class MissingNodes final : public osmium::area::ProblemReporter {
 public:
  void report_invalid_location(osmium::object_id_type, osmium::object_id_type) override {
    if (!Has(m_object_type, m_object_id)) objects_.emplace_back(m_object_type, m_object_id);
  }
  bool Has(osmium::item_type type, osmium::object_id_type id) const {
    for (const auto& [t, i] : objects_) {
      if (t == type && i == id) return true;
    }
    return false;
  }
  // Before the next object's areas.
  void Clear() { objects_.clear(); }

 private:
  std::vector<std::pair<osmium::item_type, osmium::object_id_type>> objects_;
};

// libosmium's XML parser does not expect a byte order mark.
void SkipByteOrderMark(InputFile& in) {
  if (in.Peek(kUtf8ByteOrderMark.size()).starts_with(kUtf8ByteOrderMark)) in.Consume(kUtf8ByteOrderMark.size());
}

// The rest of an input file.
class InputSource final : public ByteSource {
 public:
  explicit InputSource(InputFile& in) : in_(in) {}
  std::size_t Read(char* buffer, std::size_t n) override { return in_.Read(buffer, n); }

 private:
  InputFile& in_;
};

// Standard input for two passes: the first keeps what it reads in a scratch
// file, from which the second reads.
class KeptSource final : public ByteSource {
 public:
  KeptSource(ByteSource& first, ScratchFile& kept) : first_(first), kept_(kept) {}
  std::size_t Read(char* buffer, std::size_t n) override {
    std::size_t got;
    if (replaying_) {
      got = kept_.ReadAt(offset_, buffer, n);
    } else {
      got = first_.Read(buffer, n);
      kept_.WriteAt(offset_, buffer, got);
    }
    offset_ += got;
    return got;
  }
  // From now on the kept bytes, from their start.
  void Replay() {
    replaying_ = true;
    offset_ = 0;
  }

 private:
  ByteSource& first_;
  ScratchFile& kept_;
  std::uint64_t offset_ = 0;
  bool replaying_ = false;
};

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

  // The threads end before the input they read from.
  ~OsmReader() override { StopPass(); }

  void Begin() override {
    try {
      Open();
    } catch (...) {
      StopPass();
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

  // An early end stops the reading where it is; what the rest of the input
  // holds does not matter then.
  void End() override { StopPass(); }

 private:
  void Open() {
    if (in_.AtEnd()) {
      finished_ = true;  // an empty file holds no POI
      return;
    }
    format_ = FormatOfContent(in_.Available());
    if (*format_ == '\0') throw PoiError(kNoOsmFile);
    if (format_ == std::string_view("osm")) SkipByteOrderMark(in_);
    inSource_.emplace(in_);
    if (!areas_) {
      StartPass(*inSource_, osmium::osm_entity_bits::nwr);
      return;
    }
    // An area that misses nodes is assembled all the same, to be named
    // with its tags when it is skipped.
    osmium::area::Assembler::config_type config;
    config.problem_reporter = &missingNodes_;
    config.ignore_invalid_locations = true;
    manager_.emplace(config, OsmiumFilterOf(filter_));
    scratch_.emplace();
    index_.emplace(scratch_->fd());
    locations_.emplace(*index_, negativeIndex_);
    locations_->ignore_errors();
    ByteSource* first = &*inSource_;
    if (in_.path().empty()) {
      kept_.emplace();
      keptSource_.emplace(*inSource_, *kept_);
      first = &*keptSource_;
    }
    pass_ = 1;
    StartPass(*first, osmium::osm_entity_bits::node | osmium::osm_entity_bits::relation);
  }

  // libosmium reading `source` through a pipe, for the given objects.
  void StartPass(ByteSource& source, osmium::osm_entity_bits::type objects) {
    feed_.emplace();
    reader_.emplace(osmium::io::File(feed_->name(), format_), objects, osmium::io::read_meta::no);
    feed_->Start(source);
  }

  // Ends libosmium's reading and the copying into its pipe, in this order:
  // the copying cannot end while libosmium holds the pipe without reading.
  // Returns what the copying failed on.
  std::exception_ptr StopPass() noexcept {
    if (!feed_) return nullptr;
    feed_->Stop();
    reader_.reset();
    const std::exception_ptr failure = feed_->Join();
    feed_.reset();
    return failure;
  }

  // The second pass over the input: its ways.
  void StartWays() {
    manager_->prepare_for_lookup();
    ByteSource* source;
    if (keptSource_) {
      keptSource_->Replay();
      source = &*keptSource_;
    } else {
      second_.emplace();
      second_->Open(in_.path());
      if (format_ == std::string_view("osm")) SkipByteOrderMark(*second_);
      inSource_.emplace(*second_);
      source = &*inSource_;
    }
    pass_ = 2;
    StartPass(*source, osmium::osm_entity_bits::way);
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
      StopPass();
    }
  }

  const osmium::OSMObject* Next() {
    for (;;) {
      if (area_ != areaEnd_) {
        const osmium::Area& area = *area_++;
        reachedType_ = area.from_way() ? osmium::item_type::way : osmium::item_type::relation;
        reachedId_ = area.orig_id();
        if (!filter_.MatchesAny(area.tags())) continue;
        // libosmium hands on an area that it could not assemble (its ring
        // open, crossing itself) without rings.
        std::optional<PlanePoint> point;
        if (!missingNodes_.Has(reachedType_, reachedId_)) point = PointOf(area);
        if (point) {
          areaPoint_ = *point;
          return &area;
        }
        notes_.Skip([&] { return AreaFailure(reachedType_, reachedId_, area.tags()); });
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
        } else if (object.type() == osmium::item_type::relation) {
          const auto& relation = static_cast<const osmium::Relation&>(object);
          CountRelation(relation);
          if (manager_) manager_->relation(relation);
        } else if (object.type() == osmium::item_type::way) {
          auto& way = static_cast<osmium::Way&>(object);
          if (locations_) locations_->way(way);
          CountWay(way);
          if (!manager_) continue;
          missingNodes_.Clear();
          manager_->handler().way(way);
          TakeAreas();
        }
        continue;
      }
      if (finished_) return nullptr;
      buffer_ = ReadBuffer();
      if (!buffer_) {
        EndOfPass();
        continue;
      }
      auto objects = buffer_.select<osmium::OSMObject>();
      object_ = objects.begin();
      objectEnd_ = objects.end();
    }
  }

  // The next buffer, or an invalid one at the end of the pass. A failure in
  // the first pass of --osm-areas waits until the second pass has given the
  // areas before it.
  osmium::memory::Buffer ReadBuffer() {
    try {
      osmium::memory::Buffer buffer = reader_->read();
      if (!buffer) reader_->close();
      return buffer;
    } catch (...) {
      std::exception_ptr failure = std::current_exception();
      // The copying's failure is the cause of libosmium's.
      if (std::exception_ptr fed = StopPass()) failure = fed;
      if (pass_ != 1) std::rethrow_exception(failure);
      try {
        std::rethrow_exception(failure);
      } catch (...) {
        try {
          ThrowTranslated();
        } catch (...) {
          firstPassFailure_ = std::current_exception();
        }
      }
      return osmium::memory::Buffer();
    }
  }

  void EndOfPass() {
    if (const std::exception_ptr fed = StopPass()) {
      if (pass_ != 1) std::rethrow_exception(fed);
      firstPassFailure_ = fed;
    }
    if (pass_ == 1) {
      StartWays();
      return;
    }
    finished_ = true;
    if (manager_) {
      TakeAreas();
      // Their members are missing, as in an extract cut at its box.
      if (!firstPassFailure_) {
        manager_->for_each_incomplete_relation([this](const osmium::relations::RelationHandle& relation) {
          notes_.Skip([&] { return AreaFailure(osmium::item_type::relation, relation->id(), relation->tags()); });
        });
      }
    }
    // Its message names the place where the first pass stopped.
    if (firstPassFailure_) std::rethrow_exception(firstPassFailure_);
  }

  // A relation that the filter takes and that is no area is counted as
  // skipped; without --areas one that would be is counted for the warning
  // that names the option.
  void CountRelation(const osmium::Relation& relation) {
    if (!filter_.MatchesAny(relation.tags())) return;
    const auto& members = relation.members();
    const bool hasWay = std::any_of(members.begin(), members.end(), [](const osmium::RelationMember& m) {
      return m.type() == osmium::item_type::way;
    });
    if (!OsmRelationMayBeArea(relation.tags(), hasWay)) {
      notes_.CountSkipped();
    } else if (!areas_) {
      notes_.CountUntaken(kUntakenRelation);
    }
  }

  // The same for a way. Under --areas libosmium leaves out a closed way
  // whose ends have no position (outside an extract's box): it is named.
  void CountWay(const osmium::Way& way) {
    if (!filter_.MatchesAny(way.tags())) return;
    const osmium::WayNodeList& nodes = way.nodes();
    const bool closed = !nodes.empty() && OsmWayMayBeArea(nodes.size(), nodes.front().ref(), nodes.back().ref(),
                                                          way.tags());
    if (!areas_) {
      if (closed) {
        notes_.CountUntaken(kUntakenWay);
      } else {
        notes_.CountSkipped();
      }
      return;
    }
    const bool located = !nodes.empty() && nodes.front().location() && nodes.back().location();
    if (closed && !located) {
      notes_.Skip([&] { return AreaFailure(osmium::item_type::way, way.id(), way.tags()); });
    } else if (!located || !(nodes.ends_have_same_location() && OsmWayMayBeArea(nodes.size(), 0, 0, way.tags()))) {
      // libosmium's test: ends at the same place, not only the same node.
      notes_.CountSkipped();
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
      builder_.SetGeometry(areaPoint_.x, areaPoint_.y);
    }
    builder_.Finish(record, settings);
  }

  std::optional<PlanePoint> PointOf(const osmium::Area& area) {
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
      throw PoiError("OSM-Datei in einer nicht unterstützten Version" + Reached() + " (" + AsciiForMessage(e.what()) +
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
  const char* format_ = "";
  int pass_ = 0;

  std::optional<InputFile> second_;
  std::optional<InputSource> inSource_;
  std::optional<ScratchFile> kept_;
  std::optional<KeptSource> keptSource_;
  std::optional<PipeFeed> feed_;
  std::optional<osmium::io::Reader> reader_;
  osmium::memory::Buffer buffer_;
  osmium::memory::Buffer::t_iterator<osmium::OSMObject> object_, objectEnd_;

  // Only with --osm-areas; the manager's assembler reports to the first.
  MissingNodes missingNodes_;
  std::optional<AreaManager> manager_;
  std::optional<ScratchFile> scratch_;
  std::optional<LocationIndex> index_;
  NegativeLocationIndex negativeIndex_;
  std::optional<LocationsForWays> locations_;
  osmium::memory::Buffer areaBuffer_;
  osmium::memory::Buffer::t_iterator<osmium::Area> area_, areaEnd_;
  AreaOutline outline_;
  PlanePoint areaPoint_{};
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
  const std::string_view format = in.AtEnd() ? std::string_view() : FormatOfContent(in.Available());
  if (format == "osm" && !settings.areas) return MakeOsmXmlNodeReader(in, settings, notes);
  if (format == "json") return MakeOsmJsonReader(in, settings, notes);
  return std::make_unique<OsmReader>(in, settings, notes);
}

}  // namespace poi
