// Writes an extract-like .osm.pbf for bench/osm.sh: N nodes spread over
// Bavaria, about 1% of them tagged POIs (a name, a kind, an address), the
// rest corners of small rectangular buildings (closed ways, 2% of them named
// shops, offices or museums), and some multipolygon parks with a courtyard.
//
//   gen_osm OUT.osm.pbf NODES SEED

#include <osmium/builder/osm_object_builder.hpp>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/memory/buffer.hpp>
#include <osmium/osm/location.hpp>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

const char* const kKinds[][2] = {{"amenity", "fuel"},   {"amenity", "restaurant"}, {"shop", "bakery"},
                                 {"shop", "supermarket"}, {"tourism", "museum"},   {"tourism", "hotel"},
                                 {"office", "company"}, {"craft", "carpenter"},    {"leisure", "playground"}};
// Adjacent literals are split after an escape so that the letter which follows is not read as
// another hex digit of that escape.
const char* const kStreets[] = {"Hauptstra\xC3\x9F" "e", "Bahnhofstra\xC3\x9F" "e", "Marktplatz", "Schulweg",
                                "Kirchgasse", "M\xC3\xBChlenweg"};
const char* const kCities[] = {"M\xC3\xBCnchen", "N\xC3\xBCrnberg", "Augsburg", "Regensburg", "W\xC3\xBCrzburg"};

class Generator {
 public:
  // Opens the output at path, replacing any existing file; rng_ is seeded so that one seed repeats
  // the same sequence of draws.
  Generator(const char* path, std::int64_t nodes, unsigned seed) : writer_(path, header(), osmium::io::overwrite::allow), nodes_(nodes), rng_(seed) {}

  void Run() {
    // Buildings take four corner nodes each; the rest are POI nodes.
    std::int64_t id = 0;
    while (id < nodes_) {
      // A POI takes one id and a building four, so about 0.04 / (0.04 + 0.96 × 4) ≈ 1% of nodes
      // are POIs; once fewer than four ids remain, POIs fill them, so exactly NODES nodes are
      // written (with NODES 10, reaching id 8 gives POIs 9 and 10).
      if (Chance(0.04) || nodes_ - id < 4) {  // four nodes in 100: one POI per 100 nodes
        Poi(++id);
      } else {
        const std::int64_t first = id + 1;
        Building(first);
        // A building's position in buildings_ plus one becomes its way id in the next pass.
        buildings_.push_back(first);
        id += 4;
      }
      Flush(false);
    }
    Flush(true);
    std::int64_t wayId = 0;
    for (std::int64_t first : buildings_) {
      {
        osmium::builder::WayBuilder way{buffer_};
        way.set_id(++wayId);
        way.set_version(1);
        {
          osmium::builder::WayNodeListBuilder refs{way};
          // Four corner refs, then the first corner again, close the ring with five refs.
          for (int k = 0; k < 4; ++k) refs.add_node_ref(first + k);
          refs.add_node_ref(first);
        }
        // The node list's scope closes before the tag list starts, so the two sub-builders never
        // overlap.
        osmium::builder::TagListBuilder tags{way};
        tags.add_tag("building", "yes");
        if (Chance(0.02)) {
          tags.add_tag("name", ("Haus " + std::to_string(wayId)).c_str());
          const auto& kind = kKinds[Pick(std::size(kKinds))];
          tags.add_tag(kind[0], kind[1]);
        }
      }
      // The commit comes only after the builder's scope has closed, so the finished way is what
      // Flush counts.
      buffer_.commit();
      Flush(false);
    }
    Flush(true);
    // Parks: one building's outline as the outer ring, the next as a hole
    // (they do not nest, which the assembler reports and builds anyway).
    for (std::int64_t r = 1; r * 2 < wayId && r <= wayId / 2000; ++r) {
      {
        // Keeping r ≤ wayId / 2000 keeps r × 1000 ≤ wayId / 2, so the referenced way exists;
        // 10,000 ways give parks 1 to 5 on ways 1000 to 5000, and fewer than 2,000 ways give no
        // parks.
        osmium::builder::RelationBuilder relation{buffer_};
        relation.set_id(r);
        relation.set_version(1);
        {
          osmium::builder::RelationMemberListBuilder members{relation};
          members.add_member(osmium::item_type::way, r * 1000, "outer");
        }
        osmium::builder::TagListBuilder tags{relation};
        tags.add_tag("type", "multipolygon");
        tags.add_tag("leisure", "park");
        tags.add_tag("name", ("Park " + std::to_string(r)).c_str());
      }
      buffer_.commit();
      Flush(false);
    }
    Flush(true);
    writer_.close();
  }

