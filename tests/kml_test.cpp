// KML as web maps, GDAL and this program write it: every named value goes
// to a field or stays as a property, a free-text address fills the fields,
// and every geometry gives points or a skip that names it.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "format_test_util.h"
#include "formats/fields/map_fields.h"
#include "formats/kml/kml_format.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::WriteFile;

constexpr std::string_view kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\" "
    "xmlns:gx=\"http://www.google.com/kml/ext/2.2\"><Document>\n";
constexpr std::string_view kTail = "</Document></kml>\n";

// Wraps placemarks between kHead and kTail, so each test input is a whole document in which gx:
// elements are bound.
std::string Kml(std::string_view placemarks) { return std::string(kHead).append(placemarks).append(kTail); }

// Reads records through MakeKmlReader until Read returns false, and gives them in file order;
// warnings go into the caller's notes.
std::vector<PoiRecord> ReadKml(std::string_view kml, RunNotes& notes, const FormatSettings& settings = {}) {
  test::InputOf in(kml);
  const std::unique_ptr<RecordReader> reader = MakeKmlReader(in.file, settings, notes);
  std::vector<PoiRecord> records;
  PoiRecord record;
  for (;;) {
    // The same record is refilled on each pass, so it is cleared first: each stored copy then
    // starts from an empty record, whatever Read resets itself.
    record.Clear();
    if (!reader->Read(record, settings)) break;
    records.push_back(record);
  }
  return records;
}

// For tests that do not look at warnings; the notes are dropped.
std::vector<PoiRecord> ReadKml(std::string_view kml) {
  RunNotes notes;
  return ReadKml(kml, notes);
}

// Runs the writer in its required order, Begin, one Write per record, then End, and only then
// takes the collected bytes, so everything End emits is part of the result.
std::string WriteKml(const std::vector<PoiRecord>& records, RunNotes& notes) {
  test::OutputCollector out;
  const FormatSettings settings;
  const std::unique_ptr<RecordWriter> writer = MakeKmlWriter(out.file, settings, notes);
  writer->Begin(settings);
  for (const PoiRecord& r : records) writer->Write(r, settings);
  writer->End(settings);
  return out.bytes();
}

// Street, house number, postcode and city, joined by '|'.
std::string Address(const PoiRecord& r) {
  // Empty fields show as neighbouring bars, so "|||" stands for a record with no address at all.
  return r.text(TextField::Street) + "|" + r.text(TextField::HouseNumber) + "|" + r.text(TextField::PostCode) + "|" +
         r.text(TextField::City);
}

// Keeps the record's order of properties, so comparing with a vector checks order as well as
// content.
std::vector<std::string> Properties(const PoiRecord& r) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < r.propertyCount(); ++i) {
    out.push_back(std::string(r.property(i).key) + "=" + std::string(r.property(i).value));
  }
  return out;
}

// Every text, the position and the properties, for comparing records.
std::string Everything(const PoiRecord& r) {
  // Covers every text field the tests set, so the round trip compares more than the address.
  std::string s;
  for (TextField f : {TextField::Header, TextField::Name, TextField::Remark, TextField::Street,
                      TextField::HouseNumber, TextField::PostCode, TextField::City, TextField::Extra7,
                      TextField::Extra9}) {
    s += r.text(f) + "|";
  }
  // std::to_string prints a double with six decimals, so positions are compared only to that
  // precision here.
  s += std::to_string(r.x()) + "," + std::to_string(r.y());
  for (const std::string& p : Properties(r)) s += "|" + p;
  return s;
}

// The keys of the <Data> elements of a written file, in order.
std::vector<std::string> DataKeys(const std::string& kml) {
  std::vector<std::string> keys;
  // Captures the name attribute as it stands in the file, entities unresolved, which is why an
  // escaped key is listed with its character references.
  static const std::regex kData("<Data name=\"([^\"]*)\">");
  for (auto it = std::sregex_iterator(kml.begin(), kml.end(), kData); it != std::sregex_iterator(); ++it) {
    keys.push_back((*it)[1]);
  }
  return keys;
}

// ---- Named values -----------------------------------------------------------

struct Named {
  const char* what;
  // The Placemark element read on its own.
  std::string placemark;
  // Street|Nr|PLZ|Ort, and the properties left.
  std::string address;
  // The properties left after the fields are filled, as key=value in order.
  std::vector<std::string> properties;
};

void PrintTo(const Named& n, std::ostream* os) { *os << n.what; }

