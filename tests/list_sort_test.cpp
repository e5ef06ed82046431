// Duplicates and sorting of lists: the values of --dedupe, --sort and
// --memory; which records are duplicates, near cell edges, the 180th
// meridian and the poles included; the German order of texts; sorting
// beyond the memory budget through runs on a scratch file, which gives the
// order and the records of a sort in memory and leaves nothing behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#endif

#include "geo/geodesic.h"
#include "io/io_error.h"
#include "lists/deduplicator.h"
#include "lists/record_sorter.h"
#include "lists/sort_keys.h"
#include "poi/errors.h"
#include "poi/poi_record.h"
#include "poi/text_fold.h"
#include "test_util.h"

namespace poi {
namespace {

using test::OpenDescriptorCount;
using test::TempDir;

// A position that is no number: the duplicate cases expect such a point to be kept and not
// remembered, and the sort cases expect it last, as "nowhere" under distance and "d" under lon
// show.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The message of a wrong value, thrown as OptionError; "" when it was taken.
template <typename Parse>
std::string ErrorOf(Parse parse, const char* text) {
  // Any exception other than OptionError passes through and fails the test. A value that parses
  // returns "", so a case that wrongly accepts a value shows up as an empty message in the
  // comparison.
  try {
    parse(text);
  } catch (const OptionError& e) {
    return e.message;
  }
  return "";
}

// ---- --dedupe ----------------------------------------------------------------

TEST(ParseDedupe, DistancesWithOrWithoutNames) {
  // The unit is optional for metres and "km" scales by 1000, so "0.5km" gives 500; the suffix
  // ",alle" sets ignoreNames without changing the distance.
  struct Case {
    const char* text;
    double metres;
    bool ignoreNames;
  } cases[] = {{"25", 25, false},      {"25m", 25, false},      {"0.5km", 500, false}, {"0", 0, false},
               {"25,alle", 25, true},  {"0.5km,alle", 500, true}, {"3m,alle", 3, true}};
  for (const Case& c : cases) {
    const DedupeSpec spec = ParseDedupe(c.text);
    EXPECT_DOUBLE_EQ(spec.metres, c.metres) << c.text;
    EXPECT_EQ(spec.ignoreNames, c.ignoreNames) << c.text;
  }
}

// The hint depends only on whether the value holds a comma: "25;alle" gets the short hint, while
// "25,", ",alle" and "25,ALLE" get the long one. The suffix must be exactly lower-case "alle", and
// blanks are refused on either side of the number.
TEST(ParseDedupe, WrongValuesNameTheOptionAndTheWholeValue) {
  const std::string distance = "(erwartet: Meter, etwa 25, 25m oder 0.5km)";
  const std::string withNames = "(erwartet: Meter, etwa 25, 25m oder 0.5km, mit ,alle ohne Blick auf die Namen)";
  struct Case {
    const char* text;
    const std::string& expected;
  } cases[] = {{"", distance},        {"-5", distance},         {"25 m", distance},      {"f\xC3\xBCnf", distance},
               {"25,", withNames},    {",alle", withNames},      {"25,all", withNames},   {"25,ALLE", withNames},
               {"25;alle", distance}, {"25,alle,alle", withNames}, {"-1,alle", withNames}, {"25 ,alle", withNames}};
  for (const Case& c : cases) {
    // The message always repeats the whole value between quotes, even when it is empty or holds
    // non-ASCII bytes.
    EXPECT_EQ(ErrorOf(ParseDedupe, c.text),
              "ung\xC3\xBCltiger Wert f\xC3\xBCr --dedupe: '" + std::string(c.text) + "' " + c.expected);
  }
}

// ---- --sort ---------------------------------------------------------------------

SortKey TextKey(TextField f) { return {SortKeyKind::Text, f, {}, 0, 0}; }
// Each builder fills the slots its kind does not use the same way: field Name, an empty property
// and coordinates 0. EXPECT_EQ on whole keys then compares only what the kind means.
SortKey PropertyKey(const char* key) { return {SortKeyKind::Property, TextField::Name, key, 0, 0}; }
SortKey DistanceKey(double lon, double lat) { return {SortKeyKind::Distance, TextField::Name, {}, lon, lat}; }
SortKey NumberKey(SortKeyKind kind) { return {kind, TextField::Name, {}, 0, 0}; }

// The distance key takes exactly the two numbers after its colon, longitude first, so in
// "distance:-179.5,-10,name" the comma after -10 starts the next key. Any other word is a property
// key and case matters: "Name" is a property, not the name field.
TEST(ParseSortKeys, FieldsPositionsAndProperties) {
  struct Case {
    const char* text;
    std::vector<SortKey> keys;
  } cases[] = {
      {"name", {TextKey(TextField::Name)}},
      {"city,name", {TextKey(TextField::City), TextKey(TextField::Name)}},
      {"postcode,street", {TextKey(TextField::PostCode), TextKey(TextField::Street)}},
      {"lon,lat", {NumberKey(SortKeyKind::Lon), NumberKey(SortKeyKind::Lat)}},
      // Longitude first, as everywhere on the command line.
      {"distance:6.9,50.9", {DistanceKey(6.9, 50.9)}},
      {"distance:-179.5,-10,name", {DistanceKey(-179.5, -10), TextKey(TextField::Name)}},
      {"name,distance:0,90", {TextKey(TextField::Name), DistanceKey(0, 90)}},
      {"addr:street", {PropertyKey("addr:street")}},
      {"Name,opening_hours", {PropertyKey("Name"), PropertyKey("opening_hours")}},
  };
  // Each case compares the whole parsed vector, in order, with the expected keys.
  for (const Case& c : cases) EXPECT_EQ(ParseSortKeys(c.text), c.keys) << c.text;
}

// Every wrong value gets the same message. The wrong values include empty pieces, a distance
// without both numbers, longitude 181, latitude -91 and a third number. A key made of digits such
// as "7" is refused instead of being taken as a property.
TEST(ParseSortKeys, WrongKeysNameTheOption) {
  for (const char* text : {"", ",", "name,", ",name", "name,,city", "distance", "distance:", "distance:6.9",
                           "distance:6.9,", "distance:a,b", "distance:6.9;50.9", "distance:181,50", "distance:6.9,-91",
                           "distance:6.9,50.9,500", "name,7"}) {
    EXPECT_EQ(ErrorOf(ParseSortKeys, text),
              "ung\xC3\xBCltiger Wert f\xC3\xBCr --sort: '" + std::string(text) +
                  "' (erwartet: SCHL\xC3\x9CSSEL[,SCHL\xC3\x9CSSEL...] aus name, city, postcode, street, lon, lat, "
                  "distance:LON,LAT oder dem Schl\xC3\xBCssel einer Eigenschaft)");
  }
}

// ---- --memory -------------------------------------------------------------------

TEST(ParseMemory, SizesWithTheirUnit) {
  // The unit is required and its case does not matter; units are binary multiples. For example,
  // "1.5GB" is 1.5 × 2^30 = 3 × 2^29 bytes, and "0.5Mb" is 512 × 2^10.
  struct Case {
    const char* text;
    std::uint64_t bytes;
  } cases[] = {{"256MB", 256u << 20}, {"1MB", 1u << 20},          {"512KB", 512u << 10},
               {"2GB", 2ull << 30},   {"1.5GB", 3ull << 29},      {"64KB", 64u << 10},
               {"256mb", 256u << 20}, {"0.5Mb", 512u << 10}};
  for (const Case& c : cases) EXPECT_EQ(ParseMemory(c.text), c.bytes) << c.text;
}

// Refused sizes include a missing unit or number, zero, a negative, 63KB (below the 64KB floor),
// an unknown unit, blanks, NaN, infinity, an overflowing 1e30GB, a leading plus and a decimal
// comma.
TEST(ParseMemory, WrongSizes) {
  for (const char* text : {"", "256", "MB", "-1MB", "0MB", "63KB", "1TB", "256 MB", "256M", "nanMB", "infGB",
                           "1e30GB", "256MBB", "+1MB", "1,5GB"}) {
    // The literal is split before "e" because a \x escape would otherwise swallow the following
    // hex digit.
    EXPECT_EQ(ErrorOf(ParseMemory, text),
              "ung\xC3\xBCltiger Wert f\xC3\xBCr --memory: '" + std::string(text) +
                  "' (erwartet: Gr\xC3\xB6\xC3\x9F" "e mit Einheit, etwa 256MB, 512KB oder 2GB; mindestens 64KB)");
  }
}

// ---- Duplicates -------------------------------------------------------------------

PoiRecord Named(std::string_view name) {
  // Only the name is set, which is the only text these duplicate cases vary.
  PoiRecord r;
  r.SetText(TextField::Name, name);
  return r;
}

// Here duplicate is the answer IsDuplicate must give for this point, given every point before it
// in the same case.
struct Point {
  const char* name;
  double lon;
  double lat;
  bool duplicate;
};

// The text in what also names the generated test; option goes through ParseDedupe like a
// command-line value.
struct DedupeCase {
  const char* what;
  const char* option;
  std::vector<Point> points;
};

// Lets gtest print a failing case by its description instead of by its bytes.
void PrintTo(const DedupeCase& c, std::ostream* os) { *os << c.what; }

// The distances in the comments are the ellipsoid's, rounded.
const DedupeCase kDedupeCases[] = {
    {"accents case and sharp s fold away",
     "25",
     {{"Caf\xC3\xA9 M\xC3\xBCller", 6.95, 50.94, false},
      {"CAFE MULLER", 6.95014, 50.94, true},  // 10 m east
      {"Stra\xC3\x9F" "e 1", 7.0, 50.0, false},
      {"STRASSE 1", 7.0, 50.0001, true},  // 11 m north
      {"Strasse 1", 7.0, 50.0, true}}},
    {"blanks fold away",
     "25",
     {{"Bad Honnef", 7.2, 50.6, false},
      {"bad  honnef", 7.2, 50.6001, true},
      {"BadHonnef", 7.2001, 50.6, true},
      {" Bad\xC2\xA0Honnef\t", 7.2, 50.6, true}}},
    {"other names are kept",
     "25",
     {{"Aral", 7, 50, false},
      {"Shell", 7, 50, false},
      {"Aral 2", 7, 50, false},
      {"", 7, 50, false},
      {"", 7, 50, true}}},
    {"beyond the distance is kept", "25", {{"A", 7, 50, false}, {"A", 7, 50.0003, false}}},  // 33 m
    {"the first kept record wins",
     "25",
     {{"A", 7, 50, false},
      {"A", 7, 50.00018, true},    // 20 m from the first
      {"A", 7, 50.00036, false}}},  // 20 m from the second, which went, and 40 m from the first
    {"alle ignores the names",
     "25,alle",
     {{"Aral", 7, 50, false},
      {"Shell", 7, 50.0001, true},
      {"", 7.0002, 50, true},       // 14 m
      {"Esso", 7, 50.0003, false}}},  // 33 m
    {"across the 180th meridian",
     "25",
     {{"Hut", 179.99995, -16.5, false},
      {"Hut", -179.99995, -16.5, true},   // 11 m
      {"Hut", -179.9997, -16.5, false}}},  // 37 m
    {"across the north pole",
     "25",
     {{"Station", 0, 89.9999, false},
      {"Station", 180, 89.9999, true},     // 22 m, over the pole
      {"Station", -90, 89.99985, true},    // 20 m
      {"Station", 45, 89.9997, false}}},   // 27 m
    {"across the south pole",
     "25",
     {{"Base", 45, -89.99995, false}, {"Base", -135, -89.99995, true}, {"Base", -135, -89.9998, false}}},
    {"distances in km",
     "50km",
     {{"X", 7, 50, false}, {"X", 7.4, 50.2, true}, {"X", 7, 50.5, false}}},  // 36 km, 56 km
    {"longitudes beyond 180 are the same meridians",
     "25",
     {{"W", 190, 10, false}, {"W", -170, 10.0001, true}, {"W", 550, 10, true}, {"W", 530, 10, false}}},
    {"a position that is no number is kept and not remembered",
     "25,alle",
     {{"N", kNaN, kNaN, false}, {"N", kNaN, kNaN, false}, {"N", 7, 95, false}, {"N", 7, 95, false},
      {"N", std::numeric_limits<double>::infinity(), 50, false}}},
    {"a distance of 0 takes the same position only",
     "0",
     {{"P", 7, 50, false}, {"P", 7, 50, true}, {"P", 7.000001, 50, false}}},  // 7 cm
};

// Each parameter is one DedupeCase from kDedupeCases.
class Dedupe : public ::testing::TestWithParam<DedupeCase> {};

// A fresh Deduplicator per case receives the points in order. A duplicate is not remembered, so
// each expected answer depends on which earlier points of the case were kept.
TEST_P(Dedupe, FindsWhatIsNearAndNamedAlike) {
  const DedupeCase& c = GetParam();
  Deduplicator dedupe(ParseDedupe(c.option));
  for (std::size_t i = 0; i < c.points.size(); ++i) {
    const Point& p = c.points[i];
    EXPECT_EQ(dedupe.IsDuplicate(Named(p.name), p.lon, p.lat), p.duplicate) << "point " << i << ": " << p.name;
  }
}

// NameOf turns the description into a valid test name.
INSTANTIATE_TEST_SUITE_P(Cases, Dedupe, ::testing::ValuesIn(kDedupeCases),
                         [](const auto& info) { return test::NameOf(info.param.what); });

// Pairs a little within and a little beyond the distance, their first
// point moving in steps far smaller than a cell: many of them lie on either
// side of a cell's edge, in rows and in columns, and some across the 180th
// meridian.
TEST(Deduplicator, PairsAcrossCellEdgesAreFound) {
  // For each of 400 steps k, the first point moves by one seventh of the distance, so successive
  // pairs fall on different sides of cell edges. Longitude starts at 179.97. For 3000 m it passes
  // 180 at k = 6 (179.97 + 6·3000/76000/7 ≈ 180.0038), while for 25 m it stays below 180.
  for (const double metres : {25.0, 3000.0}) {
    for (const bool north : {true, false}) {
      for (int k = 0; k < 400; ++k) {
        const double lat = 47 + k * metres / 111000 / 7;
        const double lon = 179.97 + k * metres / 76000 / 7;
        // Roughly the metres of a degree at 47°; the factors 0.9 and 1.1
        // leave room for the roughness.
        const double step = north ? metres / 111168 : metres / 76055;
        for (const double share : {0.9, 1.1}) {
          // A new deduplicator for each pair, so the first point is the only kept record the
          // second can match.
          Deduplicator dedupe({metres, false});
          ASSERT_FALSE(dedupe.IsDuplicate(Named("A"), lon, lat));
          const double lon2 = north ? lon : lon + share * step;
          const double lat2 = north ? lat + share * step : lat;
          // At 0.9 of a step the second point must be a duplicate; at 1.1 it must be kept.
          EXPECT_EQ(dedupe.IsDuplicate(Named("A"), lon2, lat2), share < 1)
              << metres << " m, " << (north ? "north" : "east") << ", from " << lon << "," << lat << " to " << lon2
              << "," << lat2 << ": " << EllipsoidDistance(lon, lat, lon2, lat2) << " m";
        }
      }
    }
  }
}

// Positions as the index holds them: 1e-7 degrees.
double Fixed(double degrees) { return static_cast<double>(std::llround(degrees * 1e7)) / 1e7; }

// The same answers as a comparison with every kept record, in dense
// clusters round a town, the 180th meridian, both poles and the equator.
TEST(Deduplicator, AgreesWithComparingEveryKeptRecord) {
  // The clusters are a town, the 180th meridian, the north pole, the south pole and the equator.
  struct Cluster {
    double lon, lat;
  } clusters[] = {{6.9, 50.9}, {180, -20}, {0, 90}, {-60, -90}, {0, 0}};
  // Index 2 folds to the same name as index 3, which the mapping to folded mirrors.
  const char* names[] = {"A", "B", "\xC3\x84" "a", "aa"};  // "Äa" and "aa" are one name
  // A fixed seed makes every run draw the same points.
  std::mt19937_64 rng(19);
  for (const double metres : {25.0, 2000.0}) {
    for (const bool ignoreNames : {false, true}) {
      for (const Cluster& c : clusters) {
        Deduplicator dedupe({metres, ignoreNames});
        struct Kept {
          double lon, lat;
          int name;
        };
        std::vector<Kept> kept;
        // Offsets of up to four times the distance on each axis, so many points land within the
        // distance of an earlier kept one.
        std::uniform_real_distribution<double> offset(-4 * metres, 4 * metres);
        std::uniform_int_distribution<int> pick(0, 3);
        int duplicates = 0;
        for (int i = 0; i < 1500; ++i) {
          double lat = c.lat + offset(rng) / 111000;
          // Dividing by 111000·cos(lat) turns metres east into degrees. The floor of 0.05 keeps
          // the divisor off zero at the poles, where longitude may then spread by up to
          // 4·metres/5550 degrees.
          double lon = c.lon + offset(rng) / (111000 * std::max(0.05, std::cos(c.lat * 3.14159265 / 180)));
          // Beyond a pole lies the other side of it.
          if (lat > 90) lat = 180 - lat, lon += 180;
          if (lat < -90) lat = -180 - lat, lon += 180;
          // Wraps longitude into [-180, 180) after the shift over a pole.
          if (lon >= 180) lon -= 360;
          if (lon < -180) lon += 360;
          // Rounding before both checks gives the brute-force comparison and the deduplicator the
          // same coordinates.
          lon = Fixed(lon);
          lat = Fixed(lat);
          const int name = pick(rng);
          const int folded = name == 2 ? 3 : name;
          // The reference answer is a duplicate if any kept record with the same folded name, or
          // any name when names are ignored, lies within the distance. The distance itself counts,
          // by <=.
          bool expected = false;
          for (const Kept& k : kept) {
            if ((ignoreNames || k.name == folded) && EllipsoidDistance(k.lon, k.lat, lon, lat) <= metres) {
              expected = true;
              break;
            }
          }
          ASSERT_EQ(dedupe.IsDuplicate(Named(names[name]), lon, lat), expected)
              << metres << " m, names " << (ignoreNames ? "ignored" : "compared") << ", cluster " << c.lon << ","
              << c.lat << ", point " << i << " at " << lon << "," << lat;
          // Only new records join the reference list, as only they join the index.
          if (!expected) kept.push_back({lon, lat, folded});
          duplicates += expected;
        }
        // Without enough duplicates, agreeing answers would say little about matching.
        EXPECT_GT(duplicates, 100) << "the cluster is dense enough to have duplicates";
        // The index must keep exactly the records the reference kept.
        EXPECT_EQ(dedupe.keptCount(), kept.size());
      }
    }
  }
}

// All 200000 names differ, so every record is kept whatever its position. Every 1000th record the
// size is checked against 24 bytes a record plus 8 KiB; at the end that is at most 4,808,192 bytes
// for 200000 records.
TEST(Deduplicator, TakesAtMost24BytesAKeptRecord) {
  Deduplicator dedupe({25, false});
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> lon(5.9, 15.0), lat(47.3, 55.0);
  std::string name;
  for (int i = 0; i < 200000; ++i) {
    name = "POI " + std::to_string(i);
    ASSERT_FALSE(dedupe.IsDuplicate(Named(name), lon(rng), lat(rng)));
    if (i % 1000 == 999) {
      ASSERT_LE(dedupe.memoryBytes(), 24 * dedupe.keptCount() + 8 * 1024) << dedupe.keptCount() << " kept";
    }
  }
  EXPECT_EQ(dedupe.keptCount(), 200000u);
  // The lower bound of 16 bytes a record shows that memoryBytes counts the index at all.
  EXPECT_GE(dedupe.memoryBytes(), 16 * dedupe.keptCount()) << "every kept record is in the index";
}

// ---- Sorting -------------------------------------------------------------------------

// A record as a test writes it: the name, the city, a remark that tells the
// records apart, a position and properties.
struct Row {
  // The defaults let a row be written as {"Zebra"} or with only the leading fields.
  std::string name;
  std::string city = {};
  std::string remark = {};
  double lon = 0;
  double lat = 0;
  std::vector<std::pair<std::string, std::string>> properties = {};
};

// Longitude goes to Coord::X and latitude to Coord::Y; properties are added in order with the
// default kind.
PoiRecord RecordOf(const Row& row) {
  PoiRecord r;
  r.SetText(TextField::Name, row.name);
  r.SetText(TextField::City, row.city);
  r.SetText(TextField::Remark, row.remark);
  r.SetCoord(Coord::X, row.lon);
  r.SetCoord(Coord::Y, row.lat);
  for (const auto& [key, value] : row.properties) r.AddProperty(key, value);
  return r;
}

// A 1 GiB budget, far above what these records need, so the sorter keeps everything in memory; the
// ten-thousand-record test checks that no run is written.
constexpr std::uint64_t kPlenty = std::uint64_t{1} << 30;

// The remarks of the rows in the sorter's order.
std::vector<std::string> SortedRemarks(const std::vector<SortKey>& keys, const std::vector<Row>& rows,
                                       std::uint64_t budget) {
  // Add takes the position besides the record. The remark comes back unchanged, so it identifies
  // each record in the output.
  RecordSorter sorter(keys, budget);
  for (const Row& row : rows) sorter.Add(RecordOf(row), row.lon, row.lat);
  std::vector<std::string> remarks;
  PoiRecord r;
  while (sorter.Next(r)) remarks.push_back(r.text(TextField::Remark));
  // After the end, Next must keep answering false.
  EXPECT_FALSE(sorter.Next(r)) << "the end stays the end";
  return remarks;
}

// Rows whose remark is their place in the input, "1" onwards.
std::vector<Row> Numbered(std::vector<Row> rows) {
  // The remark is the 1-based input position, which the expected orders list.
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i].remark = std::to_string(i + 1);
  return rows;
}

// The order vector lists the remarks in the expected output order.
struct SortCase {
  const char* what;
  const char* keys;
  std::vector<Row> rows;
  std::vector<std::string> order;  // the remarks
};

void PrintTo(const SortCase& c, std::ostream* os) { *os << c.what; }

// Ties after folding go by bytes. In the "equal keys" case, the Bahnhof rows come first as 2 and
// 6. The three "Post" rows follow as 1, 3 and 5, and "post" comes last as 4, since 'P' (0x50)
// sorts before 'p' (0x70). Within "Post" the input order holds.
const SortCase kSortCases[] = {
    {"German order folds umlauts sharp s and case, then goes by the bytes",
     "name",
     Numbered({{"Zebra"}, {"\xC3\x84pfel"}, {"apfel"}, {"Apfel"}, {"B\xC3\xA4r"}, {"Bar"}, {"Stra\xC3\x9F" "e"},
               {"Strasse"}, {"strasse"}, {"Ost"}, {"\xC3\x96l"}, {"Oma"}}),
     // Äpfel = apfel = Apfel, then A < a < Ä; Öl as ol, before Oma; Strasse
     // < Straße < strasse by their bytes.
     {"4", "3", "2", "6", "5", "11", "12", "10", "8", "7", "9", "1"}},
    {"empty texts go last in input order",
     "city",
     Numbered({{"a", ""}, {"b", "Bonn"}, {"c", ""}, {"d", "Aachen"}, {"e", ""}}),
     {"4", "2", "1", "3", "5"}},
    {"equal keys keep the input order",
     "name",
     Numbered({{"Post"}, {"Bahnhof"}, {"Post"}, {"post"}, {"Post"}, {"Bahnhof"}}),
     {"2", "6", "1", "3", "5", "4"}},
    {"a second key orders what the first leaves equal",
     "city,name",
     Numbered({{"Dom", "K\xC3\xB6ln"}, {"Bahnhof", "Bonn"}, {"Aquarium", "K\xC3\xB6ln"}, {"Zoo", "Bonn"}, {"Bad", ""}}),
     {"2", "4", "3", "1", "5"}},
    {"a property sorts as text and its absence last",
     "addr:country,name",
     Numbered({{"a", "", "", 0, 0, {{"addr:country", "NL"}}},
               {"b", "", "", 0, 0, {}},
               {"c", "", "", 0, 0, {{"addr:country", "de"}}},
               {"d", "", "", 0, 0, {{"addr:country", ""}}},
               {"e", "", "", 0, 0, {{"other", "AA"}, {"addr:country", "AT"}}}}),
     {"5", "3", "1", "2", "4"}},
    {"a property's numbers by value in either decimal form before its texts",
     "einwohner",
     Numbered({{"a", "", "", 0, 0, {{"einwohner", "93"}}},
               {"b", "", "", 0, 0, {{"einwohner", "9286"}}},
               {"c", "", "", 0, 0, {{"einwohner", "2,5"}}},
               {"d", "", "", 0, 0, {{"einwohner", "abc"}}},
               {"e", "", "", 0, 0, {{"einwohner", ""}}},
               {"f", "", "", 0, 0, {{"einwohner", "-4"}}},
               {"g", "", "", 0, 0, {{"einwohner", "10.0"}}},
               {"h", "", "", 0, 0, {{"einwohner", "Zehn"}}},
               {"i", "", "", 0, 0, {{"einwohner", "10"}}},
               {"j", "", "", 0, 0, {{"einwohner", "1.2.3"}}}}),
     // 10 and 10.0 tie in value and go by their bytes; 1.2.3 is no number.
     {"6", "3", "9", "7", "1", "2", "10", "4", "8", "5"}},
    {"distance from a position nearest first",
     "distance:6.96,50.94",
     Numbered({{"Berlin", "", "", 13.40, 52.52},
               {"Bonn", "", "", 7.10, 50.73},
               {"nowhere", "", "", kNaN, kNaN},
               {"Dom", "", "", 6.958, 50.941},
               {"Sydney", "", "", 151.2, -33.9},
               {"Dom again", "", "", 6.958, 50.941}}),
     {"4", "6", "2", "1", "5", "3"}},
    {"longitudes as numbers with -0 equal to 0",
     "lon",
     Numbered({{"a", "", "", 10, 0}, {"b", "", "", 0.0, 0}, {"c", "", "", -120, 0}, {"d", "", "", kNaN, 0},
               {"e", "", "", -0.0, 0}, {"f", "", "", -0.5, 0}, {"g", "", "", 2, 0}}),
     {"3", "6", "2", "5", "7", "1", "4"}},
    {"latitudes then names",
     "lat,name",
     Numbered({{"b", "", "", 0, 50}, {"a", "", "", 0, 50}, {"z", "", "", 0, -60}, {"m", "", "", 0, 89.5}}),
     {"3", "2", "1", "4"}},
};

// Each parameter is one SortCase; its keys are parsed with ParseSortKeys.
class Sort : public ::testing::TestWithParam<SortCase> {};

// In memory, and with a budget so small that every record is a run of its
// own: the merge then decides every tie.
TEST_P(Sort, GivesTheOrderInMemoryAndThroughRuns) {
  const SortCase& c = GetParam();
  const std::vector<SortKey> keys = ParseSortKeys(c.keys);
  EXPECT_EQ(SortedRemarks(keys, c.rows, kPlenty), c.order) << "in memory";
  // A budget of 1 byte is below any record, so every record spills as its own run and the merge
  // alone must reproduce the stable order.
  EXPECT_EQ(SortedRemarks(keys, c.rows, 1), c.order) << "through runs";
}

INSTANTIATE_TEST_SUITE_P(Cases, Sort, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return test::NameOf(info.param.what); });

