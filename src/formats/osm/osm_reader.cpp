// Reading OSM files with libosmium. Its reader is pulled for one buffer of
// objects at a time and decodes in worker threads; the records are taken
// from the current buffer one by one, so memory stays at a few buffers.
// libosmium reads from a pipe that a thread fills from our input file, so
// that our layer opens the file (any name, standard input) and unpacks it.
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

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "formats/fields/map_fields.h"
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

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The file's format from its first bytes, unpacked by our layer: libosmium
// would go by the name, which --from osm leaves open.
const char* FormatOfContent(std::string_view head) {
  if (head.empty()) return "";
  if (head.starts_with(kByteOrderMark)) head.remove_prefix(kByteOrderMark.size());
  const std::size_t first = head.find_first_not_of(" \t\r\n");
  if (first != std::string_view::npos && head[first] == '<') return "osm";
  if (first != std::string_view::npos && head[first] == '{') return "json";
  return "pbf";
}

// libosmium's XML parser does not expect a byte order mark.
void SkipByteOrderMark(InputFile& in) {
  if (in.Peek(kByteOrderMark.size()).starts_with(kByteOrderMark)) in.Consume(kByteOrderMark.size());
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
    if (format_ == std::string_view("osm")) SkipByteOrderMark(in_);
    inSource_.emplace(in_);
    if (!areas_) {
      StartPass(*inSource_, osmium::osm_entity_bits::node);
      return;
    }
    manager_.emplace(osmium::area::Assembler::config_type{}, OsmiumFilterOf(filter_));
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
        if (area.num_rings().first > 0) return &area;
        SkipOpenArea(area);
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
          manager_->relation(static_cast<const osmium::Relation&>(object));
        } else if (object.type() == osmium::item_type::way) {
          auto& way = static_cast<osmium::Way&>(object);
          locations_->way(way);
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
    if (manager_) TakeAreas();
    // Its message names the place where the first pass stopped.
    if (firstPassFailure_) std::rethrow_exception(firstPassFailure_);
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

  // A multipolygon whose rings libosmium could not close (its ways reach
  // beyond an extract's edge) comes as an area without rings: no position.
  void SkipOpenArea(const osmium::Area& area) {
    notes_.Skip([&] {
      std::string text = area.from_way() ? "Weg " : "Relation ";
      text.append(std::to_string(area.orig_id()));
      if (const char* name = area.tags()["name"]) text.append(" (").append(name).append(")");
      return text.append(": ohne geschlossenen Ring \xC3\xBC" "bersprungen");
    });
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
  const std::string_view format = FormatOfContent(in.AtEnd() ? std::string_view() : in.Available());
  if (format == "osm" && !settings.areas) return MakeOsmXmlNodeReader(in, settings, notes);
  if (format == "json") return MakeOsmJsonReader(in, settings, notes);
  return std::make_unique<OsmReader>(in, settings, notes);
}

}  // namespace poi