// The second case shows that poi:street_esc has its %0A decoded into a line break and that
// addr_city counts like addr:city, while "Strasse" stays a property. The last case shows that an
// empty value under a key that names a field (Stadt) fills nothing and is not kept, whereas an
// empty value under any other key (Fax) stays.
const Named kNamed[] = {
    {"a web map's Data with German names and display names",
     "<Placemark><name>Dom</name><ExtendedData>"
     "<Data name=\"Straße\"><displayName>Straße</displayName><value>Domkloster</value></Data>"
     "<Data name=\"Hausnr.\"><value>4</value></Data><Data name=\"PLZ\"><value>50667</value></Data>"
     "<Data name=\"Ort\"><displayName>Ort</displayName><value>Köln</value></Data>"
     "<Data name=\"Telefon\"><value>0221 17940200</value></Data></ExtendedData>"
     "<Point><coordinates>6.958,50.941</coordinates></Point></Placemark>",
     "Domkloster|4|50667|Köln",
     {"Telefon=0221 17940200"}},
    {"our own keys, escaped and with GDAL's underscore, before any name that stands for a field",
     "<Placemark><ExtendedData><Data name=\"Strasse\"><value>Andere</value></Data>"
     "<Data name=\"poi:street_esc\"><value>Dom%0Akloster</value></Data>"
     "<Data name=\"addr_city\"><value>Köln</value></Data></ExtendedData>"
     "<Point><coordinates>6.958,50.941</coordinates></Point></Placemark>",
     "Dom\nkloster|||Köln",
     {"Strasse=Andere"}},
    {"any other key is a property, in order, with any text",
     "<Placemark><name>Dom</name><ExtendedData>"
     "<Data name=\"name:de\"><value>Kölner Dom</value></Data><Data name=\"@id\"><value>way/4532022</value></Data>"
     "<Data name=\"Feld 7\"><value>sieben</value></Data><Data name=\"name\"><value>Hohe Domkirche</value></Data>"
     "<Data name=\"название\"><value>Кёльнский собор</value></Data>"
     "<Data name=\"όνομα\"><value>Καθεδρικός</value></Data>"
     "<Data name=\"名前\"><value>ケルン大聖堂</value></Data><Data name=\"leer\"><value/></Data>"
     "<Data name=\"a &amp; &quot;b&quot;\"><value> &lt;x&gt; </value></Data>"
     "</ExtendedData><Point><coordinates>6.958,50.941</coordinates></Point></Placemark>",
     "|||",
     {"name:de=Kölner Dom", "@id=way/4532022", "Feld 7=sieben", "name=Hohe Domkirche", "название=Кёльнский собор",
      "όνομα=Καθεδρικός", "名前=ケルン大聖堂", "leer=", "a & \"b\"= <x> "}},
    {"SchemaData as GDAL writes it, empty values of its schema included",
     "<Placemark><ExtendedData><SchemaData schemaUrl=\"#s\"><SimpleData name=\"ogr_zip\">50667</SimpleData>"
     "<SimpleData name=\"Stadt\"></SimpleData><SimpleData name=\"Fax\"></SimpleData></SchemaData></ExtendedData>"
     "<Point><coordinates>6.958,50.941</coordinates></Point></Placemark>",
     "||50667|",
     {"Fax="}},
};

class KmlNamedValues : public ::testing::TestWithParam<Named> {};

// Each placemark must give exactly one record with the expected address and remaining properties.
TEST_P(KmlNamedValues, FillTheFieldsTheyNameAndTheRestStay) {
  const Named& n = GetParam();
  const std::vector<PoiRecord> records = ReadKml(Kml(n.placemark));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Address(records[0]), n.address);
  EXPECT_EQ(Properties(records[0]), n.properties);
}

// Test names are the first 60 characters of what NameOf makes of each description.
INSTANTIATE_TEST_SUITE_P(Table, KmlNamedValues, ::testing::ValuesIn(kNamed),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// Written by ogr2ogr 3.6 from gdal-pois.geojson: SimpleData under the
// GeoJSON's keys, nothing for a null.
TEST(KmlNamedValues, GdalWrittenKmlGivesFieldsAndProperties) {
  // The file comes from the test data folder named by POI_TEST_DATA and holds two placemarks.
  const std::vector<PoiRecord> records = ReadKml(ReadFile(std::string(POI_TEST_DATA) + "/kml/gdal-pois.kml"));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text(TextField::Name), "Dom");
  EXPECT_EQ(records[0].text(TextField::Remark), "Kathedrale");
  EXPECT_EQ(Address(records[0]), "Domkloster|4|50667|Köln");
  EXPECT_EQ(Properties(records[0]), (std::vector<std::string>{"Telefon=0221 17940200", "name:de=Kölner Dom",
                                                              "@id=way/4532022", "Feld 7=sieben", "Plätze=4000"}));
  EXPECT_EQ(records[1].text(TextField::Name), "Σύνταγμα");
  EXPECT_EQ(Address(records[1]), "|||Αθήνα");
  EXPECT_EQ(Properties(records[1]), (std::vector<std::string>{"name:de=Syntagma-Platz", "@id=node/1"}));
  // Compared exactly: the longitude must parse to the same double as the literal.
  EXPECT_EQ(records[1].x(), 23.7348);
}

// ---- Round trip ------------------------------------------------------------