// Everything a writer takes from a record, as bytes: the nine texts, the
// coordinates' bits, the properties with their kinds.
std::string Dump(const PoiRecord& r) {
  // Coordinates are compared by their bits, so -0, NaN payloads and infinities must come back
  // exactly, which == on doubles would not check; the kind of each property is kept too.
  std::string s;
  for (std::size_t f = 0; f < kDatTextCount; ++f) s.append(r.text(static_cast<TextField>(f))).append("|");
  for (std::size_t c = 0; c < kCoordCount; ++c) {
    s.append(std::to_string(std::bit_cast<std::uint64_t>(r.coord(static_cast<Coord>(c))))).append("|");
  }
  for (std::size_t i = 0; i < r.propertyCount(); ++i) {
    const Property p = r.property(i);
    s.append(p.kind == PropertyKind::Json ? "J:" : "T:").append(p.key).append("=").append(p.value).append("|");
  }
  return s;
}

// 10^4 records of a few names, cities and properties, so that many tie.
std::vector<PoiRecord> ManyRecords() {
  // Several names and cities fold to the same text and differ only in bytes, and an empty name and
  // an empty city sort last. Ties are therefore common, and both the byte and the input-order
  // rules are exercised.
  const char* names[] = {"M\xC3\xBCller", "Muller", "MULLER", "Stra\xC3\x9F" "enbahn", "Strassenbahn", "Apotheke",
                         "\xC3\x84rztehaus", "Zoo", "", "Caf\xC3\xA9", "cafe", "B\xC3\xA4" "ckerei"};
  const char* cities[] = {"K\xC3\xB6ln", "Koeln", "Bonn", "", "\xC3\x9C" "berlingen", "Ulm"};
  std::mt19937_64 rng(42);
  std::vector<PoiRecord> records(10000);
  for (std::size_t i = 0; i < records.size(); ++i) {
    PoiRecord& r = records[i];
    r.SetText(TextField::Name, names[rng() % std::size(names)]);
    r.SetText(TextField::City, cities[rng() % std::size(cities)]);
    r.SetText(TextField::Remark, std::to_string(i));
    // Streets of 0 to 39 bytes vary the record size, which changes how many records fit in a run.
    r.SetText(TextField::Street, std::string(rng() % 40, 'x'));
    r.SetCoord(Coord::X, 6 + static_cast<double>(rng() % 100000) / 1e4);
    r.SetCoord(Coord::Y, 50 + static_cast<double>(rng() % 100000) / 1e4);
    // About one record in three gets a text "cuisine" and one in five a Json "capacity", so the
    // third sort key is often missing.
    if (rng() % 3 == 0) r.AddProperty("cuisine", rng() % 2 ? "pizza" : "kebab");
    if (rng() % 5 == 0) r.AddProperty("capacity", std::to_string(rng() % 100), PropertyKind::Json);
  }
  return records;
}

