// The table of formats: how names and paths choose a format.

#include <gtest/gtest.h>

#include <string>

#include "formats/format_table.h"

namespace poi {
namespace {

// Checks how the format table picks a format from a name or from a path. KeyOf turns each lookup
// result into its key, or "(none)" for a null result, so every case compares plain strings.
// FormatOfTypeKey matches a path's last three characters, folding only ASCII letters. FormatNamed
// matches whole names. FormatOfPath goes by the last ending in any letter case, and never picks
// the table format.
std::string KeyOf(const FileFormat* f) { return f ? std::string(f->key) : "(none)"; }

TEST(FormatTable, TypeKeyIsThePathsLastThreeCharacters) {
  struct Case {
    const char* path;
    const char* key;
    const char* edge;
  } cases[] = {
      {"in.csv", "csv", "lower case"},
      {"OUT.Csv", "csv", "mixed case"},
      {"/poi/listcsv", "csv", "no '.'"},
      {"X.DAT", "dat", "upper case"},
      {"a.asc", "asc", "ASC"},
      {"dat", "dat", "the whole path"},
      {"ab", "(none)", "a short path is its own key"},
      {"in.\xC3\xA4sc", "(none)", "only a to z fold"},
      {"in.txt", "(none)", "other text"},
      {"x.gpx", "(none)", "a whole extension is no type key"},
  };
  // A path shorter than three characters gives no key; "in.\xC3\xA4sc" ends in a non-ASCII byte
  // and "sc", and only a to z are folded.
  for (const Case& c : cases) EXPECT_EQ(KeyOf(FormatOfTypeKey(c.path)), c.key) << c.edge;
}

TEST(FormatTable, NamesFoldOnlyAsciiLetters) {
  EXPECT_EQ(KeyOf(FormatNamed("dat")), "dat");
  EXPECT_EQ(KeyOf(FormatNamed("CsV")), "csv");
  // Names are matched whole with no trimming, so a trailing space or an empty name finds nothing.
  EXPECT_EQ(KeyOf(FormatNamed("asc ")), "(none)");
  EXPECT_EQ(KeyOf(FormatNamed("")), "(none)");
}

TEST(FormatTable, EveryFormatHasAUniqueNameAndAWayIn) {
  for (const FileFormat& f : FileFormats()) {
    // Each key must lead back to its own entry, so a key used twice would return the earlier entry
    // and fail here.
    EXPECT_EQ(FormatNamed(f.key), &f) << f.key;
    EXPECT_TRUE(f.canRead() || f.canWrite()) << f.key;
    // A table is a .csv file to spreadsheets, and .csv stays our CSV: the
    // table is chosen by its name alone.
    if (f.key != "table") {
      EXPECT_TRUE(!f.typeKey.empty() || !f.endings.empty()) << f.key << " cannot be chosen by a path";
    }
    for (std::string_view ending : f.endings) {
      // Prefixing "x" turns the bare ending into a path, so no other format may claim that ending
      // first.
      EXPECT_EQ(FormatOfPath("x" + std::string(ending)), &f) << ending;
    }
  }
}

TEST(FormatTable, EndingsChooseInAnyLetterCase) {
  struct Case {
    const char* path;
    const char* key;
    const char* edge;
  } cases[] = {
      {"OUT.GPX", "gpx", "upper case"},
      {"Karte.Kml", "kml", "mixed case"},
      {"a.GeoJSON", "geojson", "the ending's own mixed case"},
      {"a.JSON", "geojson", "the second ending of a format"},
      {"x.NDJSON", "geojsonseq", "a sequence"},
      {"bayern.OSM.PBF", "osm", "two parts"},
      {"bayern.pbf", "osm", "the bare .pbf"},
      {"x.gpx.kml", "kml", "only the last ending counts"},
      {"x.gp", "(none)", "a cut ending"},
      {"gpx", "(none)", "no dot"},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyOf(FormatOfPath(c.path)), c.key) << c.path << ": " << c.edge;
}

TEST(FormatTable, TheTableIsNeverChosenByAPath) {
  for (const char* path : {"list.csv", "list.table", "list.txt", "list.tsv"}) {
    const FileFormat* f = FormatOfPath(path);
    // A null result is allowed, because a path may choose no format at all.
    EXPECT_TRUE(f == nullptr || f->key != "table") << path;
  }
  EXPECT_EQ(KeyOf(FormatOfPath("list.csv")), "csv");
}

TEST(FormatTable, NameListsFollowTheTable) {
  // Only the first thirteen characters are compared, which fixes the order of the first three
  // names for either argument.
  EXPECT_EQ(FormatNameList(false).substr(0, 13), "dat, csv, asc");
  EXPECT_EQ(FormatNameList(true).substr(0, 13), "dat, csv, asc");
}

}  // namespace
}  // namespace poi