// What we write comes back as the same record, and writing that again gives
// the same bytes: properties in order after our fields, the address
// element no second copy of the fields.
TEST(KmlRoundTrip, KeepsFieldsAndPropertiesInOrder) {
  // Three placemarks: one whose fields come from Data and a matching address, one whose fields our
  // address form cannot separate, and one with a free-text address.
  const std::string input = Kml(
      "<Placemark><name>Dom</name><address>Domkloster 4, 50667 Köln</address><ExtendedData>"
      "<Data name=\"name:de\"><value>Kölner Dom</value></Data><Data name=\"Straße\"><value>Domkloster</value></Data>"
      "<Data name=\"Hausnummer\"><value>4</value></Data><Data name=\"@id\"><value>way/4532022</value></Data>"
      "<Data name=\"Feld 7\"><value>sieben</value></Data><Data name=\"название\"><value>собор</value></Data>"
      "<Data name=\"όνομα\"><value>Καθεδρικός</value></Data><Data name=\"名前\"><value>大聖堂</value></Data>"
      "<Data name=\"tab&#9;and&#10;line\"><value>a&#13;b</value></Data>"
      "</ExtendedData><Point><coordinates>6.958,50.941</coordinates></Point></Placemark>\n"
      // Fields that our address form cannot tell apart still come back.
      "<Placemark><name>Hof</name><ExtendedData><Data name=\"addr:street\"><value>Am Markt, Hinterhaus</value></Data>"
      "<Data name=\"addr:city\"><value>Bonn</value></Data><Data name=\"Farbe\"><value>rot</value></Data>"
      "</ExtendedData><Point><coordinates>7.1,50.7</coordinates></Point></Placemark>\n"
      // A free-text address that is no form of the fields stays.
      "<Placemark><address>Hinter dem Dom</address><ExtendedData><Data name=\"x\"><value>1</value></Data>"
      "</ExtendedData><Point><coordinates>7,50</coordinates></Point></Placemark>\n");
  // One set of notes serves every read and write below, so the final check covers warnings from
  // all of them.
  RunNotes notes;
  const std::vector<PoiRecord> first = ReadKml(input, notes);
  ASSERT_EQ(first.size(), 3u);
  // Street and house number come from Data; postcode and city come from the <address>, which
  // agrees with them.
  EXPECT_EQ(Address(first[0]), "Domkloster|4|50667|Köln");
  EXPECT_EQ(Properties(first[0]), (std::vector<std::string>{"name:de=Kölner Dom", "@id=way/4532022", "Feld 7=sieben",
                                                            "название=собор", "όνομα=Καθεδρικός", "名前=大聖堂",
                                                            "tab\tand\nline=a\rb"}));
  // The address that fits no form is kept as the property "address" and comes after the Data
  // properties, although the element stood before ExtendedData.
  EXPECT_EQ(Properties(first[2]), (std::vector<std::string>{"x=1", "address=Hinter dem Dom"}));

  const std::string written = WriteKml(first, notes);
  // Our fields are written first as addr: keys, then the properties in their order. The second
  // record writes street and city as Data as well, and the third keeps "address" as Data. The
  // tab-and-line key stays as character references in the attribute.
  EXPECT_EQ(DataKeys(written),
            (std::vector<std::string>{"addr:street", "addr:housenumber", "addr:postcode", "addr:city", "name:de",
                                      "@id", "Feld 7", "название", "όνομα", "名前", "tab&#9;and&#10;line",
                                      "addr:street", "addr:city", "Farbe", "x", "address"}));
  // Street and city are joined with ", " into an <address> element; reading it back gives no
  // second copy, because the addr: Data already fill those fields.
  EXPECT_NE(written.find("<address>Am Markt, Hinterhaus, Bonn</address>"), std::string::npos) << written;

  // Reading the written file must give equal records, and writing them again must give identical
  // bytes.
  const std::vector<PoiRecord> second = ReadKml(written, notes);
  ASSERT_EQ(second.size(), first.size());
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(Everything(second[i]), Everything(first[i])) << i;
  EXPECT_EQ(WriteKml(second, notes), written);
  EXPECT_EQ(notes.warnings(), 0u);
}

// ---- <address> -------------------------------------------------------------

struct AddressCase {
  // The text put into the <address> element.
  const char* address;
  std::string data;  // <Data> elements
  // Street|Nr|PLZ|Ort as read.
  std::string fields;
  // What stays as properties, the whole address under "address" when it is not used.
  std::vector<std::string> properties;
};

// The accepted form is "street [number], [postcode] city", with whitespace around the address
// trimmed. In "Straße des 17. Juni 135, 10623 Berlin" only the last word before the comma is the
// number, so the street keeps its inner digits. Data are read first: an address that agrees with
// them fills the fields they leave empty, while one that disagrees (Ort "Cologne") adds nothing,
// not even its street, and stays whole as a property, as does one with a third part, a doubled
// space or a single word.
TEST(KmlAddress, CommonFormFillsEmptyFieldsAnythingElseStays) {
  const AddressCase cases[] = {
      {"Domkloster 4, 50667 Köln", "", "Domkloster|4|50667|Köln", {}},
      {"Domkloster, 50667 Köln", "", "Domkloster||50667|Köln", {}},
      {"Domkloster 4, Köln", "", "Domkloster|4||Köln", {}},
      {"Straße des 17. Juni 135, 10623 Berlin", "", "Straße des 17. Juni|135|10623|Berlin", {}},
      {"Bahnhofstrasse 1, 8001 Zürich", "", "Bahnhofstrasse|1|8001|Zürich", {}},
      {"\n  Domkloster 4, 50667 Köln\n", "", "Domkloster|4|50667|Köln", {}},
      // The data first; the address fills what they leave empty.
      {"Domkloster 4, 50667 Köln", "<Data name=\"PLZ\"><value>50667</value></Data>", "Domkloster|4|50667|Köln", {}},
      {"Domkloster, Köln", "<Data name=\"addr:housenumber\"><value>4</value></Data>", "Domkloster|4||Köln", {}},
      // An address that says something else than the fields: nothing of it
      // goes into them.
      {"Domkloster 4, 50667 Köln",
       "<Data name=\"Ort\"><value>Cologne</value></Data>",
       "|||Cologne",
       {"address=Domkloster 4, 50667 Köln"}},
      {"Domkloster 4, 50667 Köln, Deutschland", "", "|||", {"address=Domkloster 4, 50667 Köln, Deutschland"}},
      {"Domkloster 4,  50667 Köln", "", "|||", {"address=Domkloster 4,  50667 Köln"}},
      {"Köln", "", "|||", {"address=Köln"}},
      {"", "", "|||", {}},
  };
  // Each case gets its own document with the address before the ExtendedData.
  for (const AddressCase& c : cases) {
    const std::vector<PoiRecord> records =
        ReadKml(Kml(std::string("<Placemark><address>") + c.address + "</address><ExtendedData>" + c.data +
                    "</ExtendedData><Point><coordinates>7,50</coordinates></Point></Placemark>"));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(Address(records[0]), c.fields) << c.address;
    EXPECT_EQ(Properties(records[0]), c.properties) << c.address;
  }
}

// ---- Writing ---------------------------------------------------------------