// mostMemory is the peak of memoryBytes, sampled after each Add.
struct SortOutcome {
  std::vector<std::string> dumps;
  std::size_t runs = 0;
  std::uint64_t mostMemory = 0;
};

// Each record is added at its own X and Y. runCount is read after all adds and before the first
// Next.
SortOutcome SortAll(const std::vector<SortKey>& keys, const std::vector<PoiRecord>& records, std::uint64_t budget) {
  SortOutcome out;
  RecordSorter sorter(keys, budget);
  for (const PoiRecord& r : records) {
    sorter.Add(r, r.x(), r.y());
    out.mostMemory = std::max(out.mostMemory, sorter.memoryBytes());
  }
  out.runs = sorter.runCount();
  PoiRecord r;
  while (sorter.Next(r)) out.dumps.push_back(Dump(r));
  return out;
}

// The order as the tests understand it, worked out without the sorter:
// each key folded, then as it is, empty last; then input order.
std::vector<std::string> ExpectedOrder(const std::vector<SortKey>& keys, const std::vector<PoiRecord>& records) {
  // Each key adds two parts. The first is '\x01' for an empty text, or '\0' followed by the folded
  // text, so every non-empty value sorts before every empty one. The second is the raw text, which
  // breaks folded ties by bytes; stable_sort then keeps input order for full ties. Property values
  // are compared as text only, which fits "cuisine" with its values pizza and kebab.
  TextFolder folder;
  struct Item {
    std::vector<std::string> parts;
    std::string dump;
  };
  std::vector<Item> items;
  for (const PoiRecord& r : records) {
    Item item{{}, Dump(r)};
    for (const SortKey& k : keys) {
      const std::string text = k.kind == SortKeyKind::Text ? r.text(k.field)
                                                           : std::string(r.FindProperty(k.property).value_or(""));
      const std::string folded(folder.Fold(text, true));
      item.parts.push_back(text.empty() ? std::string(1, '\x01') : std::string(1, '\0') + folded);
      item.parts.push_back(text);
    }
    items.push_back(std::move(item));
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.parts < b.parts; });
  std::vector<std::string> dumps;
  for (const Item& item : items) dumps.push_back(item.dump);
  return dumps;
}

