// What carries a record's properties between formats: names folded as
// people mean them, the one table of field names, the builder that gives a
// named value its field or keeps it as a property, the count of properties
// that an output cannot hold, and the point that stands for a line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/fields/field_names.h"
#include "formats/fields/map_fields.h"
#include "formats/run_notes.h"
#include "geo/line_point.h"
#include "poi/errors.h"
#include "poi/text_fold.h"

namespace poi {
namespace {

// Each pair folds to equal strings or not, with and without accent stripping. For example, Café
// and CAFE differ until accents are stripped, a decomposed e with a combining acute equals the
// precomposed é, and ß folds to ss.
TEST(TextFolder, FoldsAsPeopleCompareNames) {
  struct Case {
    const char* a;
    const char* b;
    bool stripAccents;
    bool same;
  } cases[] = {
      {"Straße", "STRASSE", false, true},
      {"ΟΔΟΣ", "οδος", false, true},  // final sigma
      {"Café", "CAFE", false, false},
      {"Café", "CAFE", true, true},
      {"Cafe\xCC\x81", "café", false, true},  // e and a combining acute, as macOS writes it
      {"Müller", "Mueller", true, false},     // no German spelling rules: ü is u
      {"Zu\xE2\x80\x8B" "ckerhut", "zuckerhut", false, true},  // a zero-width space shows nothing
      {"ﬁsch", "FISCH", false, true},
      {"\xFF", "\xFF", false, true},  // no UTF-8: its own fold
  };
  TextFolder folder;
  for (const Case& c : cases) {
    // The first fold is copied into a std::string before the second call, so the comparison holds
    // even if a fold's result refers to storage that the next call reuses.
    const std::string a(folder.Fold(c.a, c.stripAccents));
    EXPECT_EQ(a == folder.Fold(c.b, c.stripAccents), c.same) << c.a << " / " << c.b;
  }
}

// In Map scope only text fields are named, because the geometry gives the position. Table scope
// also names coordinate columns as NamedField{true, …, Coord}, despite unit suffixes such as [DG]
// or (WGS84), surrounding blanks or no-break spaces, and the folding of Ä and ß.
TEST(FieldNames, OneTableForEveryReader) {
  struct Case {
    const char* name;
    NameScope scope;
    std::optional<NamedField> field;
  } cases[] = {
      {"name", NameScope::Map, NamedField{false, TextField::Name}},
      {"Titel", NameScope::Map, NamedField{false, TextField::Name}},
      {"STRASSE", NameScope::Map, NamedField{false, TextField::Street}},
      {"Straße", NameScope::Map, NamedField{false, TextField::Street}},
      {"addr:street", NameScope::Map, NamedField{false, TextField::Street}},
      {"ogr_street", NameScope::Map, NamedField{false, TextField::Street}},
      {"ogr:description", NameScope::Map, NamedField{false, TextField::Remark}},
      {"  PLZ\xC2\xA0", NameScope::Map, NamedField{false, TextField::PostCode}},
      {"zip", NameScope::Map, NamedField{false, TextField::PostCode}},
      {"Town", NameScope::Map, NamedField{false, TextField::City}},
      {"house_number", NameScope::Map, NamedField{false, TextField::HouseNumber}},
      {"Kommentar", NameScope::Map, NamedField{false, TextField::Remark}},
      {"lon", NameScope::Map, std::nullopt},  // a map format has a geometry
      {"lon", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      {"LÄNGENGRAD", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      {"long", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      {"Long./N", NameScope::Table, NamedField{true, TextField::Name, Coord::Y}},
      {"L\xC3\xA4ngengrad [DG]", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      {"Breitengrad[DG]", NameScope::Table, NamedField{true, TextField::Name, Coord::Y}},
      {"lat (WGS84)", NameScope::Table, NamedField{true, TextField::Name, Coord::Y}},
      {"Breite [\xC2\xB0]", NameScope::Table, NamedField{true, TextField::Name, Coord::Y}},
      {"geo_Longitude", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      {"WGS84_LAT", NameScope::Table, NamedField{true, TextField::Name, Coord::Y}},
      {"koord_x", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      {"geo_lon [DG]", NameScope::Table, NamedField{true, TextField::Name, Coord::X}},
      // Units and groups count for the position only, and a number in
      // brackets tells two columns of one name apart.
      {"geo_name", NameScope::Table, std::nullopt},
      {"Name [Text]", NameScope::Table, std::nullopt},
      {"X (2)", NameScope::Table, std::nullopt},
      {"geo_lat", NameScope::Map, std::nullopt},
      {"Feld 7", NameScope::Table, NamedField{false, TextField::Extra7}},
      {"Feld 7", NameScope::Map, std::nullopt},
      {"name:de", NameScope::Map, std::nullopt},
      {"Telefon", NameScope::Table, std::nullopt},
      {"", NameScope::Table, std::nullopt},
  };
  TextFolder folder;
  for (const Case& c : cases) EXPECT_EQ(FieldNamed(c.name, c.scope, folder), c.field) << c.name;
}

// A record built from the named values of one element.
PoiRecord Build(const std::vector<std::pair<std::string, std::string>>& named, const char* name = nullptr) {
  // Build's record starts empty (Clear) and takes the builder's fields and properties through
  // Finish. The EXPECT_TRUE reports any Finish that returns false.
  RunNotes notes;
  MapRecordBuilder builder(notes);
  builder.Start(7);
  // The element's own name is set before any property is added, so a named "name" value finds the
  // Name field already full.
  if (name != nullptr) builder.Name() = name;
  for (const auto& [key, value] : named) builder.AddProperty(key, value);
  builder.SetGeometry(6.9, 50.9);
  PoiRecord record;
  record.Clear();
  EXPECT_TRUE(builder.Finish(record, FormatSettings{}));
  return record;
}

// Pairs are rendered as key=value in the order the record stores them, so a test can compare order
// as well as content.
std::vector<std::string> Properties(const PoiRecord& r) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < r.propertyCount(); ++i) {
    out.push_back(std::string(r.property(i).key) + "=" + std::string(r.property(i).value));
  }
  return out;
}

// The first value for a field fills it, so city sets City and Ort stays a property. Names of no
// field, such as amenity and name:ru, stay too. The kept properties keep their input order.
TEST(MapRecordBuilder, NamedValuesFillEmptyFieldsAndTheRestStaysInOrder) {
  const PoiRecord r = Build({{"Name", "Dom"},
                             {"Straße", "Domkloster"},
                             {"amenity", "place_of_worship"},
                             {"zip", "50667"},
                             {"city", "Köln"},
                             {"Ort", "Cologne"},
                             {"name:ru", "Кёльнский собор"}});
  EXPECT_EQ(r.text(TextField::Name), "Dom");
  EXPECT_EQ(r.text(TextField::Street), "Domkloster");
  EXPECT_EQ(r.text(TextField::PostCode), "50667");
  EXPECT_EQ(r.text(TextField::City), "Köln") << "the first wins";
  EXPECT_EQ(Properties(r),
            (std::vector<std::string>{"amenity=place_of_worship", "Ort=Cologne", "name:ru=Кёльнский собор"}));
}

TEST(MapRecordBuilder, AFieldOfTheElementItselfWinsOverANamedValue) {
  const PoiRecord r = Build({{"name", "Property"}, {"addr:city", "Köln"}}, "Element");
  EXPECT_EQ(r.text(TextField::Name), "Element");
  // addr:city fills City directly and is not kept as a property, unlike the name that lost to the
  // element's own.
  EXPECT_EQ(r.text(TextField::City), "Köln") << "our own key goes to its field directly";
  EXPECT_EQ(Properties(r), std::vector<std::string>{"name=Property"});
}

// A value of kind Json never fills a text field, even under a field's name, and it stays a
// property with its kind kept.
TEST(MapRecordBuilder, JsonValuesAndNamesOfNoFieldStayProperties) {
  RunNotes notes;
  MapRecordBuilder builder(notes);
  builder.Start(1);
  builder.AddProperty("name", "42", PropertyKind::Json);
  builder.AddProperty("ele", "12.5", PropertyKind::Json);
  builder.SetGeometry(1, 2);
  PoiRecord r;
  r.Clear();
  ASSERT_TRUE(builder.Finish(r, FormatSettings{}));
  EXPECT_EQ(r.text(TextField::Name), "") << "a number is no name";
  ASSERT_EQ(r.propertyCount(), 2u);
  EXPECT_EQ(r.property(0).kind, PropertyKind::Json);
  EXPECT_EQ(r.property(1).value, "12.5");
}

// Sink collects each text handed to FirstWarning, in order.
class Sink : public WarningSink {
 public:
  void FirstWarning(Warning, std::string_view text) override { texts.emplace_back(text); }
  std::vector<std::string> texts;
};

// Record i carries amenity and keys k10 upward, min(12, 15 − i) of them, so k10 is on 15 records
// and k21 on 4. The warning names the ten most frequent keys with their counts and sums up the
// other three (k19, k20, k21).
TEST(RunNotes, DroppedPropertiesAreOneWarningWithTheMostFrequentKeys) {
  RunNotes notes;
  Sink sink;
  notes.SetSink(&sink);
  PoiRecord r;
  for (int i = 0; i < 15; ++i) {
    r.Clear();
    r.AddProperty("amenity", "fuel");
    // Twelve more keys, each on fewer records than the one before.
    for (int k = 0; k < 12 && k < 15 - i; ++k) r.AddProperty("k" + std::to_string(10 + k), "x");
    notes.DropProperties(r, "DAT");
  }
  EXPECT_TRUE(sink.texts.empty()) << "nothing is said before the end";
  notes.ReportDroppedProperties();
  ASSERT_EQ(sink.texts.size(), 1u);
  EXPECT_EQ(sink.texts[0],
            "DAT nimmt keine Eigenschaften auf; ausgelassen: amenity (15), k10 (15), k11 (14), k12 (13), k13 (12), "
            "k14 (11), k15 (10), k16 (9), k17 (8), k18 (7) und 3 weitere Schlüssel");
  // The count is of dropped key/value pairs over all records: 15 for amenity plus the 15 down to 4
  // for k10 to k21.
  EXPECT_EQ(notes.droppedProperties(), 15u + 15 + 14 + 13 + 12 + 11 + 10 + 9 + 8 + 7 + 6 + 5 + 4);
  EXPECT_EQ(notes.warnings(Warning::DroppedProperties), 1u);
}

// Under strict, a record without properties passes, and the first record with any throws
// WarningError. The message lists its keys in record order.
TEST(RunNotes, UnderStrictTheFirstDroppedPropertyEndsTheRun) {
  RunNotes notes;
  notes.SetStrict(true);
  PoiRecord r;
  r.Clear();
  notes.DropProperties(r, "CSV");  // nothing to drop
  r.AddProperty("amenity", "fuel");
  r.AddProperty("@id", "node/1");
  try {
    notes.DropProperties(r, "CSV");
    FAIL() << "no error";
  } catch (const WarningError& e) {
    EXPECT_EQ(std::string(e.what()), "CSV nimmt keine Eigenschaften auf; der Datensatz hat amenity, @id");
  }
}

TEST(RunNotes, SkippedElementsAreNamedUpToTen) {
  RunNotes notes;
  Sink sink;
  notes.SetSink(&sink);
  // Skip takes a function that builds the element's description. All twelve skips are counted, but
  // only the first ten descriptions reach the sink.
  for (int i = 1; i <= 12; ++i) notes.Skip([i] { return "Linie " + std::to_string(i); });
  EXPECT_EQ(notes.skipped(), 12u);
  EXPECT_EQ(notes.warnings(Warning::SkippedElement), 12u);
  ASSERT_EQ(sink.texts.size(), 10u);
  EXPECT_EQ(sink.texts.back(), "Linie 10");
}

// On the 60-degree line the first segment (2 degrees east) and the second (1 degree north) are
// equally long. Half the total length therefore ends exactly at the corner (2, 60).
TEST(LineMiddle, IsHalfwayAlongTheLength) {
  struct Case {
    std::vector<PlanePoint> line;
    PlanePoint middle;
    const char* edge;
  } cases[] = {
      {{{0, 0}, {2, 0}}, {1, 0}, "one segment"},
      {{{0, 0}, {0, 1}, {0, 4}}, {0, 2}, "the middle lies in the longer segment"},
      {{{5, 5}}, {5, 5}, "a single point"},
      {{{3, 3}, {3, 3}}, {3, 3}, "no length"},
      // At 60 degrees a degree of longitude is half as long as one of
      // latitude: 2 degrees east are as long as 1 degree north.
      {{{0, 60}, {2, 60}, {2, 61}}, {2, 60}, "longitudes shrink with the latitude"},
  };
  for (const Case& c : cases) {
    const PlanePoint m = LineMiddle(c.line);
    // The 0.01 tolerance leaves room for the latitude scaling of the last case.
    EXPECT_NEAR(m.x, c.middle.x, 0.01) << c.edge;
    EXPECT_NEAR(m.y, c.middle.y, 0.01) << c.edge;
  }
}

}  // namespace
}  // namespace poi