PoiRecord Sample() {
  // Cleared first so that only the texts set here are present. Both coordinate pairs get the same
  // values, and setting street and city makes every write start with the Data keys addr:street and
  // addr:city.
  PoiRecord r;
  r.Clear();
  r.AssignText(TextField::Header, kDefaultHeader);
  r.AssignText(TextField::Name, "Dom");
  r.AssignText(TextField::Street, "Domkloster");
  r.AssignText(TextField::City, "Köln");
  for (Coord c : {Coord::X, Coord::X2}) r.SetCoord(c, 6.5);
  for (Coord c : {Coord::Y, Coord::Y2}) r.SetCoord(c, 50.5);
  return r;
}

// A key that reading takes for one of our fields is written once: as that
// field where the record left it empty, not at all where it only repeats
// it, and otherwise left out with a warning.
TEST(KmlWriter, KeysOfOurFieldsAreWrittenOnce) {
  struct Case {
    const char* key;
    const char* value;
    // Data keys expected after addr:street and addr:city.
    std::vector<std::string> keys;  // after addr:street, addr:city
    // Whether the write counts one DroppedProperties warning.
    bool warned;
    // Read back: the postcode, the header and the properties.
    std::string back;
  } cases[] = {
      {"Farbe", "rot", {"Farbe"}, false, "|Dynamic POI|Farbe=rot"},
      {"addr:street", "Domkloster", {}, false, "|Dynamic POI"},
      {"addr_city", "Bonn", {}, true, "|Dynamic POI"},
      {"poi:street_esc", "Dom%0Akloster", {}, true, "|Dynamic POI"},
      {"addr:postcode", "50667", {"addr:postcode"}, false, "50667|Dynamic POI"},
      {"poi_header", "Trava", {"poi:header"}, false, "|Trava"},
      {"poi:x2", "7", {}, true, "|Dynamic POI"},
      {"poi:name", "Dom", {}, false, "|Dynamic POI"},
      {"poi:remark", "Kirche", {}, true, "|Dynamic POI"},
  };
  // addr:street repeats the street and is left out silently; addr_city (Bonn), poi:street_esc (a
  // street with a line break) and poi:x2 (7) disagree with the record and are dropped with a
  // warning. addr:postcode fills the empty postcode. poi_header replaces a header still at
  // kDefaultHeader and is written as poi:header. poi:remark is dropped with a warning although the
  // remark is empty.
  for (const Case& c : cases) {
    PoiRecord r = Sample();
    r.AddProperty(c.key, c.value);
    RunNotes notes;
    const std::string written = WriteKml({r}, notes);
    std::vector<std::string> keys{"addr:street", "addr:city"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    EXPECT_EQ(DataKeys(written), keys) << c.key;
    // Exactly one warning per dropped key, none otherwise.
    EXPECT_EQ(notes.warnings(Warning::DroppedProperties), c.warned ? 1u : 0u) << c.key;
    // What was written comes back in the field that the key names.
    const std::vector<PoiRecord> back = ReadKml(written);
    ASSERT_EQ(back.size(), 1u);
    // The postcode and the header read back, followed by every property, all joined with '|'.
    std::string got = back[0].text(TextField::PostCode) + "|" + back[0].text(TextField::Header);
    for (const std::string& p : Properties(back[0])) got += "|" + p;
    EXPECT_EQ(got, c.back) << c.key;
    // "Domkloster" has ten bytes: a dropped street key must not have changed the street that comes
    // back.
    EXPECT_EQ(Address(back[0]).substr(0, 10), "Domkloster") << c.key;
  }
}

// XML holds no control characters but tab, LF and CR: in a property they
// become '?', counted and warned about.
// ---- Line ends ----------------------------------------------------------------

// XML's line ends hold in CDATA sections too, where GIS programs put their
// descriptions: CR LF and a lone CR are LF, also where the pieces in which
// the input arrives part a CR from its LF. A CR written as a reference is
// a CR.
TEST(KmlText, LineEndsInCdataAreLf) {
  // 200 lines make a description longer than every buffer below, so CR LF pairs fall across buffer
  // borders at many points; the prefixes "x" and "xyz" shift that alignment by one and three
  // bytes.
  std::string lines, linesLf;
  for (int i = 0; i < 200; ++i) lines += "Zeile\r\n", linesLf += "Zeile\n";
  // In the fourth case the CR LF outside the CDATA becomes LF. A CR that ends one section and an
  // LF that starts the next become two LFs, so "a\r" then "\nb" reads as "a\n\nb". The &#13; stays
  // a CR.
  struct Case {
    std::string description;
    std::string remark;
  } cases[] = {
      {"<![CDATA[eins\r\nzwei]]>", "eins\nzwei"},
      {"<![CDATA[eins\rzwei\r]]>", "eins\nzwei\n"},
      {"<![CDATA[\n\r\r\n<b>x</b>\r\n]]>", "\n\n\n<b>x</b>\n"},
      {"vor\r\n<![CDATA[a\r]]><![CDATA[\nb]]>&#13;", "vor\na\n\nb\r"},
      {"<![CDATA[" + lines + "]]>", linesLf},
      {"<![CDATA[x" + lines + "]]>", "x" + linesLf},
      {"<![CDATA[xyz" + lines + "]]>", "xyz" + linesLf},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "in.kml", Kml("<Placemark><name>A</name><description>" + c.description +
                                  "</description><Point><coordinates>6.9,50.9</coordinates></Point></Placemark>"));
    // Each buffer size reopens the file; size 1 hands the reader one byte at a time.
    for (std::size_t bufferSize : {InputFile::kDefaultBufferSize, std::size_t{1}, std::size_t{5}, std::size_t{301}}) {
      InputFile file(bufferSize);
      file.Open(dir / "in.kml");
      RunNotes notes;
      const FormatSettings settings;
      const std::unique_ptr<RecordReader> reader = MakeKmlReader(file, settings, notes);
      PoiRecord record;
      // Only the first record is needed: the description is read into the remark.
      ASSERT_TRUE(reader->Read(record, settings)) << c.description.substr(0, 40);
      EXPECT_EQ(record.text(TextField::Remark), c.remark) << c.description.substr(0, 40) << ", buffer " << bufferSize;
    }
  }
}