// The in-memory sort must write no run and match the independent order. Both smaller budgets must
// spill more than three runs, stay within their budget at every Add and give the same records in
// the same order.
TEST(RecordSorter, RunsOnTheScratchFileGiveTheOrderOfASortInMemory) {
  const std::vector<PoiRecord> records = ManyRecords();
  const std::vector<SortKey> keys = ParseSortKeys("city,name,cuisine");
  const SortOutcome inMemory = SortAll(keys, records, kPlenty);
  EXPECT_EQ(inMemory.runs, 0u);
  ASSERT_EQ(inMemory.dumps, ExpectedOrder(keys, records));
  // 256KB: a few runs, merged at once; 16KB: more runs than read buffers,
  // merged in passes.
  for (const std::uint64_t budget : {std::uint64_t{256} << 10, std::uint64_t{16} << 10}) {
    const SortOutcome spilled = SortAll(keys, records, budget);
    EXPECT_GT(spilled.runs, 3u) << budget;
    EXPECT_LE(spilled.mostMemory, budget);
    // The vectors are compared with == inside EXPECT_TRUE, so a failure reports one line instead
    // of printing both lists of 10^4 dumps.
    EXPECT_TRUE(spilled.dumps == inMemory.dumps) << budget;
  }
}

TEST(RecordSorter, RecordsComeBackBitForBit) {
  // Builds a double from an exact bit pattern, for values that ordinary arithmetic does not
  // produce.
  auto bits = [](std::uint64_t b) { return std::bit_cast<double>(b); };
  std::vector<PoiRecord> records(6);
  // Every text, strange coordinates, properties of both kinds, empty ones.
  for (std::size_t f = 0; f < kDatTextCount; ++f) {
    records[0].SetText(static_cast<TextField>(f), "Feld " + std::to_string(f) + " \xC3\xA4\xE2\x82\xAC");
  }
  // Only the first three records get coordinates; the others keep what a new PoiRecord holds.
  const double coords[][4] = {{-0.0, 0.0, bits(0x7FF8000000000123), bits(0xFFF0000000000001)},
                              {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::denorm_min(), -1e308},
                              {6.958, 50.941, 771234.5678, 6612345.25}};
  for (std::size_t i = 0; i < std::size(coords); ++i) {
    for (std::size_t c = 0; c < kCoordCount; ++c) records[i].SetCoord(static_cast<Coord>(c), coords[i][c]);
  }
  records[1].AddProperty("addr:street", "Domkloster");
  records[1].AddProperty("height", "157.38", PropertyKind::Json);
  records[1].AddProperty("tags", "[\"a\",{\"b\":null}]", PropertyKind::Json);
  // A property whose key and value are both empty must survive too.
  records[1].AddProperty("", "");
  records[1].AddProperty("name:ru", "\xD0\x9A\xD1\x91\xD0\xBB\xD1\x8C\xD0\xBD");
  // The length 3 keeps the zero byte inside the value; a plain literal would end at it.
  records[2].AddProperty("note", std::string("a\0b", 3));
  // Larger than the buffers: a block and a read buffer of their own.
  records[3].SetText(TextField::Remark, std::string(200000, 'r'));
  records[3].AddProperty("long", std::string(70000, 'v'));
  records[4].SetText(TextField::Name, "only a name");
  // records[5] stays empty.
  // A key that every record lacks: the input order comes back.
  const std::vector<SortKey> keys = {PropertyKey("missing everywhere")};
  std::vector<std::string> expected;
  for (const PoiRecord& r : records) expected.push_back(Dump(r));
  // Once in memory, and once with every record spilled as its own run.
  for (const std::uint64_t budget : {kPlenty, std::uint64_t{1}}) {
    const SortOutcome out = SortAll(keys, records, budget);
    ASSERT_EQ(out.dumps.size(), expected.size()) << budget;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // SameBytes compares the dumps byte for byte, embedded zero included.
      EXPECT_TRUE(test::SameBytes(expected[i], out.dumps[i])) << "record " << i << ", budget " << budget;
    }
  }
}