 private:
  static osmium::io::Header header() {
    osmium::io::Header h;
    h.set("generator", "poiconv bench/gen_osm");
    return h;
  }
  // True with probability p; each call draws from rng_, so the order of calls fixes the output for
  // a seed.
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Uniform over 0 to n-1; n must be at least 1.
  std::size_t Pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  // Longitude comes first, as Location takes it, and a braced list is evaluated left to right, so
  // the two draws keep their order.
  osmium::Location Somewhere() {
    return {std::uniform_real_distribution<double>(9.0, 13.8)(rng_), std::uniform_real_distribution<double>(47.3, 50.5)(rng_)};
  }

  void Poi(std::int64_t id) {
    {
      osmium::builder::NodeBuilder node{buffer_};
      node.set_id(id);
      node.set_version(1);
      node.set_location(Somewhere());
      osmium::builder::TagListBuilder tags{node};
      const auto& kind = kKinds[Pick(std::size(kKinds))];
      tags.add_tag("name", ("POI " + std::to_string(id)).c_str());
      tags.add_tag(kind[0], kind[1]);
      if (Chance(0.5)) {
        tags.add_tag("addr:street", kStreets[Pick(std::size(kStreets))]);
        // House numbers run from 1 to 120, and post codes from 80000 to 96999.
        tags.add_tag("addr:housenumber", std::to_string(1 + Pick(120)).c_str());
        tags.add_tag("addr:postcode", std::to_string(80000 + Pick(17000)).c_str());
        tags.add_tag("addr:city", kCities[Pick(std::size(kCities))]);
      }
    }
    buffer_.commit();
  }

  void Building(std::int64_t first) {
    const osmium::Location c = Somewhere();
    // Chance converts to 0 or 1, so dx is 0.0001 or 0.0004 degrees, giving a box 0.0002 or 0.0008
    // wide and 0.0002 high around c.
    const double dx = 0.0001 + 0.0003 * Chance(0.5), dy = 0.0001;
    // Corners run south-west, south-east, north-east, north-west, the order in which the way pass
    // links ids first to first+3.
    const double corners[4][2] = {{-dx, -dy}, {dx, -dy}, {dx, dy}, {-dx, dy}};
    for (int k = 0; k < 4; ++k) {
      osmium::builder::NodeBuilder node{buffer_};
      node.set_id(first + k);
      node.set_version(1);
      node.set_location(osmium::Location{c.lon() + corners[k][0], c.lat() + corners[k][1]});
    }
    buffer_.commit();
  }

  void Flush(bool always) {
    // Writes only a non-empty buffer, either at the end of a pass or once it holds more than 8 MiB
    // of its 16 MiB.
    if (buffer_.committed() > 0 && (always || buffer_.committed() > 8 * 1024 * 1024)) {
      writer_(std::move(buffer_));
      // The moved-from buffer is not reused; a fresh auto-growing one takes its place.
      buffer_ = osmium::memory::Buffer{16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
    }
  }

  osmium::io::Writer writer_;
  std::int64_t nodes_;
  std::mt19937_64 rng_;
  osmium::memory::Buffer buffer_{16 * 1024 * 1024, osmium::memory::Buffer::auto_grow::yes};
  // Holds the first node id of each building, in order, for the way pass.
  std::vector<std::int64_t> buildings_;
};

}  // namespace

int main(int argc, char** argv) {
  // Anything but exactly three arguments exits with status 2.
  if (argc != 4) return 2;
  // atoll and atoi give 0 for text that is not a number, so such a count writes a file with no
  // objects.
  Generator(argv[1], std::atoll(argv[2]), static_cast<unsigned>(std::atoi(argv[3]))).Run();
  return 0;
}