// The same description from a KML, as GPX, GeoJSON and CSV write it: LF
// only, where it held CR LF as \r\r\n before.
TEST(KmlText, CdataLineEndsReachEveryOutputAsLf) {
  // Runs end to end through the CLI, from one KML to each output.
  TempDir dir;
  WriteFile(dir / "in.kml",
            Kml("<Placemark><name>A</name><description><![CDATA[<b>Dom</b>\r\nKathedrale\r\n]]></description>"
                "<Point><coordinates>6.9,50.9</coordinates></Point></Placemark>"));
  // GPX escapes the markup, GeoJSON writes the LF as \n, and CSV keeps the raw LF inside the field
  // while its records still end in CR LF.
  const std::pair<const char*, const char*> cases[] = {
      {"out.gpx", "<desc>&lt;b&gt;Dom&lt;/b&gt;\nKathedrale\n</desc>"},
      {"out.geojson", "\"description\":\"<b>Dom</b>\\nKathedrale\\n\""},
      {"out.csv", "A,<b>Dom</b>\nKathedrale\n,6.90000,50.90000,,,,\r\n"},
  };
  for (const auto& [out, text] : cases) {
    const CliResult r = RunCliIn(dir, {"in.kml", out});
    ASSERT_EQ(r.status, 0) << out << ": " << r.err;
    const std::string written = ReadFile(dir / out);
    EXPECT_NE(written.find(text), std::string::npos) << out << ": " << written;
    // No CR survives in any form, neither as a reference nor as a JSON escape.
    EXPECT_EQ(written.find("&#13;"), std::string::npos) << out;
    EXPECT_EQ(written.find("\\r"), std::string::npos) << out;
  }
}

// Found by fuzzing: the address written with '?' for a control character
// in the house number came back as a street the record did not have.
TEST(KmlWriter, NoAddressElementWhereAFieldHoldsAControlCharacter) {
  // Both house numbers hold the control character \x02; the second also starts with '%' and goes
  // with an empty street.
  for (const char* number : {"4\x02", "%\x02"}) {
    PoiRecord r = Sample();
    r.AssignText(TextField::Street, number[0] == '%' ? "" : "Domkloster");
    r.AssignText(TextField::HouseNumber, number);
    RunNotes notes;
    const std::string written = WriteKml({r}, notes);
    EXPECT_EQ(written.find("<address>"), std::string::npos) << written;
    const std::vector<PoiRecord> back = ReadKml(written);
    ASSERT_EQ(back.size(), 1u);
    // The fields come back exactly as the record held them, and none of them reappears as a
    // property.
    EXPECT_EQ(Address(back[0]), Address(r)) << written;
    EXPECT_EQ(Properties(back[0]), std::vector<std::string>{}) << written;
  }
}

// Each control character in a key or value becomes '?', so three are counted as replaced, with a
// single ControlCharacter warning for the record.
TEST(KmlWriter, ControlCharactersInPropertiesAreCounted) {
  PoiRecord r = Sample();
  r.AddProperty("a\x01", "b\x02\x03");
  RunNotes notes;
  const std::string written = WriteKml({r}, notes);
  EXPECT_NE(written.find("<Data name=\"a?\"><value>b?" "?</value></Data>"), std::string::npos) << written;
  EXPECT_EQ(notes.replaced(), 3u);
  EXPECT_EQ(notes.warnings(Warning::ControlCharacter), 1u);
}

// ---- Tours -----------------------------------------------------------------

// A tour's <Update> creates Placemarks as it plays, restyles them by their
// targetId in a <Change> and removes them in a <Delete>: only those of a
// <Create> are places, and the others are no Placemarks without a geometry
// to warn about.
struct TourCase {
  const char* what;
  // Inserted between <targetHref/> and the end of the <Update>.
  std::string update;  // the elements of an <Update>
  // The names of the records read, in order; "Danach" is the placemark after the tour.
  std::vector<std::string> names;
};

void PrintTo(const TourCase& c, std::ostream* os) { *os << c.what; }

// Placemarks under a Create count whether their container is a Document or a Folder; those under a
// Change count even with a name and a Point, and those under a Delete never count.
const TourCase kTourCases[] = {
    {"a Create's placemark is a POI",
     "<Create><Document targetId=\"d\"><Placemark id=\"p\"><name>Neu</name>"
     "<Point><coordinates>7,50</coordinates></Point></Placemark></Document></Create>",
     {"Neu", "Danach"}},
    {"a Change's placemark only restyles one",
     "<Change><Placemark targetId=\"p\"><visibility>1</visibility></Placemark></Change>",
     {"Danach"}},
    {"a Change's placemark with a new position is still none of its own",
     "<Change><Placemark targetId=\"p\"><name>Anders</name>"
     "<Point><coordinates>8,51</coordinates></Point></Placemark></Change>",
     {"Danach"}},
    {"a Delete's placemark is gone",
     "<Delete><Placemark targetId=\"p\"/></Delete>",
     {"Danach"}},
    {"Create, Change and Delete in one update",
     "<Create><Document targetId=\"d\"><Placemark id=\"p\"><name>Neu</name>"
     "<Point><coordinates>7,50</coordinates></Point></Placemark></Document></Create>"
     "<Change><Placemark targetId=\"p\"><visibility>0</visibility></Placemark></Change>"
     "<Delete><Placemark targetId=\"q\"/></Delete>"
     "<Create><Folder targetId=\"d\"><Placemark><name>Auch</name>"
     "<Point><coordinates>8,51</coordinates></Point></Placemark></Folder></Create>",
     {"Neu", "Auch", "Danach"}},
};