// ---- The scratch file -------------------------------------------------------------

// Points the temporary folder at a folder of the test's own while it lives.
class TempFolderOfItsOwn {
 public:
#ifdef _WIN32
  // The variable that names the temporary folder on this platform.
  static constexpr const char* kVariable = "TMP";
#else
  static constexpr const char* kVariable = "TMPDIR";
#endif
  // Keeps whatever the variable held before, then points it at a folder that only this object
  // creates.
  TempFolderOfItsOwn() {
    const char* before = std::getenv(kVariable);
    hadOne_ = before != nullptr;
    if (hadOne_) before_ = before;
    Set(test::Utf8Of(folder_.path()));
  }
  // Puts back the old value, or removes the variable if there was none.
  ~TempFolderOfItsOwn() {
    if (hadOne_) {
      Set(before_);
    } else {
      Unset();
    }
  }
  // True when nothing is left in the folder.
  bool empty() const { return test::fs::is_empty(folder_.path()); }

 private:
#ifdef _WIN32
  static void Set(const std::string& value) { ::_putenv_s(kVariable, value.c_str()); }
  // Under _putenv_s, an empty value removes the variable.
  static void Unset() { ::_putenv_s(kVariable, ""); }
#else
  static void Set(const std::string& value) { ::setenv(kVariable, value.c_str(), 1); }
  static void Unset() { ::unsetenv(kVariable); }
#endif
  // Members are built before the constructor body and destroyed after the destructor body. The
  // folder therefore exists while the variable points at it, and the old value returns before the
  // folder goes.
  TempDir folder_;
  bool hadOne_ = false;
  std::string before_;
};

