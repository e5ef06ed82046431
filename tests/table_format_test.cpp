// The table format: the files that users have, the rules of reading, and
// what the writer writes, which must read back as the same records.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "formats/format_settings.h"
#include "formats/format_table.h"
#include "formats/parse/exact_number.h"
#include "formats/table/table_format.h"
#include "formats/table/table_number.h"
#include "io/utf16_source.h"
#include "poi/coord_text.h"
#include "poi/errors.h"
#include "fake_host.h"
#include "test_util.h"

namespace poi {
namespace {

using test::TempDir;
using test::U8;
using test::WriteFile;

// The format registered under the name "table". Every reader and writer in these tests is made
// from it.
const FileFormat& Table() { return *FormatNamed("table"); }

// Path of a sample table in the tables folder below POI_TEST_DATA. The user-file and open-data
// cases read their files through it.
std::string TablePath(const char* name) { return std::string(POI_TEST_DATA) + "/tables/" + name; }

// Keeps, in arrival order, the texts handed to FirstWarning and Note. Tests can then compare the
// warnings and notes of a read or write as whole vectors.
class RecordingSink : public WarningSink {
 public:
  // Only the text is kept and the Warning kind is dropped, so expectations compare warning texts
  // alone.
  void FirstWarning(Warning, std::string_view text) override { texts.emplace_back(text); }
  void Note(std::string_view text) override { notes.emplace_back(text); }
  std::vector<std::string> texts;
  std::vector<std::string> notes;
};

// What a table gave: its records, or the error that ended it with its line
// (and column), and the warnings.
struct TableRead {
  std::vector<PoiRecord> records;
  // ReadTable builds this text. An EncodingError adds ", Spalte N" after the line.
  std::string error;  // "Zeile 3: ..." in UTF-8, "" when none
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
  // How many characters RunNotes counted as replaced while the table was read.
  std::uint64_t replaced = 0;
};

// Reads a table file to its end and keeps the records read so far when a PoiError stops it.
// bufferSize sets InputFile's buffer, so tests can split fields, quotes and line ends across
// refills.
TableRead ReadTable(const std::string& path, const FormatSettings& settings,
                    std::size_t bufferSize = InputFile::kDefaultBufferSize) {
  TableRead result;
  RecordingSink sink;
  RunNotes notes;
  // The recording sink is attached before the reader is made, so warnings and notes raised while
  // the header is found reach it as well.
  notes.SetSink(&sink);
  InputFile file(bufferSize);
  file.Open(path);
  auto reader = Table().makeReader(file, settings, notes);
  try {
    reader->Begin();
    // AtEnd is asked before each record, and Read returning false also stops the loop, so an empty
    // file or a header alone gives no record.
    while (!reader->AtEnd()) {
      PoiRecord r;
      // Each record is read into a fresh, cleared PoiRecord and copied into the result only when
      // Read reported one.
      r.Clear();
      if (!reader->Read(r, settings)) break;
      result.records.push_back(r);
    }
    // End runs only when reading finished without an error; after a PoiError the catch below takes
    // over.
    reader->End();
  } catch (const PoiError& e) {
    // An EncodingError carries its own line and column. Any other PoiError is placed at the
    // reader's current LineNumber with no column, giving for example "Zeile 2: ...".
    auto enc = dynamic_cast<const EncodingError*>(&e);
    result.error = "Zeile " + std::to_string(enc ? enc->line() : reader->LineNumber());
    if (enc) result.error += ", Spalte " + std::to_string(enc->column());
    result.error += ": " + std::string(e.what());
  }
  result.warnings = sink.texts;
  result.notes = sink.notes;
  // The counts are taken from notes after reading, so they include everything the reader counted.
  result.replaced = notes.replaced();
  return result;
}

// The bytes go into a file in a temporary directory, because ReadTable reads from a path. The
// directory outlives the read, since ReadTable returns before it is destroyed.
TableRead ReadTableBytes(std::string_view bytes, const FormatSettings& settings = {}) {
  TempDir dir;
  WriteFile(dir / "table.csv", bytes);
  return ReadTable(dir / "table.csv", settings);
}

// Name|Remark|X|Y|PostCode|City|Street|HouseNumber, texts in UTF-8 and the
// coordinates in their shortest exact form, then |key=value for each
// property.
std::string Describe(const PoiRecord& r) {
  std::string d;
  // Each part is appended followed by '|', whether it is empty or not, so field positions stay
  // fixed in the string.
  auto text = [&](TextField f) { d += r.text(f) + '|'; };
  auto number = [&](double v) {
    AppendExactNumber(d, v);
    d += '|';
  };
  text(TextField::Name);
  text(TextField::Remark);
  number(r.x());
  number(r.y());
  text(TextField::PostCode);
  text(TextField::City);
  text(TextField::Street);
  text(TextField::HouseNumber);
  // Properties follow the eight fields in the record's own order, each as key=value.
  for (std::size_t i = 0; i < r.propertyCount(); ++i) {
    const Property p = r.property(i);
    d.append(p.key).append("=").append(p.value).append("|");
  }
  // Every part ended with '|', and the last one is dropped here. A record with Name A at (1, 2)
  // and nothing else gives "A||1|2||||". One with a property after an empty HouseNumber gives
  // "A||1|2|||||Telefon=123".
  d.pop_back();
  return d;
}

// One Describe string per record, in the same order, so whole reads compare as vectors and a
// failure shows every line.
std::vector<std::string> Describe(const std::vector<PoiRecord>& records) {
  std::vector<std::string> out;
  for (const PoiRecord& r : records) out.push_back(Describe(r));
  return out;
}

// ---------------------------------------------------------------------------
// Files as spreadsheet programs and scripts write them.

struct UserFile {
  const char* file;
  // Describe strings expected from the file, in file order.
  std::vector<std::string> records;
  // Texts expected from FirstWarning. Every file listed here expects none.
  std::vector<std::string> warnings;
};

// Lets gtest name a failing parameter by its file instead of dumping the struct.
void PrintTo(const UserFile& f, std::ostream* os) { *os << f.file; }

// The value of degrees, minutes and seconds, computed here the plain way.
std::string Dms(double d, double m, double s) {
  std::string out;
  // The parts are summed as doubles and written as the shortest exact text. For example, Dms(6,
  // 57, 29) is 6 + 0.95 + 29/3600, about 6.958056.
  AppendExactNumber(out, d + m / 60 + s / 3600);
  return out;
}

// Sample files with the records they must give. In degrees-minutes-seconds.csv the Kap Hoorn row
// expects both coordinates negative, and the two Kölner Dom rows expect the same place given once
// with seconds and once with decimal minutes.
const UserFile kUserFiles[] = {
    {"german-spreadsheet.csv",
     {"Kölner Dom|Kathedrale, gotisch|6.95803|50.94133|50667|Köln|Domkloster|4",
      "Ulmer Münster|höchster Kirchturm; 161,53 m|9.9925|48.39841|89073|Ulm|Münsterplatz|21",
      "Brandenburger Tor||13.3777|52.51628|10117|Berlin|Pariser Platz|"},
     {}},
    {"csv-utf8.csv",
     {"Kölner Dom|Eintritt frei, Turm 6 €|6.95803|50.94133|50667|Köln|Domkloster|4",
      "Zugspitze|Gipfel 2962 m, Bahn 72 €|10.9853|47.4211|82475|Garmisch-Partenkirchen||"},
     {}},
    {"english-shuffled.csv",
     {"Cologne Cathedral|Gothic cathedral|6.95803|50.94133|50667|Köln|Domkloster|4|Phone=+49 221 17940100",
      "Landungsbrücken|Piers, ferries|9.9694|53.5458|20359|Hamburg|St. Pauli Landungsbrücken|3"},
     {}},
    {"quoted-fields.csv",
     {"Dom; Köln|Der \"hohe\" Dom|6.95803|50.94133|50667|Köln|Domkloster|4",
      "  Tor  |erste Zeile\r\nzweite Zeile|13.3777|52.51628|10117|Berlin|Pariser Platz|1",
      "Leer||7.1|50.7||||"},
     {}},
    {"tabs-decimal-comma.txt",
     {"Kölner Dom|Kathedrale|6.95803|50.94133|50667|Köln|Domkloster|4", "Nullpunkt||0|-0.5||||"},
     {}},
    {"degrees-minutes-seconds.csv",
     {"Kölner Dom||" + Dms(6, 57, 29) + "|" + Dms(50, 56, 28.8) + "||||",
      "Kölner Dom||" + Dms(6, 57.48, 0) + "|" + Dms(50, 56.48, 0) + "||||",
      "Kap Hoorn||-" + Dms(67, 17, 21) + "|-" + Dms(55, 58, 48) + "||||",
      "Ost||" + Dms(6, 57, 29) + "|" + Dms(50, 56, 28.8) + "||||"},
     {}},
    {"properties-unicode.csv",
     {"Kölner Dom||6.95803|50.94133|||Domkloster||Öffnungszeiten=täglich 6–20 Uhr|name:de=Kölner Dom",
      "Kreml||37.6175|55.752|||Красная площадь||name:de=Moskauer Kreml|Телефон=+7 495 695-37-76"},
     {}},
    {"no-header.csv",
     {"Kölner Dom|Kathedrale|6.95803|50.94133|50667|Köln|Domkloster|4",
      "Ulmer Münster|Kirche|9.9925|48.39841|89073|Ulm|Münsterplatz|21"},
     {}},
};

class UserFiles : public ::testing::TestWithParam<UserFile> {};

TEST_P(UserFiles, GiveTheirRecords) {
  const UserFile& f = GetParam();
  // Default settings, so the reader itself finds the encoding, the separator and where the header
  // stands.
  const TableRead read = ReadTable(TablePath(f.file), {});
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(Describe(read.records), f.records);
  EXPECT_EQ(read.warnings, f.warnings);
  for (const PoiRecord& r : read.records) {
    EXPECT_EQ(r.text(TextField::Header), "Dynamic POI") << "no Header column: the usual header";
    // The coordinates are compared as bits, so the copy must be exact down to the sign of zero and
    // any NaN payload, which == would not check.
    EXPECT_TRUE(std::bit_cast<std::uint64_t>(r.coord(Coord::X2)) == std::bit_cast<std::uint64_t>(r.x()) &&
                std::bit_cast<std::uint64_t>(r.coord(Coord::Y2)) == std::bit_cast<std::uint64_t>(r.y()))
        << "no X2 or Y2 column: copies of X and Y";
    EXPECT_EQ(r.CoordText(Coord::X), FormatCoordinate(r.x(), 9, 5)) << "every coordinate is shown";
  }
}

// A pipe hands over its bytes in pieces of any size: every buffer edge
// falls inside a quoted field, a doubled quote or a line end somewhere.
// The first 64 KiB cannot be looked at through a tiny buffer, so the
// encoding and the separator are given.
TEST_P(UserFiles, ReadTheSameThroughTinyBuffers) {
  const UserFile& f = GetParam();
  // The read through the default buffer is the reference that every tiny-buffer read must match
  // record for record.
  const TableRead whole = ReadTable(TablePath(f.file), {});
  const std::string bytes = test::ReadFile(TablePath(f.file));
  FormatSettings given;
  // A file holding byte 0xC3 anywhere is read as UTF-8, and any other file as Windows-1252. These
  // settings stand in for what a tiny buffer cannot detect.
  given.encoding = bytes.find("\xC3") != std::string::npos ? TextEncoding::Utf8 : TextEncoding::Cp1252;
  // .txt files are tab-separated and english-shuffled.csv uses commas. Every other sample uses
  // ';'.
  given.tableDelimiter = std::string(TablePath(f.file)).ends_with(".txt") ? '\t'
                         : std::string_view(f.file) == "english-shuffled.csv" ? ','
                                                                              : ';';
  // Sizes of 1, 2, 3, 5 and 13 bytes put the buffer edges at many different offsets of the same
  // file.
  for (std::size_t size : {1u, 2u, 3u, 5u, 13u}) {
    const TableRead tiny = ReadTable(TablePath(f.file), given, size);
    EXPECT_EQ(tiny.error, "") << size;
    EXPECT_EQ(Describe(tiny.records), Describe(whole.records)) << "buffer of " << size << " bytes";
  }
}

// Test names come from the file names through test::NameOf.
INSTANTIATE_TEST_SUITE_P(Tables, UserFiles, ::testing::ValuesIn(kUserFiles),
                         [](const auto& info) { return test::NameOf(info.param.file); });

// ---------------------------------------------------------------------------
// Tables as open data publishes them: names of the position with units and
// groups, notes above the header, UTF-16, columns named by --columns.

struct OpenData {
  const char* edge;
  const char* file;
  // Passed to the reader unchanged, for example --columns or an --encoding that the file's byte
  // order mark outweighs.
  FormatSettings settings;
  std::vector<std::string> records;
  // The full expected error, with its "Zeile" prefix, or "" when the read must succeed.
  std::string error;
  std::string note;  // after the file's path, "" for none
};

void PrintTo(const OpenData& d, std::ostream* os) { *os << d.edge; }

// The header's columns as the errors for ohne-position.csv list them. Two cases share it.
const std::string kOhnePositionColumns = "(Spalten: Name, Straße, link, XWGS84, YWGS84)";

const OpenData kOpenData[] = {
    {"lat and long, a link beside them", "stolpersteine.csv", {},
     {"Familie Adler||6.94811|50.93682|||Lindenstraße|12|link=https://example.org/steine/1",
      "Rosa Berg||6.95377|50.93901|||Am Markt|3a|link=https://example.org/steine/2"},
     "", ""},
    {"units in brackets, in Windows-1252", "trinkbrunnen-cp1252.csv", {},
     {"||13.40495|52.51831|||||Standort=Am Rathaus|Bezirk=Mitte",
      "||13.38211|52.49906|||||Standort=Stadtpark, Südeingang|Bezirk=Süd"},
     "", ""},
    {"a group before the names", "webkarte-export.csv", {},
     {"Stadtbücherei|Mo–Fr 10–18 Uhr|9.18293|48.77585|||||marker-color=#ff0000",
      "Bolzplatz||9.17444|48.78012|||||marker-color=#00ff00"},
     "", ""},
    {"notes and a grouping row above the header", "ladesaeulen-cp1252.csv", {},
     {"||8.682127|50.110924|12345|Beispielstadt|Bahnhofstraße|1|Betreiber=Stadtwerke Beispielstadt GmbH|"
      "Bundesland=Hessen|Inbetriebnahmedatum=15.04.2019|Nennleistung Ladeeinrichtung [kW]=22|"
      "Steckertypen1=AC Typ 2 Steckdose|P1 [kW]=11|Steckertypen2=AC Typ 2 Steckdose|P2 [kW]=11",
      "||11.576124|48.137154|54321|Musterdorf|Hauptstraße|27a|Betreiber=Müller Energie|Bundesland=Bayern|"
      "Inbetriebnahmedatum=01.12.2021|Nennleistung Ladeeinrichtung [kW]=150|Steckertypen1=DC Kupplung Combo|"
      "P1 [kW]=150"},
     "", "11 Zeilen vor der Kopfzeile übersprungen"},
    {"UTF-16 little endian with its mark, tabs", "unicode-text-le.txt", {},
     {"Kölner Dom|Kathedrale|6.95803|50.94133||Köln||", "Kreml|Кремль 🏰|37.6175|55.752||Moskau||"}, "", ""},
    {"UTF-16 big endian, whatever --encoding says", "unicode-text-be.txt", {.encoding = TextEncoding::Cp1252},
     {"Kölner Dom|Kathedrale|6.95803|50.94133||Köln||", "Kreml|Кремль 🏰|37.6175|55.752||Moskau||"}, "", ""},
    {"a header without position columns names its columns", "ohne-position.csv", {}, {},
     "Zeile 1: Keine Spalten für die Position gefunden " + kOhnePositionColumns +
         "; --columns lon=SPALTE,lat=SPALTE nennt sie",
     ""},
    {"--columns names the position, in any letter case", "ohne-position.csv",
     {.tableColumns = "lon=XWGS84,lat=ywgs84"},
     {"Familie Adler||6.94811|50.93682|||Lindenstraße 12||link=https://example.org/steine/1"}, "", ""},
    {"--columns gives a field to another column, and the field's own holds a property", "ohne-position.csv",
     {.tableColumns = "name=link,lon=XWGS84,lat=YWGS84"},
     {"https://example.org/steine/1||6.94811|50.93682|||Lindenstraße 12||Name=Familie Adler"}, "", ""},
    {"--columns names a column that the header lacks", "ohne-position.csv",
     {.tableColumns = "name=Betreiber,lon=XWGS84,lat=YWGS84"}, {},
     "Zeile 1: --columns: Die Kopfzeile hat keine Spalte 'Betreiber' " + kOhnePositionColumns, ""},
};

class OpenDataTables : public ::testing::TestWithParam<OpenData> {};

TEST_P(OpenDataTables, AreRead) {
  const OpenData& d = GetParam();
  // Each case reads its sample file with the case's settings. The case then checks the error,
  // records, warnings and notes.
  const TableRead read = ReadTable(TablePath(d.file), d.settings);
  EXPECT_EQ(read.error, d.error);
  EXPECT_EQ(Describe(read.records), d.records);
  // Reading open data must never warn: units, groups and links become properties without renaming.
  EXPECT_EQ(read.warnings, std::vector<std::string>{});
  // A note is expected prefixed by the table's path and ": ", as RunNotes delivers it.
  const std::vector<std::string> notes =
      d.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{TablePath(d.file) + ": " + d.note};
  EXPECT_EQ(read.notes, notes);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenDataTables, ::testing::ValuesIn(kOpenData),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

TEST(OpenDataTables, ColumnsFindTheHeaderBelowNotes) {
  TempDir dir;
  // Two lines stand before the header, a source line and an empty one. The expected note counts
  // both, and the cells use decimal commas.
  WriteFile(dir / "t.csv", "Quelle: Stadtvermessung\r\n\r\nAnlage;RW;HW\r\nBrunnen;6,9;50,9\r\n");
  // RW and HW are found only because --columns names them. The header lines above them must still
  // be skipped first.
  const TableRead read = ReadTable(dir / "t.csv", {.tableColumns = "name=Anlage,lon=RW,lat=HW"});
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(Describe(read.records), std::vector<std::string>{"Brunnen||6.9|50.9||||"});
  EXPECT_EQ(read.notes, std::vector<std::string>{dir / "t.csv" + ": 2 Zeilen vor der Kopfzeile übersprungen"});
}

// A pipe that hands over one byte at a time.
class ByteByByte final : public ByteSource {
 public:
  explicit ByteByByte(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(char* buffer, std::size_t n) override {
    // Returns 0 once the bytes are used up and also when asked for none. Otherwise it returns
    // exactly one byte.
    if (at_ == bytes_.size() || n == 0) return 0;
    *buffer = bytes_[at_++];
    return 1;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

TEST(Utf16Source, PairsSplitAcrossReadsAndWhatTheEndLeaves) {
  // a, €, U+1F600 as a pair, a lead surrogate alone at the end, and an odd
  // byte after it: the pair joined, the lone surrogate as its three bytes
  // (which a reader's check of UTF-8 names), the odd byte as U+FFFD.
  const char16_t units[] = {u'a', u'\u20AC', 0xD83D, 0xDE00, 0xD83D};
  for (const bool bigEndian : {false, true}) {
    std::string bytes;
    for (const char16_t u : units) {
      // Each code unit is split into its high and low byte, and they are written in the order of
      // the endianness under test.
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    // One byte more leaves half a code unit at the end. The expected output gives it as the last
    // three bytes.
    bytes += 'A';
    // The first two bytes come as read already, the rest one at a time.
    Utf16Source source(bytes.substr(0, 2), std::make_unique<ByteByByte>(bytes.substr(2)), bigEndian);
    std::string out;
    // Three bytes are fewer than the four that U+1F600 takes in UTF-8, so the source must hand
    // that character out over more than one Read.
    char buffer[3];
    // Read returns how many bytes it wrote, and 0 only when nothing is left.
    for (std::size_t got; (got = source.Read(buffer, sizeof buffer)) != 0;) out.append(buffer, got);
    EXPECT_EQ(out, "a\xE2\x82\xAC\xF0\x9F\x98\x80\xED\xA0\xBD\xEF\xBF\xBD") << (bigEndian ? "BE" : "LE");
  }
}

// The UTF-16 text is converted as it comes: every buffer edge falls inside
// a character, a pair of surrogates or a line end somewhere. Too small a
// buffer shows neither the separator nor the header's place, so the
// separator is given.
TEST(OpenDataTables, Utf16ThroughTinyBuffers) {
  for (const char* file : {"unicode-text-le.txt", "unicode-text-be.txt"}) {
    const TableRead whole = ReadTable(TablePath(file), {});
    // Two records from the whole read keep the tiny-buffer comparison from passing on two empty
    // reads.
    ASSERT_EQ(whole.records.size(), 2u) << file;
    // One-byte buffers are left out here, and the smallest size is 2.
    for (std::size_t size : {2u, 3u, 5u, 13u}) {
      const TableRead tiny = ReadTable(TablePath(file), {.tableDelimiter = '\t'}, size);
      EXPECT_EQ(tiny.error, "") << file << ", " << size;
      EXPECT_EQ(Describe(tiny.records), Describe(whole.records)) << file << ", buffer of " << size << " bytes";
    }
  }
}

// ---------------------------------------------------------------------------
// The rules of reading, one edge per line.

struct Rule {
  const char* edge;
  // Written to a temporary file and read through ReadTableBytes.
  std::string bytes;
  FormatSettings settings;
  std::vector<std::string> records;
  // The full expected error, as ReadTable builds it. Records read before the error stay listed in
  // records.
  std::string error;
  // Texts expected from FirstWarning. A warning appears once even when several rows trigger it, as
  // in the --lenient cases.
  std::vector<std::string> warnings;
};

void PrintTo(const Rule& r, std::ostream* os) { *os << r.edge; }

// Eight columns under German field names, ended by CRLF. WithHeader puts it above the rows of a
// case.
constexpr std::string_view kHeader = "Name;Bemerkung;Lon;Lat;PLZ;Ort;Strasse;Nr\r\n";
// The error for a header with no longitude column. It also comes when --delimiter splits the first
// line where it has no ';'.
const std::string kNoX =
    "Zeile 1: Die Kopfzeile nennt keine Spalte für die Länge (X); erkannt werden etwa Längengrad, Lon, Longitude, X, "
    "Ost";

std::string WithHeader(std::string_view rows) { return std::string(kHeader) + std::string(rows); }

// One case per rule: the bytes are read with the settings, and the error, records and warnings are
// compared in full. The too-few-fields and open-quote cases show that records before an error are
// kept.
const Rule kRules[] = {
    {"the separator is what the first line holds most: commas",
     "Name,Remark,Lon,Lat,PostCode,City,Street,HouseNumber\nDom,K;a;t,6.9,50.9,P,C,S,H\n", {},
     {"Dom|K;a;t|6.9|50.9|P|C|S|H"}, "", {}},
    {"separators in quotes do not count",
     "\"a,b,c,d\";Bemerkung;Lon;Lat;PLZ;Ort;Strasse;Nr\nDom;R;6,9;50,9;P;C;S;H\n", {},
     {"|R|6.9|50.9|P|C|S|H|a,b,c,d=Dom"}, "", {}},
    {"a tie goes to ';'", "Name;Lon,Lat\r\n", {}, {},
     "Zeile 1: Keine Spalten für die Position gefunden (Spalten: Name, Lon,Lat); --columns lon=SPALTE,lat=SPALTE "
     "nennt sie",
     {}},
    {"--delimiter overrides the first line", "Name,Lon;Lat\r\nA,B;1;2\r\n", {.tableDelimiter = ';'},
     {}, kNoX, {}},
    {"--delimiter tab", "Name\tLon\tLat\r\nA;B\t1,5\t2\r\n", {.tableDelimiter = '\t'},
     {"A;B||1.5|2||||"}, "", {}},
    {"quoted decimal commas where ',' separates, as German spreadsheets export",
     "Name,L\xC3\xA4ngengrad,Breitengrad\r\nDom,\"6,95803\",\"50,94133\"\r\nA,6.5,50\r\n", {}, {"Dom||6.95803|50.94133||||", "A||6.5|50||||"},
     "", {}},
    {"two commas in a quoted number are no decimal comma",
     "Name,Lon,Lat\r\nA,\"6,5,1\",50\r\n", {}, {}, "Zeile 2: '6,5,1' ist kein gültiger Gleitkommawert", {}},
    {"points still work beside decimal commas", WithHeader("A;;6.5;50,25;;;;\r\n"), {}, {"A||6.5|50.25||||"}, "", {}},
    {"empty lines are skipped, whatever ends them",
     WithHeader("\r\nA;;1;2;;;;\n\n\rB;;3;4;;;;\r\r\n"), {}, {"A||1|2||||", "B||3|4||||"}, "", {}},
    {"rows of empty fields are skipped", WithHeader(";;;;;;;\r\nA;;1;2;;;;\r\n\"\";;;;;;;\r\n"), {},
     {"A||1|2||||"}, "", {}},
    {"a header only gives no record", std::string(kHeader), {}, {}, "", {}},
    {"an empty file gives no record", "", {}, {}, "", {}},
    {"the names in any letter case, with blanks",
     " NAME ;LONGITUDE;latitude;POSTLEITZAHL;CITY;STREET;HOUSENUMBER;DESCRIPTION\r\nA;1;2;P;C;S;H;R\r\n", {},
     {"A|R|1|2|P|C|S|H"}, "", {}},
    {"umlauts of the names in Windows-1252, any case",
     "NAME;L\xC4NGENGRAD;BREITENGRAD;STRA\xDF" "E\r\nA;1;2;S\r\n", {}, {"A||1|2|||S|"}, "", {}},
    {"umlauts of the names in UTF-8, any case",
     "Name;LÄNGENGRAD;Breitengrad;Straße\r\nA;1;2;Dürener Straße\r\n", {}, {"A||1|2|||Dürener Straße|"}, "", {}},
    {"the window's labels: Lat./E is X, Long./N is Y", "Name;Long./N;Lat./E\r\nA;50,9;6,9\r\n", {},
     {"A||6.9|50.9||||"}, "", {}},
    {"Ost and Nord", "Nord;Ost;Name\r\n50,9;6,9;A\r\n", {}, {"A||6.9|50.9||||"}, "", {}},
    {"unknown columns are properties; unnamed and repeated ones are named once",
     "Name;Telefon;Lon;Lat;;X\r\nA;123;1;2;x;9\r\nB;456;3;4;y;9\r\n", {},
     {"A||1|2|||||Telefon=123|Spalte 5=x|X=9", "B||3|4|||||Telefon=456|Spalte 5=y|X=9"}, "",
     {"Diese Spalten werden zu Eigenschaften: Spalte 5 ohne Namen als 'Spalte 5'"}},
    {"properties in column order, with the names trimmed",
     "Name; Öffnungszeiten ;Lon;name:de;Lat;\tТелефон\r\nA;Mo-Fr;1;A-de;2;+7 495\r\n", {},
     {"A||1|2|||||Öffnungszeiten=Mo-Fr|name:de=A-de|Телефон=+7 495"}, "", {}},
    {"an empty cell gives no property, a blank one does",
     "Name;Lon;Lat;Notiz\r\nA;1;2;\r\nB;3;4; \r\n\"C\";5;6;\"\"\r\n", {},
     {"A||1|2||||", "B||3|4|||||Notiz= ", "C||5|6||||"}, "", {}},
    {"a property's name in Windows-1252", "Name;Lon;Lat;\xD6" "ffnungszeiten\r\nA;1;2;t\xE4glich\r\n", {},
     {"A||1|2|||||Öffnungszeiten=täglich"}, "", {}},
    {"a name that an earlier column has, in any letter case, gets a number",
     "Name;Lon;Lat;Tel;TEL;tel;Name;Tel (2)\r\nA;1;2;a;b;c;d;e\r\n", {},
     {"A||1|2|||||Tel=a|TEL (2)=b|tel (3)=c|Name (2)=d|Tel (2) (2)=e"}, "",
     {"Diese Spalten werden zu Eigenschaften: 'TEL' (doppelt) als 'TEL (2)', 'tel' (doppelt) als 'tel (3)', "
      "'Name' (doppelt) als 'Name (2)', 'Tel (2)' (doppelt) als 'Tel (2) (2)'"}},
    {"a second column of a field under another name keeps that name", "Straße;Lon;Lat;Street\r\nS1;1;2;S2\r\n",
     {}, {"||1|2|||S1||Street=S2"}, "", {}},
    {"a nameless column's name may be taken", "Name;Lon;Lat;Spalte 5;\r\nA;1;2;a;b\r\n", {},
     {"A||1|2|||||Spalte 5=a|Spalte 5 (2)=b"}, "",
     {"Diese Spalten werden zu Eigenschaften: Spalte 5 ohne Namen als 'Spalte 5 (2)'"}},
    {"--lenient fills and cuts the properties too", "Name;Lon;Lat;P;Q\r\nA;1;2;p\r\nB;3;4;p;q;r\r\n",
     {.lenient = true}, {"A||1|2|||||P=p", "B||3|4|||||P=p|Q=q"}, "",
     {"Die Zeile hat 4 statt 5 Felder; die fehlenden bleiben leer"}},
    {"a property's bad UTF-8 names it", "Name;Lon;Lat;Notiz\r\nA;1;2;x\xFF\r\n", {.encoding = TextEncoding::Utf8},
     {}, "Zeile 2, Spalte 8: Ungültiges UTF-8 im Feld Notiz (Byte 0xFF)", {}},
    {"a header without Y", "Name;Lon;PLZ\r\nA;1;P\r\n", {}, {},
     "Zeile 1: Die Kopfzeile nennt keine Spalte für die Breite (Y); erkannt werden etwa Breitengrad, Lat, Latitude, Y, "
     "Nord",
     {}},
    {"a first row with numbers at X and Y is data, whatever its Name says", "Name;Ort;6,9;50,9;;;;\r\n", {},
     {"Name|Ort|6.9|50.9||||"}, "", {}},
    {"a row with too few fields", WithHeader("A;;1;2;;;;\r\nB;;1;2;;;\r\n"), {}, {"A||1|2||||"},
     "Zeile 3: Die Zeile hat 7 statt 8 Felder (Trennzeichen ';')", {}},
    {"a row with too many fields", WithHeader("A;;1;2;;;;;\r\n"), {}, {},
     "Zeile 2: Die Zeile hat 9 statt 8 Felder (Trennzeichen ';')", {}},
    {"--lenient fills and cuts rows, and counts them", WithHeader("A;;1;2\r\nB;;3;4;;;;H;x;y\r\n"),
     {.lenient = true}, {"A||1|2||||", "B||3|4||||H"}, "",
     {"Die Zeile hat 4 statt 8 Felder; die fehlenden bleiben leer"}},
    {"a quote not at a field's start is a character", WithHeader("Bar \"Anker\";5\" Rohr;1;2;;;;\r\n"), {},
     {"Bar \"Anker\"|5\" Rohr|1|2||||"}, "", {}},
    {"what follows a closing quote is kept", WithHeader("\"Dom\" K\xF6ln;\"a\"\"b\"c\"d;1;2;;;;\r\n"), {},
     {"Dom Köln|a\"bc\"d|1|2||||"}, "", {}},
    {"a quote left open runs to the end of the file", WithHeader("A;;1;2;;;;\r\n\"B;;3;4;;;;\r\nC;;5;6;;;;\r\n"),
     {}, {"A||1|2||||"}, "Zeile 3: Ein Feld in Anführungszeichen ist bis zum Ende der Datei nicht geschlossen", {}},
    {"line numbers count the lines inside quotes",
     WithHeader("\"A\r\nzwei\";;1;2;;;;\r\n\"B\nzwei\rdrei\";;3;4;;;;\r\nC;;x;6;;;;\r\n"), {},
     {"A\r\nzwei||1|2||||", "B\nzwei\rdrei||3|4||||"},
     "Zeile 7: 'x' ist kein gültiger Gleitkommawert", {}},
    {"a Windows-1252 file is not UTF-8", WithHeader("K\xF6ln;\x80;1;2;;;;\r\n"), {}, {"Köln|€|1|2||||"}, "", {}},
    {"UTF-8 without a byte order mark", WithHeader("Köln;€;1;2;;;;\r\n"), {}, {"Köln|€|1|2||||"}, "", {}},
    {"--encoding cp1252 reads UTF-8 as its bytes", WithHeader("Köln;;1;2;;;;\r\n"),
     {.encoding = TextEncoding::Cp1252}, {"KÃ¶ln||1|2||||"}, "", {}},
    {"--encoding utf-8 on Windows-1252 text", WithHeader("A;;1;2;;;;\r\n\"x\r\nK\xF6ln\";;1;2;;;;\r\n"),
     {.encoding = TextEncoding::Utf8}, {"A||1|2||||"}, "Zeile 4, Spalte 2: Ungültiges UTF-8 im Feld Name (Byte 0xF6)",
     {}},
    {"a byte that is no UTF-8: its line and column, quotes counted",
     WithHeader("\"A\"\"b\";\"c\r\n\"\"d\"\" \xFF\";1;2;;;;\r\n"), {.encoding = TextEncoding::Utf8}, {},
     "Zeile 3, Spalte 7: Ungültiges UTF-8 im Feld Bemerkung (Byte 0xFF)", {}},
    {"characters beyond Windows-1252 are kept", WithHeader("A;\xF0\x9F\x98\x80!;1;2;;;;\r\n"),
     {.unmappable = Unmappable::Replace}, {"A|\xF0\x9F\x98\x80!|1|2||||"}, "", {}},
    {"a byte order mark before the header", "\xEF\xBB\xBF" + WithHeader("A;;1;2;;;;\r\n"), {}, {"A||1|2||||"}, "",
     {}},
    {"a quoted first field after a byte order mark",
     "\xEF\xBB\xBF\"A;\r\nB\";R;1;2;P;C;S;H\r\n", {}, {"A;\r\nB|R|1|2|P|C|S|H"}, "", {}},
    {"a latitude in the longitude column", "Name;Lon;Lat\r\nA;50N;6E\r\n", {}, {},
     "Zeile 2: '50N' ist eine Breite (N/S), die Spalte hält aber die Länge (X)", {}},
    {"an empty X", WithHeader("A;;;2;;;;\r\n"), {}, {}, "Zeile 2: '' ist kein gültiger Gleitkommawert", {}},
};

class ReadingRules : public ::testing::TestWithParam<Rule> {};

TEST_P(ReadingRules, Hold) {
  const Rule& r = GetParam();
  // The bytes pass through a file, so the reader sees them exactly as a user's file would arrive.
  const TableRead read = ReadTableBytes(r.bytes, r.settings);
  EXPECT_EQ(read.error, r.error);
  EXPECT_EQ(Describe(read.records), r.records);
  EXPECT_EQ(read.warnings, r.warnings);
}

INSTANTIATE_TEST_SUITE_P(Table, ReadingRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// The writer's own column names, including x2 in lower case, Feld 7, FELD 9 and Y2, fill the
// fields that Describe leaves out.
TEST(TableReading, OurOwnColumnsFillTheWholeRecord) {
  // Row one has X2 1,5 and an empty Y2. Row two has only X and Y, and its Header cell is empty.
  const TableRead read = ReadTableBytes(
      "x2;Header;Feld 7;FELD 9;Y2;X;Y\r\n1,5;Kopf;sieben;neun;;3;4\r\n;;;;;5;6\r\n");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 2u);
  const PoiRecord& a = read.records[0];
  EXPECT_EQ(a.text(TextField::Header), "Kopf");
  EXPECT_EQ(a.text(TextField::Extra7), "sieben");
  EXPECT_EQ(a.text(TextField::Extra9), "neun");
  EXPECT_EQ(a.coord(Coord::X2), 1.5);
  EXPECT_EQ(a.coord(Coord::Y2), 4) << "an empty Y2 is Y";
  const PoiRecord& b = read.records[1];
  EXPECT_EQ(b.text(TextField::Header), "") << "a Header column that is empty stays empty";
  // An empty X2 cell likewise takes X, which is 5 here.
  EXPECT_EQ(b.coord(Coord::X2), 5);
}

// ---------------------------------------------------------------------------
// Coordinates in cells.

struct Cell {
  const char* text;
  // Whether ',' may be the decimal mark. It is false where ',' separates the cells.
  bool decimalComma;
  Axis axis;
  // The Axis of the column, which a hemisphere letter must match.
  double value;       // NaN: an error
  const char* edge;
};

void PrintTo(const Cell& c, std::ostream* os) { *os << c.edge; }

// Marks a cell that must be rejected with a ConversionError. NaN is never an expected value, so
// isnan tells the two cases apart.
constexpr double kBad = std::numeric_limits<double>::quiet_NaN();

// Number and degree forms. Expected values use the same sums as the reader is meant to. For
// example, 50 + 56/60 + 28.8/3600 is about 50.941333, and EXPECT_DOUBLE_EQ allows a few units in
// the last place.
const Cell kCells[] = {
    {"6.95803", false, Axis::Longitude, 6.95803, "a point"},
    {"6,95803", true, Axis::Longitude, 6.95803, "a decimal comma"},
    {"6,95803", false, Axis::Longitude, kBad, "no decimal comma where ',' separates"},
    {"1,5,5", true, Axis::Longitude, kBad, "two decimal commas"},
    {" -0,5 ", true, Axis::Latitude, -0.5, "blanks and a sign"},
    {"1,5e3", true, Axis::Longitude, 1500, "an exponent after a decimal comma"},
    {"inf", true, Axis::Longitude, std::numeric_limits<double>::infinity(), "our full form of infinity"},
    {"50\xB0" "56'28.8\"N", true, Axis::Latitude, 50 + 56 / 60.0 + 28.8 / 3600, "Windows-1252 degree sign"},
    {"50\xC2\xB0" "56\xE2\x80\xB2" "28.8\xE2\x80\xB3N", true, Axis::Latitude, 50 + 56 / 60.0 + 28.8 / 3600,
     "UTF-8 degree, prime and double prime"},
    {"50\xC2\xBA" "56\xE2\x80\x99" "28,8\xE2\x80\x9D n", true, Axis::Latitude, 50 + 56 / 60.0 + 28.8 / 3600,
     "ordinal sign, typographic quotes, a lower-case letter"},
    {"50\xB0" "56''", true, Axis::Latitude, kBad, "two apostrophes are seconds, and seconds need minutes"},
    {"50 56 28.8 N", true, Axis::Latitude, 50 + 56 / 60.0 + 28.8 / 3600, "blanks alone between the numbers"},
    {"50 56 28.8", true, Axis::Latitude, kBad, "neither a mark nor a letter"},
    {"N 50\xB0 56.48'", true, Axis::Latitude, 50 + 56.48 / 60, "the letter first, decimal minutes"},
    {"S 50\xB0", true, Axis::Latitude, -50, "south is negative"},
    {"6\xB0" "57'29\"W", true, Axis::Longitude, -(6 + 57 / 60.0 + 29 / 3600.0), "west is negative"},
    {"6\xB0" "57'29\"O", true, Axis::Longitude, 6 + 57 / 60.0 + 29 / 3600.0, "O for Ost"},
    {"-6\xB0" "57'", true, Axis::Longitude, -(6 + 57 / 60.0), "a minus sign"},
    {"-6\xB0" "57'W", true, Axis::Longitude, kBad, "a sign and a letter"},
    {"N 50\xB0 S", true, Axis::Latitude, kBad, "two letters"},
    {"50\xB0" "60'", true, Axis::Latitude, kBad, "60 minutes"},
    {"50\xB0" "56'60\"", true, Axis::Latitude, kBad, "60 seconds"},
    {"50.5\xB0" "56'", true, Axis::Latitude, kBad, "decimals before the last number"},
    {"50'56\xB0", true, Axis::Latitude, kBad, "marks out of order"},
    {"N", true, Axis::Latitude, kBad, "a letter alone"},
    {"50\xB0", true, Axis::Latitude, 50, "degrees alone"},
};

class CellNumbers : public ::testing::TestWithParam<Cell> {};

TEST_P(CellNumbers, AreReadOrRejected) {
  const Cell& c = GetParam();
  if (std::isnan(c.value)) {
    // In every case of the table the second flag is false. The hemisphere test below sets it.
    EXPECT_THROW(ParseCellNumber(c.text, {c.decimalComma, false}, c.axis), ConversionError);
  } else {
    EXPECT_DOUBLE_EQ(ParseCellNumber(c.text, {c.decimalComma, false}, c.axis), c.value);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CellNumbers, ::testing::ValuesIn(kCells),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// With the second flag set, an E on a latitude cell is not a ConversionError but another PoiError
// whose text names both axes.
TEST(CellNumbers, AHemisphereMustFitTheColumn) {
  try {
    ParseCellNumber("6\xC2\xB0 E", {true, true}, Axis::Latitude);
    FAIL();
  } catch (const ConversionError&) {
    FAIL() << "not a conversion error";
  } catch (const PoiError& e) {
    EXPECT_EQ(std::string(e.what()), "'6° E' ist eine Länge (E/W), die Spalte hält aber die Breite (Y)");
  }
}

// ---------------------------------------------------------------------------
// Writing, and reading back what was written.

std::string WriteTable(const std::vector<PoiRecord>& records, const FormatSettings& settings, RunNotes& notes) {
  TempDir dir;
  notes.Reset();
  OutputFile out;
  out.Create(dir / "out.csv");
  auto writer = Table().makeWriter(out, settings, notes);
  writer->Begin(settings);
  for (const PoiRecord& r : records) writer->Write(r, settings);
  writer->End(settings);
  out.Close();
  return test::ReadFile(dir / "out.csv");
}

// For tests that do not look at the notes.
std::string WriteTable(const std::vector<PoiRecord>& records, const FormatSettings& settings) {
  RunNotes notes;
  return WriteTable(records, settings, notes);
}

// A record whose Remark holds ';', ',', quotes and CRLF, so it needs quoting under every
// separator. Its X has more digits than five decimals keep.
PoiRecord Dom() {
  PoiRecord r;
  r.Clear();
  r.AssignText(TextField::Header, "Dynamic POI");
  r.AssignText(TextField::Name, "Kölner Dom");
  r.AssignText(TextField::Remark, "Kathedrale; \"hoch\"\r\n157 m, gotisch");
  r.AssignText(TextField::PostCode, "50667");
  r.AssignText(TextField::City, "Köln");
  r.AssignText(TextField::Street, "Domkloster");
  r.AssignText(TextField::HouseNumber, "4");
  // 6.958031234 is written as 6,95803 by default and in full only with fullPrecision.
  r.SetCoord(Coord::X, 6.958031234);
  r.SetCoord(Coord::Y, 50.94133);
  r.SetCoord(Coord::X2, 6.958031234);
  r.SetCoord(Coord::Y2, 50.94133);
  return r;
}

struct Written {
  const char* edge;
  FormatSettings settings;
  std::string bytes;
};

void PrintTo(const Written& w, std::ostream* os) { *os << w.edge; }

// Expected bytes per setting. The default is UTF-8 with its mark, ';' and decimal commas. In the
// metres case 6.958 becomes 7 and 50.94 becomes 51, so the values are rounded as they stand, not
// converted.
const Written kWritten[] = {
    {"the spreadsheet's form: UTF-8 with its mark, ';', decimal commas, quotes where needed",
     {},
     "\xEF\xBB\xBFName;Bemerkung;Längengrad;Breitengrad;PLZ;Ort;Straße;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n"
     "Kölner Dom;\"Kathedrale; \"\"hoch\"\"\r\n157 m, gotisch\";6,95803;50,94133;50667;Köln;Domkloster;4;"
     "Dynamic POI;;;6,95803;50,94133\r\n"},
    {"commas: decimal points, and the comma quoted",
     {.tableDelimiter = ','},
     "\xEF\xBB\xBFName,Bemerkung,Längengrad,Breitengrad,PLZ,Ort,Straße,Hausnummer,Header,Feld 7,Feld 9,X2,Y2\r\n"
     "Kölner Dom,\"Kathedrale; \"\"hoch\"\"\r\n157 m, gotisch\",6.95803,50.94133,50667,Köln,Domkloster,4,"
     "Dynamic POI,,,6.95803,50.94133\r\n"},
    {"tabs", {.tableDelimiter = '\t'},
     "\xEF\xBB\xBFName\tBemerkung\tLängengrad\tBreitengrad\tPLZ\tOrt\tStraße\tHausnummer\tHeader\tFeld 7\tFeld 9\t"
     "X2\tY2\r\n"
     "Kölner Dom\t\"Kathedrale; \"\"hoch\"\"\r\n157 m, gotisch\"\t6,95803\t50,94133\t50667\tKöln\tDomkloster\t4\t"
     "Dynamic POI\t\t\t6,95803\t50,94133\r\n"},
    {"the old way: Windows-1252 without a mark",
     {.encoding = TextEncoding::Cp1252},
     "Name;Bemerkung;L\xE4ngengrad;Breitengrad;PLZ;Ort;Stra\xDF" "e;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n"
     "K\xF6lner Dom;\"Kathedrale; \"\"hoch\"\"\r\n157 m, gotisch\";6,95803;50,94133;50667;K\xF6ln;Domkloster;4;"
     "Dynamic POI;;;6,95803;50,94133\r\n"},
    {"every digit the double needs",
     {.fullPrecision = true},
     "\xEF\xBB\xBFName;Bemerkung;Längengrad;Breitengrad;PLZ;Ort;Straße;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n"
     "Kölner Dom;\"Kathedrale; \"\"hoch\"\"\r\n157 m, gotisch\";6,958031234;50,94133;50667;Köln;Domkloster;4;"
     "Dynamic POI;;;6,958031234;50,94133\r\n"},
    {"metres: X and Y, whole numbers",
     {.outputCoordForm = CoordForm::Mercator},
     "\xEF\xBB\xBFName;Bemerkung;X;Y;PLZ;Ort;Straße;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n"
     "Kölner Dom;\"Kathedrale; \"\"hoch\"\"\r\n157 m, gotisch\";7;51;50667;Köln;Domkloster;4;"
     "Dynamic POI;;;7;51\r\n"},
};

class TableWriting : public ::testing::TestWithParam<Written> {};

TEST_P(TableWriting, WritesTheForm) {
  const Written& w = GetParam();
  // SameBytes compares the whole file, including the byte order mark and every line end.
  EXPECT_TRUE(test::SameBytes(w.bytes, WriteTable({Dom()}, w.settings)));
}

INSTANTIATE_TEST_SUITE_P(Table, TableWriting, ::testing::ValuesIn(kWritten),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

TEST(TableWriting, AnEmptyRunIsTheHeaderAlone) {
  // With no record the header line is still written, with no mark in Windows-1252.
  EXPECT_EQ(WriteTable({}, {.encoding = TextEncoding::Cp1252}),
            "Name;Bemerkung;L\xE4ngengrad;Breitengrad;PLZ;Ort;Stra\xDF" "e;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n");
}

TEST(TableWriting, CharactersThatWindows1252LacksFollowTheChoice) {
  PoiRecord r = Dom();
  // A Remark in which some characters have a Windows-1252 form and three do not.
  r.AssignText(TextField::Remark, "\xF0\x9F\x98\x80 \xC5\x81\xC3\xB3" "d\xC5\xBA");
  RunNotes notes;
  const std::string header =
      "Name;Bemerkung;L\xE4ngengrad;Breitengrad;PLZ;Ort;Stra\xDF" "e;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n";
  std::string written = WriteTable({r}, {.unmappable = Unmappable::Replace, .encoding = TextEncoding::Cp1252}, notes);
  // The 18 bytes cover the Name, its separator, and the seven bytes of Remark plus separator. Each
  // unmappable character becomes '?'.
  EXPECT_EQ(written.substr(header.size(), 18), "K\xF6lner Dom;? ?\xF3" "d?;");
  // The three '?' in the Remark give a count of 3. notes was reset by WriteTable, so nothing from
  // elsewhere adds up.
  EXPECT_EQ(notes.replaced(), 3u);
  // Translit gives a letter where it has one and '?' where it has none, as the first character
  // shows.
  written = WriteTable({r}, {.unmappable = Unmappable::Translit, .encoding = TextEncoding::Cp1252}, notes);
  EXPECT_EQ(written.substr(header.size(), 18), "K\xF6lner Dom;? L\xF3" "dz;");
  try {
    // Without --unmappable, the first such character ends the write with an EncodingError naming
    // its code point and field.
    WriteTable({r}, {.encoding = TextEncoding::Cp1252}, notes);
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    EXPECT_EQ(std::string(e.what()), "Zeichen U+1F600 im Feld Bemerkung hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)");
  }
  // Written with default settings as UTF-8, the Remark's bytes appear unchanged between its
  // separators.
  EXPECT_NE(WriteTable({r}, {}, notes).find(";\xF0\x9F\x98\x80 \xC5\x81\xC3\xB3" "d\xC5\xBA;"), std::string::npos)
      << "UTF-8 keeps them";
}

// Texts of any bytes, the separators, quotes and line ends among them often;
// coordinates of any bits, or with many digits.
PoiRecord RandomRecord(std::mt19937_64& rng) {
  // Separators, a quote, CR, LF, a blank, bytes from the upper half and 0x1A. These are picked for
  // one character in three, so every edge of quoting is hit often.
  constexpr std::string_view kSpecial = ";,\t\"\r\n \x80\xE4\xFF\x1A";
  PoiRecord r;
  r.Clear();
  for (std::size_t i = 0; i < kDatTextCount; ++i) {
    // A length from 0 to 11. Other characters are any byte from 1 to 255, so the text never holds
    // a NUL.
    std::string text(rng() % 12, ' ');
    for (char& c : text) {
      c = rng() % 3 == 0 ? kSpecial[rng() % kSpecial.size()] : static_cast<char>(1 + rng() % 255);
    }
    // The raw bytes go through U8 before they are assigned.
    r.AssignText(static_cast<TextField>(i), U8(text));
  }
  for (std::size_t i = 0; i < kCoordCount; ++i) {
    const std::uint64_t bits = rng();
    // Half the values are raw bit patterns, including NaN, infinities and subnormals. The rest lie
    // from -180 to below 180 with eight decimals; for example, 18695803000 gives 186.95803 - 180 =
    // 6.95803.
    const double value = rng() % 2 ? std::bit_cast<double>(bits) : static_cast<double>(bits % 36000000000) / 1e8 - 180;
    r.SetCoord(static_cast<Coord>(i), value);
  }
  return r;
}

// Compares bit patterns, so NaN equals a NaN with the same payload and -0 differs from +0.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// The value that a coordinate's text form reads back as.
double ThroughTextForm(double v, CoordForm form) {
  // NaN and infinities are compared as written, since no rounding applies to them.
  if (!std::isfinite(v)) return v;
  const CoordTextForm f = TextFormOf(form);
  return ParseCoordinate(FormatCoordinate(v, f.precision, f.decimals));
}

struct RoundTrip {
  const char* edge;
  FormatSettings written;
  // The encoding told to the reader. Unspecified leaves the choice to the reader.
  TextEncoding readAs;
};

void PrintTo(const RoundTrip& t, std::ostream* os) { *os << t.edge; }

const RoundTrip kRoundTrips[] = {
    {"spreadsheet form, full precision", {.fullPrecision = true}, TextEncoding::Unspecified},
    {"spreadsheet form, text form", {}, TextEncoding::Unspecified},
    {"metres in the text form", {.outputCoordForm = CoordForm::Mercator}, TextEncoding::Unspecified},
    {"commas, full precision", {.tableDelimiter = ',', .fullPrecision = true}, TextEncoding::Unspecified},
    {"tabs, text form", {.tableDelimiter = '\t'}, TextEncoding::Unspecified},
    {"Windows-1252, full precision", {.encoding = TextEncoding::Cp1252, .fullPrecision = true}, TextEncoding::Cp1252},
    {"UTF-8 said on both sides", {.encoding = TextEncoding::Utf8, .fullPrecision = true}, TextEncoding::Utf8},
};

class TableRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(TableRoundTrip, GivesTheSameRecords) {
  const RoundTrip& t = GetParam();
  // A fixed seed makes every run draw the same 400 records, so a failure can be reproduced.
  std::mt19937_64 rng(20261217);
  std::vector<PoiRecord> records;
  for (int i = 0; i < 400; ++i) records.push_back(RandomRecord(rng));
  TempDir dir;
  WriteFile(dir / "t.csv", WriteTable(records, t.written));
  FormatSettings readBack;
  readBack.encoding = t.readAs;
  // The reader is told the form that was written, so metres read back as metres.
  readBack.inputCoordForm = t.written.outputCoordForm;
  const TableRead read = ReadTable(dir / "t.csv", readBack);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    const PoiRecord& a = records[i];
    const PoiRecord& b = read.records[i];
    for (std::size_t f = 0; f < kDatTextCount; ++f) {
      ASSERT_EQ(b.text(static_cast<TextField>(f)), a.text(static_cast<TextField>(f))) << "record " << i;
    }
    for (std::size_t c = 0; c < kCoordCount; ++c) {
      const double written = a.coord(static_cast<Coord>(c));
      // With fullPrecision the bits must survive exactly. Otherwise the value must equal what its
      // rounded text reads back as.
      const double expected = t.written.fullPrecision ? written : ThroughTextForm(written, t.written.outputCoordForm);
      ASSERT_TRUE(SameBits(b.coord(static_cast<Coord>(c)), expected))
          << "record " << i << " coordinate " << c << ": " << written;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, TableRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// ---------------------------------------------------------------------------
// Properties: a column for each key of the first records.

const std::string kOurNames = "Name;Bemerkung;Längengrad;Breitengrad;PLZ;Ort;Straße;Hausnummer;Header;Feld 7;Feld 9;X2;Y2";
// The header of our columns as written by default, behind UTF-8's byte order mark.
const std::string kOurHeader = "\xEF\xBB\xBF" + kOurNames;

// A record at (1, 2) with the usual Header, X2 and Y2 copied from X and Y, and the given
// properties added in order.
PoiRecord Point(std::string_view name, const std::vector<std::pair<std::string, std::string>>& properties = {}) {
  PoiRecord r;
  r.Clear();
  r.AssignText(TextField::Header, "Dynamic POI");
  r.AssignText(TextField::Name, name);
  r.SetCoord(Coord::X, 1);
  r.SetCoord(Coord::Y, 2);
  r.SetCoord(Coord::X2, 1);
  r.SetCoord(Coord::Y2, 2);
  for (const auto& [key, value] : properties) r.AddProperty(key, value);
  return r;
}

// Our columns of Point(name) in the spreadsheet form.
std::string Fields(std::string_view name) {
  // Five decimals and a decimal comma, as the default settings write 1 and 2.
  return std::string(name) + ";;1,00000;2,00000;;;;;Dynamic POI;;;1,00000;2,00000";
}

// Writes as the run does: End also after a failure, whose text goes to
// error.
std::string WriteAsTheRun(const std::vector<PoiRecord>& records, const FormatSettings& settings, RunNotes& notes,
                          std::string& error) {
  TempDir dir;
  notes.Reset();
  OutputFile out;
  out.Create(dir / "out.csv");
  auto writer = Table().makeWriter(out, settings, notes);
  writer->Begin(settings);
  // A PoiError from Write is caught and its text kept. End still runs after it, so the file holds
  // whatever End writes out after a failure.
  error.clear();
  try {
    for (const PoiRecord& r : records) writer->Write(r, settings);
  } catch (const PoiError& e) {
    error = e.what();
  }
  writer->End(settings);
  out.Close();
  return test::ReadFile(dir / "out.csv");
}

TEST(TableProperties, TheHeaderNamesTheKeysOfTheFirstRecords) {
  // A has two keys, B none, and C one new key plus a key that A brought.
  const std::vector<PoiRecord> records = {
      Point("A", {{"Öffnungszeiten", "täglich"}, {"name:de", "A-de"}}),
      Point("B"),
      Point("C", {{"Телефон", "+7"}, {"Öffnungszeiten", "Mo; Di"}}),
  };
  RunNotes notes;
  const std::string written = WriteTable(records, {}, notes);
  // The columns follow the keys in the order first seen across the records. C's Öffnungszeiten
  // goes into A's column, and "Mo; Di" is quoted for its ';'.
  EXPECT_TRUE(test::SameBytes(kOurHeader + ";Öffnungszeiten;name:de;Телефон\r\n" +
                                  Fields("A") + ";täglich;A-de;\r\n" +
                                  Fields("B") + ";;;\r\n" +
                                  Fields("C") + ";\"Mo; Di\";;+7\r\n",
                              written));
  // Keys that all appear within the first records need no late-column warning.
  EXPECT_EQ(notes.warnings(), 0u);
  const TableRead read = ReadTableBytes(written);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(Describe(read.records),
            (std::vector<std::string>{"A||1|2|||||Öffnungszeiten=täglich|name:de=A-de", "B||1|2||||",
                                      "C||1|2|||||Öffnungszeiten=Mo; Di|Телефон=+7"}))
      << "the values in the columns of their keys; empty cells are no values";
}

struct HeaderNames {
  const char* edge;
  FormatSettings settings;
  std::vector<std::pair<std::string, std::string>> properties;
  std::string header;  // in the file's encoding
  std::string readBack;  // the record's properties as the table reads back
};

void PrintTo(const HeaderNames& h, std::ostream* os) { *os << h.edge; }

const HeaderNames kHeaderNames[] = {
    {"our names in any letter case, a key twice in a record, keys among themselves",
     {},
     {{"name", "a"}, {"STRASSE", "b"}, {"Name (2)", "c"}, {"x", "d"}, {"ref", "e"}, {"ref", "f"}, {"REF", "g"}},
     kOurHeader + ";name (2);STRASSE (2);Name (2) (2);x;ref;ref (2);REF (3)",
     "name (2)=a|STRASSE (2)=b|Name (2) (2)=c|x=d|ref=e|ref (2)=f|REF (3)=g"},
    {"metres: X is ours, Längengrad is not",
     {.outputCoordForm = CoordForm::Mercator},
     {{"x", "d"}, {"Längengrad", "e"}},
     "\xEF\xBB\xBFName;Bemerkung;X;Y;PLZ;Ort;Straße;Hausnummer;Header;Feld 7;Feld 9;X2;Y2;x (2);Längengrad",
     "x (2)=d|Längengrad=e"},
    {"Windows-1252: names that become the same",
     {.unmappable = Unmappable::Replace, .encoding = TextEncoding::Cp1252},
     {{"Тел", "a"}, {"Рес", "b"}, {"Straße", "c"}},
     "Name;Bemerkung;L\xE4ngengrad;Breitengrad;PLZ;Ort;Stra\xDF" "e;Hausnummer;Header;Feld 7;Feld 9;X2;Y2;???;??? (2);"
     "Stra\xDF" "e (2)",
     "???" "=a|??? (2)=b|Straße (2)=c"},
};

class TableHeaderNames : public ::testing::TestWithParam<HeaderNames> {};

// No two names of the header are equal in any letter case: spreadsheets,
// GDAL and our reader look columns up that way.
TEST_P(TableHeaderNames, DifferInAnyLetterCase) {
  const HeaderNames& h = GetParam();
  const std::string written = WriteTable({Point("A", h.properties)}, h.settings);
  // Only the header line up to its first CRLF is compared, in the file's encoding.
  EXPECT_TRUE(test::SameBytes(h.header, written.substr(0, written.find("\r\n"))));
  FormatSettings readBack;
  // Read back in the encoding it was written in, so the names compare byte for byte.
  readBack.encoding = h.settings.encoding;
  const TableRead read = ReadTableBytes(written, readBack);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), 1u);
  EXPECT_EQ(Describe(read.records[0]), "A||1|2|||||" + h.readBack);
  // The writer already made every name distinct, so the reader has nothing to warn about.
  EXPECT_EQ(read.warnings, std::vector<std::string>{}) << "the reader has nothing to rename";
}

INSTANTIATE_TEST_SUITE_P(Table, TableHeaderNames, ::testing::ValuesIn(kHeaderNames),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

TEST(TableProperties, ValuesAreTextAsTheyAre) {
  PoiRecord r = Point("A");
  // JSON values are written as their JSON text. "[1,2]" is quoted only because ',' separates the
  // cells.
  r.AddProperty("ele", "123.5", PropertyKind::Json);
  r.AddProperty("refs", "[1,2]", PropertyKind::Json);
  // A control character is written unchanged and warned about once through the sink.
  r.AddProperty("Notiz", "a\x01" "b");
  RecordingSink sink;
  RunNotes notes;
  notes.SetSink(&sink);
  const std::string written = WriteTable({r}, {.tableDelimiter = ','}, notes);
  EXPECT_TRUE(test::SameBytes(
      "\xEF\xBB\xBFName,Bemerkung,Längengrad,Breitengrad,PLZ,Ort,Straße,Hausnummer,Header,Feld 7,Feld 9,X2,Y2,ele,"
      "refs,Notiz\r\nA,,1.00000,2.00000,,,,,Dynamic POI,,,1.00000,2.00000,123.5,\"[1,2]\",a\x01" "b\r\n",
      written))
      << "a JSON value as its JSON text, quoted like any text";
  EXPECT_EQ(sink.texts, std::vector<std::string>{
                            "Eigenschaft 'Notiz' enthält das Steuerzeichen 0x01; es wird unverändert geschrieben"});
  // With ';' and decimal commas, 123.5 keeps its point and [1,2] needs no quotes.
  EXPECT_NE(WriteTable({r}, {}).find(";2,00000;123.5;[1,2];a\x01" "b\r\n"), std::string::npos)
      << "no decimal comma in a value, and nothing to quote";
}

TEST(TableProperties, Windows1252FollowsUnmappable) {
  const PoiRecord r = Point("A", {{"Öffnungszeiten", "täglich"}, {"Телефон", "+7 \xE2\x98\x8E"}});
  RunNotes notes;
  EXPECT_TRUE(test::SameBytes(
      "Name;Bemerkung;L\xE4ngengrad;Breitengrad;PLZ;Ort;Stra\xDF" "e;Hausnummer;Header;Feld 7;Feld 9;X2;Y2;"
      "\xD6" "ffnungszeiten;???????\r\nA;;1,00000;2,00000;;;;;Dynamic POI;;;1,00000;2,00000;t\xE4glich;+7 ?\r\n",
      WriteTable({r}, {.unmappable = Unmappable::Replace, .encoding = TextEncoding::Cp1252}, notes)));
  EXPECT_EQ(notes.replaced(), 8u) << "seven letters of the name, one of the value";
  // Without --unmappable, the first unmappable character in a key or a value ends the write. The
  // error names its code point and the key.
  struct Case {
    PoiRecord record;
    const char* error;
  } cases[] = {
      {r, "Zeichen U+0422 im Feld Телефон hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)"},
      {Point("A", {{"Öffnungszeiten", "\xE2\x98\x8E"}}),
       "Zeichen U+260E im Feld Öffnungszeiten hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)"},
  };
  for (const Case& c : cases) {
    try {
      WriteTable({c.record}, {.encoding = TextEncoding::Cp1252}, notes);
      ADD_FAILURE() << "no error: " << c.error;
    } catch (const EncodingError& e) {
      EXPECT_EQ(std::string(e.what()), c.error);
    }
  }
}

TEST(TableProperties, AKeyAfterTheKeptRecordsHasNoColumn) {
  std::vector<PoiRecord> records;
  // The expected names P999 and P1000 at indexes kTableHeldRecords - 2 and - 1 hold when
  // kTableHeldRecords is 1000.
  for (std::size_t i = 1; i <= kTableHeldRecords; ++i) records.push_back(Point("P" + std::to_string(i)));
  // The last held record brings key a, so the header gets a column for it.
  records.back().AddProperty("a", "last kept");
  // The first record past the held ones: fee is new and is warned about, while a already has a
  // column and fills it.
  records.push_back(Point("late", {{"fee", "5"}, {"a", "x"}}));
  // a twice: y goes into column a, z has no column and counts as late like fee, and fee is counted
  // again without a second warning text.
  records.push_back(Point("later", {{"a", "y"}, {"a", "z"}, {"fee", "6"}}));
  const std::string late = "Eigenschaft 'fee' erst in Datensatz " + std::to_string(kTableHeldRecords + 1) +
                           "; die Kopfzeile hat keine Spalte dafür";

  RecordingSink sink;
  RunNotes notes;
  notes.SetSink(&sink);
  const std::string written = WriteTable(records, {}, notes);
  EXPECT_EQ(sink.texts, std::vector<std::string>{late}) << "warned once";
  EXPECT_EQ(notes.warnings(Warning::LateColumn), 3u) << "fee twice, a second a once";
  // The header names a only. fee never gets a column.
  EXPECT_EQ(written.substr(0, written.find("\r\n")), kOurHeader + ";a");
  const TableRead read = ReadTableBytes(written);
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.records.size(), records.size());
  EXPECT_EQ(Describe(read.records[kTableHeldRecords - 2]), "P999||1|2||||");
  EXPECT_EQ(Describe(read.records[kTableHeldRecords - 1]), "P1000||1|2|||||a=last kept");
  // From here on the records are written as they come, and only their known keys are read back.
  EXPECT_EQ(Describe(read.records[kTableHeldRecords]), "late||1|2|||||a=x");
  EXPECT_EQ(Describe(read.records[kTableHeldRecords + 1]), "later||1|2|||||a=y");

  // --strict ends the run there, with every kept row and header written.
  notes.SetStrict(true);
  std::string error;
  const std::string strict = WriteAsTheRun(records, {}, notes, error);
  EXPECT_EQ(error, late);
  // The expected file is a write of the held records alone, header and rows, which --strict must
  // leave behind.
  const std::vector<PoiRecord> kept(records.begin(), records.begin() + kTableHeldRecords);
  EXPECT_TRUE(test::SameBytes(WriteTable(kept, {}), strict));
}

TEST(TableProperties, TheKeptRecordsAreBoundedInBytes) {
  std::vector<PoiRecord> records;
  for (int i = 1; i <= 5; ++i) {
    records.push_back(Point("P"));
    // Each Remark takes a quarter of kTableHeldBytes. The expectations show the fourth record
    // still shapes the header and the fifth no longer does.
    records.back().AssignText(TextField::Remark, std::string(kTableHeldBytes / 4, 'r'));
  }
  records[3].AddProperty("kept", "4");
  records[4].AddProperty("late", "5");
  RecordingSink sink;
  RunNotes notes;
  notes.SetSink(&sink);
  const std::string written = WriteTable(records, {}, notes);
  // Only the fifth record's key is late, and it is warned about with its record number.
  EXPECT_EQ(sink.texts,
            std::vector<std::string>{"Eigenschaft 'late' erst in Datensatz 5; die Kopfzeile hat keine Spalte dafür"});
  EXPECT_EQ(written.substr(0, written.find("\r\n")), kOurHeader + ";kept");
}

// The run calls End after a failure: the rows kept back before it are
// written, with a header of their columns alone.
TEST(TableProperties, AFailureHalfwayLeavesTheKeptRows) {
  const std::vector<PoiRecord> before = {Point("A", {{"Öffnungszeiten", "täglich"}}), Point("B", {{"name:de", "B"}}),
                                         Point("C")};
  struct Case {
    const char* edge;
    PoiRecord bad;
    bool strict;
    const char* error;
  } cases[] = {
      {"a new key that Windows-1252 lacks", Point("F", {{"Телефон", "1"}}), false,
       "Zeichen U+0422 im Feld Телефон hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)"},
      {"a value that Windows-1252 lacks, after a new key", Point("F", {{"neu", "x"}, {"Öffnungszeiten", "\xE2\x98\x8E"}}),
       false, "Zeichen U+260E im Feld Öffnungszeiten hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)"},
      {"a control character under --strict", Point("F", {{"neu", "x"}, {"name:de", "a\x01"}, {"neu2", "y"}}), true,
       "Eigenschaft 'name:de' enthält das Steuerzeichen 0x01; es wird unverändert geschrieben"},
  };
  // Windows-1252 without --unmappable, so a Cyrillic key or a symbol value ends the write.
  const FormatSettings settings{.encoding = TextEncoding::Cp1252};
  // The expected file is what the three records before the failure give alone, with a header of
  // their keys only.
  const std::string expected = WriteTable(before, settings);
  for (const Case& c : cases) {
    std::vector<PoiRecord> records = before;
    records.push_back(c.bad);
    // D comes after the failure, and its key nie must appear neither in the header nor in a row.
    records.push_back(Point("D", {{"nie", "z"}}));
    RunNotes notes;
    // Only the control-character case needs --strict to turn its warning into the error.
    notes.SetStrict(c.strict);
    std::string error;
    const std::string written = WriteAsTheRun(records, settings, notes, error);
    EXPECT_EQ(error, c.error) << c.edge;
    EXPECT_TRUE(test::SameBytes(expected, written)) << c.edge;
  }
}

// --from table --to table, twice: the properties come back in their
// columns, and the second table is the first.
TEST(TableProperties, TableToTableKeepsThem) {
  TempDir dir;
  // One host runs twice. Only the paths change between the two Start calls.
  test::FakeHost host;
  host.settings.inputFormat = FormatNamed("table");
  host.settings.outputFormat = FormatNamed("table");
  host.settings.inputPath = TablePath("properties-unicode.csv");
  host.settings.outputPath = dir / "once.csv";
  host.run.Start();
  // The first output becomes the second input, so the second run reads a table this writer wrote.
  host.settings.inputPath = dir / "once.csv";
  host.settings.outputPath = dir / "twice.csv";
  host.run.Start();
  // notes() must show no warning after the second Start.
  EXPECT_EQ(host.run.notes().warnings(), 0u);

  const std::string once = test::ReadFile(dir / "once.csv");
  EXPECT_EQ(once.substr(0, once.find("\r\n")), kOurHeader + ";Öffnungszeiten;name:de;Телефон");
  // A table that was read and written again gives the same bytes, header and properties included.
  EXPECT_TRUE(test::SameBytes(once, test::ReadFile(dir / "twice.csv")));
  const TableRead original = ReadTable(TablePath("properties-unicode.csv"), {});
  const TableRead back = ReadTable(dir / "twice.csv", {});
  ASSERT_EQ(back.error, "");
  // The properties of the sample come back in their columns after two trips.
  EXPECT_EQ(Describe(back.records), Describe(original.records));
}

}  // namespace
}  // namespace poi