class KmlTour : public ::testing::TestWithParam<TourCase> {};

TEST_P(KmlTour, OnlyCreatedPlacemarksArePois) {
  const TourCase& c = GetParam();
  // A Placemark after the tour counts again.
  const std::string kml =
      Kml("<gx:Tour><name>Rundgang</name><gx:Playlist><gx:AnimatedUpdate><gx:duration>1</gx:duration><Update>"
          "<targetHref/>" + c.update + "</Update></gx:AnimatedUpdate></gx:Playlist></gx:Tour>\n"
          "<Placemark><name>Danach</name><Point><coordinates>9,52</coordinates></Point></Placemark>");
  RunNotes notes;
  std::vector<std::string> names;
  for (const PoiRecord& r : ReadKml(kml, notes)) names.push_back(r.text(TextField::Name));
  EXPECT_EQ(names, c.names);
  // Placemarks of a Change or a Delete are passed over without a warning about a missing geometry.
  EXPECT_EQ(notes.warnings(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, KmlTour, ::testing::ValuesIn(kTourCases),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// ---- Time ------------------------------------------------------------------

struct TimeCase {
  const char* what;
  // Inserted after the name, before the Point.
  std::string placemark;  // what stands before the Point
  std::vector<std::string> properties;
};

void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.what; }

// The time of a Placemark becomes the properties timestamp, begin and end, trimmed of surrounding
// whitespace, in file order beside the Data. An empty <when/> gives an empty timestamp. A begin
// inside a TimeStamp, a when inside a TimeSpan and a gx:TimeStamp inside LookAt are ignored.
const TimeCase kTimeCases[] = {
    {"a TimeStamp", "<TimeStamp><when>2007-01-14T21:05:02Z</when></TimeStamp>", {"timestamp=2007-01-14T21:05:02Z"}},
    {"a TimeStamp written over lines, with an id",
     "<TimeStamp id=\"t\">\n  <when>\n    2007-01-14\n  </when>\n</TimeStamp>",
     {"timestamp=2007-01-14"}},
    {"a TimeSpan", "<TimeSpan><begin>1492</begin><end>1493-03</end></TimeSpan>", {"begin=1492", "end=1493-03"}},
    {"a TimeSpan open at its end", "<TimeSpan><begin>2024-05-01T10:00:00+02:00</begin></TimeSpan>",
     {"begin=2024-05-01T10:00:00+02:00"}},
    {"the time beside the data, in the file's order",
     "<TimeSpan><end>2000</end></TimeSpan><ExtendedData><Data name=\"Farbe\"><value>rot</value></Data>"
     "</ExtendedData>",
     {"end=2000", "Farbe=rot"}},
    {"an empty when", "<TimeStamp><when/></TimeStamp>", {"timestamp="}},
    {"elements that are no time of the Placemark",
     "<TimeStamp><begin>1</begin></TimeStamp><TimeSpan><when>2</when></TimeSpan>"
     "<LookAt><gx:TimeStamp><when>3</when></gx:TimeStamp></LookAt>",
     {}},
};

class KmlTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(KmlTime, IsKeptAsProperties) {
  const TimeCase& c = GetParam();
  RunNotes notes;
  const std::vector<PoiRecord> records =
      ReadKml(Kml("<Placemark><name>A</name>" + c.placemark +
                  "<Point><coordinates>7,50</coordinates></Point></Placemark>"),
              notes);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Properties(records[0]), c.properties);
  // Reading times raises no warning.
  EXPECT_EQ(notes.warnings(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, KmlTime, ::testing::ValuesIn(kTimeCases),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// The writer gives the time back as the Placemark's TimeStamp or TimeSpan;
// what that element could not carry as it is stays Data.
TEST(KmlTime, IsWrittenAsTheTimeOfThePlacemark) {
  struct Case {
    // Properties added in this order.
    std::vector<std::pair<const char*, const char*>> properties;
    const char* time;  // the element written, or "" for none
    // Data keys expected after addr:street and addr:city.
    std::vector<std::string> dataKeys;  // after addr:street, addr:city
  } cases[] = {
      {{{"timestamp", "2007-01-14T21:05:02Z"}}, "<TimeStamp><when>2007-01-14T21:05:02Z</when></TimeStamp>", {}},
      {{{"Farbe", "rot"}, {"end", "1493"}, {"begin", "1492"}},
       "<TimeSpan><begin>1492</begin><end>1493</end></TimeSpan>",
       {"Farbe"}},
      {{{"end", "1493"}}, "<TimeSpan><end>1493</end></TimeSpan>", {}},
      // One time to a Placemark: the stamp wins.
      {{{"begin", "1492"}, {"timestamp", "1500"}, {"timestamp", "1600"}},
       "<TimeStamp><when>1500</when></TimeStamp>",
       {"begin", "timestamp"}},
      {{{"timestamp", " 1500"}, {"timestamp", "a < b"}}, "<TimeStamp><when>a &lt; b</when></TimeStamp>",
       {"timestamp"}},
      {{{"Timestamp", "1500"}}, "", {"Timestamp"}},
  };
  // A number from GeoJSON is no time as written.
  {
    PoiRecord r = Sample();
    // Added as PropertyKind::Json, the number is no time and stays Data under its key.
    r.AddProperty("timestamp", "1700000000", PropertyKind::Json);
    RunNotes notes;
    const std::string written = WriteKml({r}, notes);
    EXPECT_EQ(written.find("<Time"), std::string::npos) << written;
    EXPECT_EQ(DataKeys(written), (std::vector<std::string>{"addr:street", "addr:city", "timestamp"}));
  }
  for (const Case& c : cases) {
    PoiRecord r = Sample();
    for (const auto& [key, value] : c.properties) r.AddProperty(key, value);
    RunNotes notes;
    const std::string written = WriteKml({r}, notes);
    std::vector<std::string> keys{"addr:street", "addr:city"};
    keys.insert(keys.end(), c.dataKeys.begin(), c.dataKeys.end());
    EXPECT_EQ(DataKeys(written), keys) << written;
    // An empty time text means no time element; otherwise the element must stand directly before
    // <ExtendedData>.
    if (*c.time != '\0') {
      EXPECT_NE(written.find(std::string(c.time) + "<ExtendedData>"), std::string::npos) << written;
    } else {
      EXPECT_EQ(written.find("<Time"), std::string::npos) << written;
    }
    // Every value comes back under its key.
    const std::vector<PoiRecord> back = ReadKml(written);
    ASSERT_EQ(back.size(), 1u);
    std::vector<std::string> got = Properties(back[0]), want;
    for (const auto& [key, value] : c.properties) want.push_back(std::string(key) + "=" + value);
    // A time element is read back before the Data properties, so the order can change; sorting
    // compares only what comes back.
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << written;
    EXPECT_EQ(notes.warnings(), 0u);
  }
}

// KML to KML keeps the times where they were; other formats carry them as
// properties.
TEST(KmlTime, ReachesEveryOutput) {
  TempDir dir;
  const std::string input =
      Kml("<Placemark><name>A</name><TimeStamp><when>2007-01-14T21:05:02Z</when></TimeStamp>"
          "<Point><coordinates>7,50</coordinates></Point></Placemark>\n"
          "<Placemark><name>B</name><TimeSpan><begin>1492</begin><end>1493</end></TimeSpan>"
          "<Point><coordinates>8,51</coordinates></Point></Placemark>\n");
  WriteFile(dir / "in.kml", input);
  const std::pair<const char*, std::vector<const char*>> cases[] = {
      {"out.kml",
       {"<name>A</name><TimeStamp><when>2007-01-14T21:05:02Z</when></TimeStamp><Point>",
        "<name>B</name><TimeSpan><begin>1492</begin><end>1493</end></TimeSpan><Point>"}},
      {"out.geojson", {"\"timestamp\":\"2007-01-14T21:05:02Z\"", "\"begin\":\"1492\",\"end\":\"1493\""}},
  };
  for (const auto& [out, texts] : cases) {
    // --strict ends a run on its first warning, so status 0 also shows that no time was lost with
    // a warning.
    const CliResult r = RunCliIn(dir, {"--strict", "in.kml", out});
    ASSERT_EQ(r.status, 0) << out << ": " << r.err;
    const std::string written = ReadFile(dir / out);
    for (const char* text : texts) EXPECT_NE(written.find(text), std::string::npos) << out << ": " << written;
  }
}

// ---- Geometry --------------------------------------------------------------

TEST(KmlGeometry, EveryPointOfAMultiGeometryIsAPoiWithThePlacemarksValues) {
  // A nested MultiGeometry is flattened. "3, 4,5" takes a space after a comma and drops the
  // altitude 5. A Model gives its Location as a point, and the LineString is passed over without a
  // record. Every record shares the Placemark's name, address and properties.
  const std::vector<PoiRecord> records = ReadKml(Kml(
      "<Placemark><name>Tore</name><address>Domkloster, Köln</address><ExtendedData>"
      "<Data name=\"Farbe\"><value>rot</value></Data></ExtendedData><MultiGeometry>"
      "<Point><coordinates>1,2</coordinates></Point><MultiGeometry><Point><coordinates>3, 4,5</coordinates></Point>"
      "</MultiGeometry><LineString><coordinates>0,0 9,9</coordinates></LineString>"
      "<Model><Location><longitude>5</longitude><latitude>6</latitude></Location></Model></MultiGeometry>"
      "</Placemark>"));
  ASSERT_EQ(records.size(), 3u);
  const double positions[][2] = {{1, 2}, {3, 4}, {5, 6}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].x(), positions[i][0]);
    EXPECT_EQ(records[i].y(), positions[i][1]);
    EXPECT_EQ(records[i].text(TextField::Name), "Tore");
    // "Domkloster, Köln" has no number and no postcode, so it fills only street and city.
    EXPECT_EQ(Address(records[i]), "Domkloster|||Köln");
    EXPECT_EQ(Properties(records[i]), std::vector<std::string>{"Farbe=rot"});
  }
}

// Lines, areas and tracks: skipped and named one by one without --areas,
// one point each with it.
const std::string kShapes = Kml(
    "<Placemark><name>Rhein</name><LineString><coordinates> 0,0\t2,0 </coordinates></LineString></Placemark>\n"
    "<Placemark><name>Platz</name><Polygon><outerBoundaryIs><LinearRing>"
    "<coordinates>0,0 6,0 6,2 0,2 0,0</coordinates></LinearRing></outerBoundaryIs><innerBoundaryIs><LinearRing>"
    "<coordinates>2,0.5 5,0.5 5,1.5 2,1.5 2,0.5</coordinates></LinearRing></innerBoundaryIs></Polygon></Placemark>\n"
    "<Placemark><gx:Track><when>2024-05-01T10:00:00Z</when><when>2024-05-01T10:05:00Z</when>"
    "<gx:coord>8 0 100</gx:coord><gx:coord>8 2 100</gx:coord></gx:Track></Placemark>\n"
    "<Placemark><name>Tour</name><gx:MultiTrack><gx:Track><gx:coord>0 0</gx:coord><gx:coord>0 2</gx:coord></gx:Track>"
    "<gx:Track><gx:coord>0 4</gx:coord><gx:coord>0 6</gx:coord></gx:Track></gx:MultiTrack></Placemark>\n"
    "<Placemark><name>Inseln</name><MultiGeometry><Polygon><outerBoundaryIs><LinearRing>"
    "<coordinates>0,0 1,0 1,1 0,1</coordinates></LinearRing></outerBoundaryIs></Polygon><Polygon><outerBoundaryIs>"
    "<LinearRing><coordinates>10,0 13,0 13,1 10,1</coordinates></LinearRing></outerBoundaryIs></Polygon>"
    "<LineString><coordinates>50,50 60,60</coordinates></LineString></MultiGeometry></Placemark>\n"
    "<Placemark><name>Ring</name><LinearRing><coordinates>3,3 4,3 4,4 3,4</coordinates></LinearRing></Placemark>\n"
    "<Placemark><name>Leer</name><Point><coordinates> </coordinates></Point></Placemark>\n"
    "<Placemark><name>Nichts</name><description>nur Text</description></Placemark>\n"
    "<Placemark><name>Weg</name><LineString><coordinates/></LineString></Placemark>\n"
    "<Placemark><name>Hier</name><Point><coordinates>7,50</coordinates></Point></Placemark>\n");

// Each skip names the Placemark's index, its name if it has one, and its line, which starts at 3
// because of the two lines of kHead. Ten placemarks give one written, nine skipped and nine
// warnings; --progress adds the summary line.
TEST(KmlGeometry, LinesAndAreasAreNamedSkipsWithoutAreas) {
  TempDir dir;
  WriteFile(dir / "a.kml", kShapes);
  CliResult r = RunCliIn(dir, {"--progress", "a.kml", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string hint = " übersprungen; --areas nimmt Linien und Flächen als Punkt\n";
  EXPECT_EQ(r.err, "poiconv: Warnung: Placemark 1 (Rhein, Zeile 3): LineString" + hint +
                       "poiconv: Warnung: Placemark 2 (Platz, Zeile 4): Polygon" + hint +
                       "poiconv: Warnung: Placemark 3 (Zeile 5): gx:Track" + hint +
                       "poiconv: Warnung: Placemark 4 (Tour, Zeile 6): gx:MultiTrack" + hint +
                       "poiconv: Warnung: Placemark 5 (Inseln, Zeile 7): MultiGeometry" + hint +
                       "poiconv: Warnung: Placemark 6 (Ring, Zeile 8): LinearRing" + hint +
                       "poiconv: Warnung: Placemark 7 (Leer, Zeile 9): Point ohne Koordinaten übersprungen\n"
                       "poiconv: Warnung: Placemark 8 (Nichts, Zeile 10): ohne Geometrie übersprungen\n"
                       "poiconv: Warnung: Placemark 9 (Weg, Zeile 11): LineString" + hint +
                       "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben, 9 übersprungen, 9 Warnungen\n");
  EXPECT_EQ(ReadFile(dir / "out.csv"), "Hier,,7.00000,50.00000,,,,\r\n");

  // Under --strict the first skip ends the run.
  r = RunCliIn(dir, {"--strict", "a.kml", "out.csv"});
  // Under --strict the run fails with status 1.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Placemark 1 (Rhein, Zeile 3): LineString" + hint), std::string::npos) << r.err;
}

TEST(KmlGeometry, WithAreasLinesAndAreasGiveOnePointEach) {
  TempDir dir;
  WriteFile(dir / "a.kml", kShapes);
  // With --areas only the three placemarks without usable coordinates are skipped; the other six
  // shapes each give one point.
  CliResult r = RunCliIn(dir, {"--areas", "--progress", "a.kml", "out.csv"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "poiconv: Warnung: Placemark 7 (Leer, Zeile 9): Point ohne Koordinaten übersprungen\n"
            "poiconv: Warnung: Placemark 8 (Nichts, Zeile 10): ohne Geometrie übersprungen\n"
            "poiconv: Warnung: Placemark 9 (Weg, Zeile 11): LineString ohne Koordinaten übersprungen\n"
            "poiconv: 7 Datensätze gelesen, 0 gefiltert, 7 geschrieben, 3 übersprungen, 3 Warnungen\n");
  // For Platz the outer area 12 minus the hole 3 leaves 9, so its centroid x is (12·3 − 3·3.5)/9 ≈
  // 2.83, inside the hole; along y = 1 the area spans 0–2 and 5–6, and the middle of 0–2 gives 1.
  // For Inseln the unit square and the 3×1 rectangle give centroid x (1·0.5 + 3·11.5)/4 = 8.75, in
  // the gap between them; along y = 0.5 the widest stretch is 10–13, so 11.5. The track
  // (8,0)–(8,2) gives (8,1), and the tour's length of 6 has its middle at (0,3).
  EXPECT_EQ(ReadFile(dir / "out.csv"),
            // The middle of the line.
            "Rhein,,1.00000,0.00000,,,,\r\n"
            // The centroid (2.83, 1) lies in the hole: the middle of the
            // widest stretch of the area through it.
            "Platz,,1.00000,1.00000,,,,\r\n"
            ",,8.00000,1.00000,,,,\r\n"
            // The parts of a track joined: the pause from (0, 2) to (0, 4)
            // counts as travelled.
            "Tour,,0.00000,3.00000,,,,\r\n"
            // Two polygons are one area, whose centroid lies between them;
            // and the area wins over the line.
            "Inseln,,11.50000,0.50000,,,,\r\n"
            "Ring,,3.50000,3.50000,,,,\r\n"
            "Hier,,7.00000,50.00000,,,,\r\n");
}

}  // namespace
}  // namespace poi