// The descriptor count is taken after the folder is set and before the sorter exists. With a 16
// KiB budget the records spill into more than one run. The count must be back to its start once
// Next has run dry, even with the sorter still alive, and the folder must be empty once the
// sorter's scope ends.
TEST(RecordSorter, LeavesNoScratchFileBehind) {
  const std::vector<PoiRecord> records = ManyRecords();
  const std::vector<SortKey> keys = ParseSortKeys("name");
  const TempFolderOfItsOwn tmp;
  const std::size_t fds = OpenDescriptorCount();
  {
    RecordSorter sorter(keys, 16 << 10);
    for (const PoiRecord& r : records) sorter.Add(r, r.x(), r.y());
    ASSERT_GT(sorter.runCount(), 1u);
    PoiRecord r;
    std::size_t count = 0;
    while (sorter.Next(r)) ++count;
    EXPECT_EQ(count, records.size());
    EXPECT_EQ(OpenDescriptorCount(), fds) << "the scratch file goes at the end, with the sorter still there";
  }
  EXPECT_TRUE(tmp.empty());
}

// An error in the middle, while records come in and while they go out:
// the sorter goes with the stack, its scratch file with it.
TEST(RecordSorter, LeavesNoScratchFileBehindAfterAnError) {
  const std::vector<PoiRecord> records = ManyRecords();
  const std::vector<SortKey> keys = ParseSortKeys("city,name");
  // Two rounds: throwing halfway through the adds, after at least one run is written, or after 100
  // records have come out of the merge.
  for (const bool whileMerging : {false, true}) {
    const TempFolderOfItsOwn tmp;
    const std::size_t fds = OpenDescriptorCount();
    // The sorter lives inside the try, so unwinding destroys it before the catch checks anything.
    try {
      RecordSorter sorter(keys, 16 << 10);
      for (std::size_t i = 0; i < records.size(); ++i) {
        // The keys "city,name" use no position, so 0, 0 serves for every record.
        sorter.Add(records[i], 0, 0);
        if (!whileMerging && i == records.size() / 2) {
          ASSERT_GT(sorter.runCount(), 0u);
          throw std::runtime_error("cut short");
        }
      }
      PoiRecord r;
      for (int i = 0; i < 100; ++i) ASSERT_TRUE(sorter.Next(r));
      throw std::runtime_error("cut short");
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "cut short");
    }
    EXPECT_EQ(OpenDescriptorCount(), fds) << (whileMerging ? "while merging" : "while adding");
    EXPECT_TRUE(tmp.empty()) << (whileMerging ? "while merging" : "while adding");
  }
}

#ifndef _WIN32
// A scratch file that cannot grow, as on a full disk: the limit on the
// size of a file that the process writes makes it fail with EFBIG.
TEST(RecordSorter, AFailingScratchFileIsAnIoError) {
  const std::vector<PoiRecord> records = ManyRecords();
  const TempFolderOfItsOwn tmp;
  const std::size_t fds = OpenDescriptorCount();
  // The old limit is saved so that it can be restored; the checks below run only after it is.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Beyond the limit the system would end the process with SIGXFSZ.
  const auto signalBefore = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  // Only the soft limit drops, to 100 << 10 = 102400 bytes. With the hard limit unchanged, the old
  // soft limit can be restored without privileges.
  small.rlim_cur = 100 << 10;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  try {
    // A 16 KiB budget makes the records spill, so the scratch file grows past the limit and a
    // write fails.
    RecordSorter sorter(ParseSortKeys("name"), 16 << 10);
    for (const PoiRecord& r : records) sorter.Add(r, 0, 0);
    PoiRecord r;
    while (sorter.Next(r)) {
    }
  } catch (const IoError& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  // Limit and signal handling are restored before anything is checked, so the rest of the test
  // program writes under the old settings.
  std::signal(SIGXFSZ, signalBefore);
  // The sorter must report the failure as the IoError that MakeIoError gives for EFBIG, and still
  // close and delete its scratch file.
  EXPECT_EQ(error, MakeIoError(EFBIG).what());
  EXPECT_EQ(OpenDescriptorCount(), fds);
  EXPECT_TRUE(tmp.empty());
}
#endif

}  // namespace
}  // namespace poi
