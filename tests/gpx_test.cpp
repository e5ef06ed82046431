// GPX's own elements of a point, other programs' extensions and the
// record's properties: what a waypoint's values become when read, where they
// go when written, what reading our own file gives back, and what is said
// about a waypoint without a position. The files that GDAL and GPSBabel
// write are in gpx/ (gpx/make_fixtures.sh).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "format_test_util.h"
#include "formats/gpx/gpx_address.h"
#include "formats/gpx/gpx_format.h"
#include "formats/gpx/gpx_values.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::WriteFile;

using Props = std::vector<std::string>;

// The record's properties as "key=value", JSON text as "key=json:value".
Props PropertiesOf(const PoiRecord& record) {
  // Keeps the reader's order and any repeated key, because the tests compare the whole vector with
  // EXPECT_EQ. For example, two links give "link=..." and then "link2=...", and a JSON sat gives
  // "sat=json:7".
  Props all;
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    const Property p = record.property(i);
    all.push_back(std::string(p.key) + "=" + (p.kind == PropertyKind::Json ? "json:" : "") + std::string(p.value));
  }
  return all;
}

const std::string kHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
    "xmlns:poi=\"urn:poi-konverter:1\">\n";

// Wraps waypoints into a complete document. The waypoints text is placed between kHead and the
// closing tag unchanged.
std::string Gpx(std::string_view waypoints) { return kHead + std::string(waypoints) + "</gpx>\n"; }

// Reads with default settings and returns every record in file order. Begin must come before the
// first Read and End after the last; Read returning false ends the loop.
std::vector<PoiRecord> ReadGpx(std::string_view bytes) {
  test::InputOf in(bytes);
  RunNotes notes;
  FormatSettings settings;
  const std::unique_ptr<RecordReader> reader = MakeGpxReader(in.file, settings, notes);
  reader->Begin();
  std::vector<PoiRecord> records;
  PoiRecord record;
  while (reader->Read(record, settings)) records.push_back(record);
  reader->End();
  return records;
}

// Begin, one Write per record in order, then End. The bytes are taken only after End, so the
// document is closed.
std::string WriteGpx(const std::vector<PoiRecord>& records) {
  test::OutputCollector out;
  RunNotes notes;
  FormatSettings settings;
  const std::unique_ptr<RecordWriter> writer = MakeGpxWriter(out.file, settings, notes);
  writer->Begin(settings);
  for (const PoiRecord& r : records) writer->Write(r, settings);
  writer->End(settings);
  return out.bytes();
}

// POI_TEST_DATA is the data directory given at build time, with gpx/ below it.
std::string Fixture(std::string_view name) { return std::string(POI_TEST_DATA) + "/gpx/" + std::string(name); }

// The waypoints of a file, without the document around them.
std::string WaypointsOf(const std::string& gpx) {
  // Takes from the first "<wpt " up to the last "</gpx>", excluding the latter, so the header and
  // its creator attribute drop out of comparisons. If either marker is missing, the whole text is
  // returned. For example, Gpx("<wpt/>\n") gives "<wpt/>\n".
  const std::size_t begin = gpx.find("<wpt ");
  const std::size_t end = gpx.rfind("</gpx>");
  return begin == std::string::npos || end == std::string::npos ? gpx : gpx.substr(begin, end - begin);
}

// A record at 7/50 named "P", as a reader gives it.
PoiRecord Waypoint(const std::vector<std::pair<std::string, std::string>>& properties, std::string_view remark = "",
                   const std::vector<std::string>& jsonKeys = {}) {
  // Both coordinate pairs are set, X and X2 to 7 and Y and Y2 to 50, matching kP's lat="50"
  // lon="7".
  PoiRecord r;
  r.AssignText(TextField::Header, "Dynamic POI");
  r.AssignText(TextField::Name, "P");
  r.AssignText(TextField::Remark, remark);
  for (Coord c : {Coord::X, Coord::X2}) r.SetCoord(c, 7);
  for (Coord c : {Coord::Y, Coord::Y2}) r.SetCoord(c, 50);
  for (const auto& [key, value] : properties) {
    // Kinds are chosen by key, so listing "ele" makes every "ele" property JSON, not only the
    // first one.
    const bool json = std::find(jsonKeys.begin(), jsonKeys.end(), key) != jsonKeys.end();
    r.AddProperty(key, value, json ? PropertyKind::Json : PropertyKind::Text);
  }
  return r;
}

// ---- Values ----------------------------------------------------------------

// As xmllint judges them with the GPX 1.1 schema, except where the check is
// stricter on purpose (those values go into our namespace, also valid).
TEST(GpxValues, FitTheirElementAsTheSchemaSays) {
  using V = GpxValueType;
  // Each value with the answer that GpxValueFits must give for the element type. The cases marked
  // stricter are values that the schema accepts but the check refuses.
  struct Case {
    V type;
    const char* value;
    bool fits;
  } cases[] = {
      {V::DateTime, "2024-05-01T12:30:00Z", true},
      {V::DateTime, "2024-05-01T12:30:00", true},
      {V::DateTime, "2024-05-01T12:30:00.5+14:00", true},
      {V::DateTime, "2024-05-01T12:30:00.25-05:30", true},
      {V::DateTime, "2024-02-29T00:00:00Z", true},
      {V::DateTime, "2000-02-29T00:00:00Z", true},
      {V::DateTime, "2023-02-29T00:00:00Z", false},
      {V::DateTime, "1900-02-29T00:00:00Z", false},
      {V::DateTime, "2024-02-30T00:00:00Z", false},
      {V::DateTime, "2024-13-01T00:00:00Z", false},
      {V::DateTime, "2024-05-01T12:30:60Z", false},
      {V::DateTime, "0000-01-01T00:00:00Z", false},
      {V::DateTime, "2024-05-01T12:30:00+14:01", false},
      {V::DateTime, "2024-05-01T12:30:00+15:00", false},
      {V::DateTime, "2024-05-01T12:30:00.Z", false},
      {V::DateTime, " 2024-05-01T12:30:00Z", false},
      {V::DateTime, "2024-05-01 12:30:00", false},
      {V::DateTime, "2024-05-01", false},
      {V::DateTime, "2024-05-01T24:00:00Z", false},   // stricter: the schema takes it
      {V::DateTime, "10000-01-01T00:00:00Z", false},  // stricter
      {V::Decimal, "1", true},
      {V::Decimal, "-1", true},
      {V::Decimal, "+1", true},
      {V::Decimal, "1.", true},
      {V::Decimal, ".5", true},
      {V::Decimal, "00012", true},
      {V::Decimal, "-0", true},
      {V::Decimal, ".", false},
      {V::Decimal, "1e3", false},
      {V::Decimal, "", false},
      {V::Decimal, "12,5", false},
      {V::Decimal, "1.2.3", false},
      {V::Decimal, "nan", false},
      {V::Decimal, " 1", false},  // stricter: the schema takes it, but not as it is
      {V::Degrees, "0", true},
      {V::Degrees, "-0.0000", true},
      {V::Degrees, "+0", true},
      {V::Degrees, "359.999", true},
      {V::Degrees, "0359.5", true},
      {V::Degrees, "360", false},
      {V::Degrees, "1000", false},
      {V::Degrees, "-0.001", false},
      {V::Count, "0", true},
      {V::Count, "+3", true},
      {V::Count, "007", true},
      {V::Count, "3.0", false},
      {V::Count, "-0", false},  // stricter
      {V::DgpsStation, "0", true},
      {V::DgpsStation, "1023", true},
      {V::DgpsStation, "01023", true},
      {V::DgpsStation, "+5", true},
      {V::DgpsStation, "1024", false},
      {V::DgpsStation, "99999", false},
      {V::Fix, "none", true},
      {V::Fix, "3d", true},
      {V::Fix, "pps", true},
      {V::Fix, " 3d", false},
      {V::Fix, "DGPS", false},
      {V::String, "any text \xD0\x96 & <", true},
      {V::String, "", true},
      {V::String, "ctrl\x01", false},
  };
  // The value is streamed on failure, so a wrong case names itself.
  for (const Case& c : cases) EXPECT_EQ(GpxValueFits(c.type, c.value), c.fits) << c.value;

  // Values for the href attribute of link. An empty href fits, but a space or '<' does not.
  struct Link {
    const char* href;
    bool fits;
  } links[] = {
      {"https://www.koelner-dom.de/", true},
      {"http://user:pw@h:1/a?b=c&d#e", true},
      {"http://a:80/x", true},
      {"mailto:x@y", true},
      {"a/b:c", true},
      {"a+:b", true},
      {"a%20b", true},
      {"http://\xC3\xBC.de/", true},
      {"O'Neil", true},
      {"", true},
      {"a%zz", false},
      {"http://a/%", false},
      {"#a#b", false},
      {"[", false},
      {"1a:b", false},
      {"+a:b", false},
      {":", false},
      {"http://a:bc/", false},
      {"http://a:/x", false},
      {"http://a:80:90/", false},
      {"http://a@b@c/", false},
      {"https://x.de/a b", false},  // stricter
      {"x<y", false},               // stricter
  };
  for (const Link& l : links) EXPECT_EQ(GpxLinkFits(l.href), l.fits) << l.href;
}

// JSON numbers follow JSON's grammar, not the schema's decimal. "01" and "+1" fail, and "." needs
// digits on both sides, so ".5" and "1." both fail. Only a single whole value counts, so "1 2"
// fails.
TEST(GpxValues, JsonTextIsCheckedBeforeItCountsAsJson) {
  struct Case {
    const char* text;
    bool value;
    bool number;
  } cases[] = {
      {"12", true, true},
      {"-0.5e-3", true, true},
      {"0", true, true},
      {"01", false, false},
      {"+1", false, false},
      {".5", false, false},
      {"1.", false, false},
      {"true", true, false},
      {"null", true, false},
      {"nul", false, false},
      {"\"text \\u00e4 \\n\"", true, false},
      {"\"\\x\"", false, false},
      {"\"open", false, false},
      {" [1, {\"a\": [true, null]}, \"x\"] ", true, false},
      {"{}", true, false},
      {"[]", true, false},
      {"{\"a\":1,}", false, false},
      {"[1 2]", false, false},
      {"{\"a\" 1}", false, false},
      {"{1:2}", false, false},
      {"[[[]]", false, false},
      {"[]]", false, false},
      {"1 2", false, false},
      {"", false, false},
  };
  // The same scratch string is passed to every call, including after cases like "[[[]]" that fail
  // halfway. Each check therefore has to give the same answer whatever the string still holds.
  std::string stack;
  for (const Case& c : cases) {
    EXPECT_EQ(IsJsonValue(c.text, stack), c.value) << c.text;
    EXPECT_EQ(IsJsonNumber(c.text), c.number) << c.text;
  }
}

// ---- GPX's own elements -----------------------------------------------------

TEST(GpxStandardElements, ReadAsPropertiesAndWrittenInTheSchemasOrder) {
  // Every element in the schema's order and in the form the writer uses, so writing the records
  // back must reproduce these waypoints byte for byte.
  const std::string in = Gpx(
      "<wpt lat=\"50\" lon=\"7\"><ele>53.5</ele><time>2024-05-01T12:30:00Z</time><magvar>3.5</magvar>"
      "<geoidheight>+47</geoidheight><name>P</name><cmt>Kommentar</cmt><desc>Beschreibung</desc><src>Karte</src>"
      "<link href=\"https://a.de/\"><text>A</text><type>text/html</type></link><link href=\"b.html\"/>"
      "<link href=\"https://c.de/\"><type>image/png</type></link>"
      "<sym>Church</sym><type>Kirche</type><fix>dgps</fix><sat>7</sat><hdop>1.5</hdop><vdop>2</vdop>"
      "<pdop>2.5</pdop><ageofdgpsdata>12</ageofdgpsdata><dgpsid>1023</dgpsid></wpt>\n");
  // The numbers of the schema as JSON numbers, where they are written as
  // such, so that GeoJSON gets numbers.
  const Props expected = {"ele=json:53.5", "time=2024-05-01T12:30:00Z", "magvar=json:3.5", "geoidheight=+47",
                          "cmt=Kommentar", "src=Karte", "link=https://a.de/", "link:text=A", "link:type=text/html",
                          "link2=b.html", "link3=https://c.de/", "link3:type=image/png", "sym=Church",
                          "type=Kirche", "fix=dgps", "sat=json:7", "hdop=json:1.5", "vdop=json:2",
                          "pdop=json:2.5", "ageofdgpsdata=json:12", "dgpsid=json:1023"};
  // name and desc become the record's Name and Remark, not properties. geoidheight "+47" stays
  // text because a plus sign is no JSON number, while "2" and "12" become JSON. The three links
  // are numbered link, link2 and link3, with their children as "link:text" and "link3:type".
  std::vector<PoiRecord> records = ReadGpx(in);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text(TextField::Remark), "Beschreibung");
  EXPECT_EQ(PropertiesOf(records[0]), expected);

  // The written waypoints must equal the input's waypoints, and reading them again must give the
  // same properties. This proves the write keeps the order, the link numbering and the number
  // kinds.
  const std::string written = WriteGpx(records);
  EXPECT_EQ(WaypointsOf(written), WaypointsOf(in));
  records = ReadGpx(written);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(PropertiesOf(records[0]), expected);
}

// what names the case in test output. record is what Waypoint builds, as a reader gives it.
struct Placing {
  const char* what;
  PoiRecord record;
  // The waypoint as written, and its properties read back.
  std::string wpt;
  Props back;
};

// Makes gtest print the description instead of the record's bytes when a case fails.
void PrintTo(const Placing& p, std::ostream* os) { *os << p.what; }

// The start tag that every written waypoint begins with, for Waypoint's 7/50.
const std::string kP = "<wpt lat=\"50\" lon=\"7\">";

// Examples from the table: sat "-1" fails Count, so it goes to poi:sat. A byte 1 is written as %01
// and a literal % as %25 in the _esc elements. For a remark "a\x01", desc gets "a?" and remark_esc
// keeps "a%01", so the remark comes back whole. A cmt equal to that desc would be dropped on
// reading, so it is also written as poi:cmt.
const Placing kPlacings[] = {
    {"properties in any order go into the schema's order",
     Waypoint({{"sym", "Flag"}, {"farbe", "rot"}, {"ele", "12"}, {"time", "2024-05-01T12:30:00Z"}}),
     kP + "<ele>12</ele><time>2024-05-01T12:30:00Z</time><name>P</name><sym>Flag</sym>"
          "<extensions><poi:farbe>rot</poi:farbe></extensions></wpt>\n",
     {"ele=json:12", "time=2024-05-01T12:30:00Z", "sym=Flag", "farbe=rot"}},
    {"values that the schema refuses stay in our namespace",
     Waypoint({{"time", "gestern"}, {"ele", "12,5"}, {"fix", "DGPS"}, {"dgpsid", "1024"}, {"magvar", "360"},
               {"sat", "-1"}}),
     kP + "<name>P</name><extensions><poi:time>gestern</poi:time>"
          "<poi:ele>12,5</poi:ele><poi:fix>DGPS</poi:fix>"
          "<poi:dgpsid>1024</poi:dgpsid><poi:magvar>360</poi:magvar>"
          "<poi:sat>-1</poi:sat></extensions></wpt>\n",
     {"time=gestern", "ele=12,5", "fix=DGPS", "dgpsid=1024", "magvar=360", "sat=-1"}},
    {"the second of a key, and JSON where GPX has text",
     Waypoint({{"ele", "1"}, {"ele", "2"}, {"sym", "true"}, {"hdop", "1.5"}}, "", {"sym", "hdop"}),
     kP + "<ele>1</ele><name>P</name><hdop>1.5</hdop><extensions><poi:ele>2</poi:ele>"
          "<poi:property key=\"sym\" kind=\"json\">true</poi:property></extensions></wpt>\n",
     {"ele=json:1", "hdop=json:1.5", "ele=2", "sym=json:true"}},
    {"an empty value has its element",
     Waypoint({{"sym", ""}, {"ele", ""}}),
     kP + "<name>P</name><sym></sym><extensions><poi:ele></poi:ele></extensions></wpt>\n",
     {"sym=", "ele="}},
    {"links in their order; one without an href or after a gap stays ours",
     Waypoint({{"link2", "b.html"}, {"link:type", "text/html"}, {"link", "https://a.de/"}, {"link4", "d.html"},
               {"link3:text", "ohne href"}, {"link02", "x"}}),
     kP + "<name>P</name><link href=\"https://a.de/\"><type>text/html</type></link><link href=\"b.html\"/>"
          "<extensions><poi:link4>d.html</poi:link4>"
          "<poi:property key=\"link3:text\">ohne href</poi:property>"
          "<poi:link02>x</poi:link02></extensions></wpt>\n",
     {"link=https://a.de/", "link:type=text/html", "link2=b.html", "link4=d.html", "link3:text=ohne href",
      "link02=x"}},
    {"an href that the schema refuses ends the links",
     Waypoint({{"link", "a b"}, {"link2", "b.html"}}),
     kP + "<name>P</name><extensions><poi:link>a b</poi:link>"
          "<poi:link2>b.html</poi:link2></extensions></wpt>\n",
     {"link=a b", "link2=b.html"}},
    {"a comment of its own beside the remark",
     Waypoint({{"cmt", "Kommentar"}}, "Bemerkung"),
     kP + "<name>P</name><cmt>Kommentar</cmt><desc>Bemerkung</desc></wpt>\n",
     {"cmt=Kommentar"}},
    {"a comment without a remark would become the remark",
     Waypoint({{"cmt", "Kommentar"}}),
     kP + "<name>P</name><extensions><poi:cmt>Kommentar</poi:cmt></extensions></wpt>\n",
     {"cmt=Kommentar"}},
    {"a comment equal to the remark would vanish",
     Waypoint({{"cmt", "a?"}}, "a\x01"),
     kP + "<name>P</name><cmt>a?</cmt><desc>a?</desc><extensions><poi:remark_esc>a%01</poi:remark_esc>"
          "<poi:cmt>a?</poi:cmt></extensions></wpt>\n",
     {"cmt=a?"}},
    {"keys and values that XML cannot carry, escaped",
     Waypoint({{"k\x01", "v"}, {"k", "50% \x1F"}, {"q\"<&>\t\n\r", "]]> &\r\n"}}),
     kP + "<name>P</name><extensions><poi:property_esc key=\"k%01\">v</poi:property_esc>"
          "<poi:property_esc key=\"k\">50%25 %1F</poi:property_esc>"
          "<poi:property key=\"q&quot;&lt;&amp;&gt;&#9;&#10;&#13;\">]]&gt; &amp;&#13;\n</poi:property>"
          "</extensions></wpt>\n",
     {"k\x01=v", "k=50% \x1F", "q\"<&>\t\n\r=]]> &\r\n"}},
    {"a key that every parser takes as a name is an element of its own, its text as it is",
     Waypoint({{"population", "12"}, {"café", " à la carte "}, {"Öffnungszeiten", "Mo-Fr"}, {"a-b.c_d9", ""},
               {"_x", "a\r\nb & <c>"}}),
     kP + "<name>P</name><extensions><poi:population>12</poi:population><poi:café> à la carte </poi:café>"
          "<poi:Öffnungszeiten>Mo-Fr</poi:Öffnungszeiten><poi:a-b.c_d9></poi:a-b.c_d9>"
          "<poi:_x>a&#13;\nb &amp; &lt;c&gt;</poi:_x></extensions></wpt>\n",
     {"population=12", "café= à la carte ", "Öffnungszeiten=Mo-Fr", "a-b.c_d9=", "_x=a\r\nb & <c>"}},
    {"keys that are no such names keep the attribute",
     Waypoint({{"name:de", "Dom"}, {"@id", "n1"}, {"Feld 7", "7"}, {"7tage", "x"}, {"-a", "x"}, {"größe×2", "x"},
               {"名前", "x"}, {"", "leer"}}),
     kP + "<name>P</name><extensions><poi:property key=\"name:de\">Dom</poi:property>"
          "<poi:property key=\"@id\">n1</poi:property><poi:property key=\"Feld 7\">7</poi:property>"
          "<poi:property key=\"7tage\">x</poi:property><poi:property key=\"-a\">x</poi:property>"
          "<poi:property key=\"größe×2\">x</poi:property><poi:property key=\"名前\">x</poi:property>"
          "<poi:property key=\"\">leer</poi:property></extensions></wpt>\n",
     {"name:de=Dom", "@id=n1", "Feld 7=7", "7tage=x", "-a=x", "größe×2=x", "名前=x", "=leer"}},
    {"names of XML and of our own elements keep the attribute",
     Waypoint({{"xmlns", "x"}, {"XMLid", "x"}, {"property", "p"}, {"property_esc", "e"},
               {"name", "N"}, {"remark_esc", "r"}, {"x", "12"}}),
     kP + "<name>P</name><extensions><poi:property key=\"xmlns\">x</poi:property>"
          "<poi:property key=\"XMLid\">x</poi:property><poi:property key=\"property\">p</poi:property>"
          "<poi:property key=\"property_esc\">e</poi:property>"
          "<poi:property key=\"name\">N</poi:property><poi:property key=\"remark_esc\">r</poi:property>"
          "<poi:property key=\"x\">12</poi:property></extensions></wpt>\n",
     {"xmlns=x", "XMLid=x", "property=p", "property_esc=e", "name=N", "remark_esc=r", "x=12"}},
    {"values that need escapes or are JSON keep the attribute",
     Waypoint({{"tags", "{\"a\":1}"}, {"steuer", "a\x01" "b"}, {"zahl", "12"}}, "", {"tags", "zahl"}),
     kP + "<name>P</name><extensions><poi:property key=\"tags\" kind=\"json\">{\"a\":1}</poi:property>"
          "<poi:property_esc key=\"steuer\">a%01b</poi:property_esc>"
          "<poi:property key=\"zahl\" kind=\"json\">12</poi:property></extensions></wpt>\n",
     {"tags=json:{\"a\":1}", "steuer=a\x01" "b", "zahl=json:12"}},
};

// Takes one Placing per instance.
class GpxPlacing : public ::testing::TestWithParam<Placing> {};

// Write, compare the waypoint exactly, then read it back. This checks both where each property
// goes and that it returns with the same key, value and kind.
TEST_P(GpxPlacing, PropertiesGoWhereTheSchemaTakesThem) {
  const Placing& p = GetParam();
  const std::string written = WriteGpx({p.record});
  EXPECT_EQ(WaypointsOf(written), p.wpt);
  const std::vector<PoiRecord> back = ReadGpx(written);
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(PropertiesOf(back[0]), p.back);
  // The remark is compared as well, which covers the cases where desc carries a replacement and
  // remark_esc restores the original.
  EXPECT_EQ(back[0].text(TextField::Remark), p.record.text(TextField::Remark));
}

// Each case is named after the first 60 characters of NameOf(what). gtest refuses duplicate names,
// so the descriptions must differ within them.
INSTANTIATE_TEST_SUITE_P(Table, GpxPlacing, ::testing::ValuesIn(kPlacings),
                         [](const auto& info) { return test::NameOf(info.param.what).substr(0, 60); });

// Keys and values of any script through the command line, GPX to GPX and
// once more: the same properties, the same file.
TEST(GpxProperties, KeepEveryKeyAndValueFromGpxToGpx) {
  TempDir dir;
  // Mixes keys that need the key attribute, invalid JSON marked json, an empty key, addr:street
  // and one plain key in each form, to show what one conversion settles.
  const std::string properties =
      "<poi:property key=\"name:de\">Kölner Dom</poi:property>"
      "<poi:property key=\"Фонд\">Собор Святого Петра</poi:property>"
      "<poi:property key=\"名前\">ケルン大聖堂</poi:property>"
      "<poi:property key=\"@id\">node/123</poi:property>"
      "<poi:property key=\"Feld 7\">sieben</poi:property>"
      "<poi:property key=\"tags\" kind=\"json\">{\"a\":[1,2]}</poi:property>"
      "<poi:property key=\"kaputt\" kind=\"json\">{a:1}</poi:property>"
      "<poi:property key=\"\">leer</poi:property>"
      "<poi:property key=\"addr:street\">Domkloster</poi:property>"
      // A plain key in both forms: as older files and as we write it now.
      "<poi:property key=\"einwohner\">1</poi:property><poi:baujahr>1248</poi:baujahr>";
  // Only a.gpx is written by hand. b.gpx and c.gpx both come from the command line, run in dir.
  WriteFile(dir / "a.gpx",
            Gpx("<wpt lat=\"50.94133\" lon=\"6.95803\"><name>Dom</name><extensions>" + properties +
                "</extensions></wpt>\n"));
  CliResult r = RunCliIn(dir, {"a.gpx", "b.gpx"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Converting b to c must change nothing. a itself is not compared, because its old
  // key="einwohner" form is rewritten as an element.
  r = RunCliIn(dir, {"b.gpx", "c.gpx"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "b.gpx"), ReadFile(dir / "c.gpx"));

  const std::vector<PoiRecord> back = ReadGpx(ReadFile(dir / "c.gpx"));
  ASSERT_EQ(back.size(), 1u);
  // addr:street is the street, and travels as our field; JSON that is none
  // comes back as text.
  EXPECT_EQ(back[0].text(TextField::Street), "Domkloster");
  // "kaputt" was marked json, but {a:1} is not JSON, so it returns as text. addr:street has left
  // the properties and become the Street field.
  EXPECT_EQ(PropertiesOf(back[0]),
            (Props{"name:de=Kölner Dom", "Фонд=Собор Святого Петра", "名前=ケルン大聖堂", "@id=node/123",
                   "Feld 7=sieben", "tags=json:{\"a\":[1,2]}", "kaputt={a:1}", "=leer", "einwohner=1",
                   "baujahr=1248"}));
  // The plain key from the attribute form now comes out as its own element, next to the one that
  // was already one.
  EXPECT_NE(ReadFile(dir / "c.gpx").find("<poi:einwohner>1</poi:einwohner><poi:baujahr>1248</poi:baujahr>"),
            std::string::npos);
  // The street is written as poi:street, ahead of the remaining properties.
  EXPECT_NE(ReadFile(dir / "c.gpx").find("<poi:street>Domkloster</poi:street><poi:property key=\"name:de\">"),
            std::string::npos);
}

// ---- Comment and description ----------------------------------------------

TEST(GpxComment, IsAPropertyWhereItDiffersFromTheDescription) {
  // What a reader makes of cmt and desc: the text that becomes the remark, and the properties left
  // over.
  struct Case {
    const char* elements;
    const char* remark;
    Props properties;
  } cases[] = {
      {"<cmt>gleich</cmt><desc>gleich</desc>", "gleich", {}},
      {"<cmt>Kommentar</cmt><desc>Beschreibung</desc>", "Beschreibung", {"cmt=Kommentar"}},
      {"<cmt>nur Kommentar</cmt>", "nur Kommentar", {}},
      {"<desc>nur Beschreibung</desc>", "nur Beschreibung", {}},
      {"<cmt></cmt><desc>d</desc>", "d", {"cmt="}},
      {"<cmt>c</cmt><desc></desc>", "", {"cmt=c"}},
      // In the wrong order, as some programs write them.
      {"<desc>d</desc><cmt>c</cmt>", "d", {"cmt=c"}},
      {"<desc>d</desc><cmt>d</cmt>", "d", {}},
  };
  // A cmt is kept as a property only where a desc is present and the two differ. Alone it becomes
  // the remark. With an empty desc the remark is empty and "cmt=c" stays. The order of the two
  // elements makes no difference.
  for (const Case& c : cases) {
    const std::vector<PoiRecord> records =
        ReadGpx(Gpx(std::string("<wpt lat=\"1\" lon=\"2\"><name>N</name>") + c.elements + "</wpt>"));
    ASSERT_EQ(records.size(), 1u) << c.elements;
    EXPECT_EQ(records[0].text(TextField::Remark), c.remark) << c.elements;
    EXPECT_EQ(PropertiesOf(records[0]), c.properties) << c.elements;
  }
}

// ---- Other programs' extensions --------------------------------------------

TEST(GpxExtensions, LeavesBecomePropertiesUnderTheirPrefix) {
  // Other programs' extensions. Only text-bearing leaves become properties under their prefix, so
  // x:mixed yields just "x:inner=innen", losing "vor", "nach" and the attribute. An element
  // without a prefix gives a key without one. GDAL's street and poi_city fill fields, while
  // ogr:rating stays a property.
  const std::vector<PoiRecord> records = ReadGpx(
      "<?xml version=\"1.0\"?>\n"
      "<gpx version=\"1.1\" creator=\"OsmAnd\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:osmand=\"https://osmand.net\" xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" "
      "xmlns:x=\"urn:x\" xmlns:ogr=\"http://osgeo.org/gdal\">\n"
      "<wpt lat=\"50\" lon=\"7\"><name>A</name><type>Favoriten</type><extensions>\n"
      "  <osmand:icon>special_star</osmand:icon>\n  <osmand:color>#eecc22</osmand:color>\n"
      "  <gpxx:WaypointExtension><gpxx:Proximity>10</gpxx:Proximity><gpxx:Categories>"
      "<gpxx:Category>Kirche</gpxx:Category><gpxx:Category>Dom</gpxx:Category></gpxx:Categories>"
      "</gpxx:WaypointExtension>\n"
      "  <x:mixed>vor<x:inner a=\"1\">innen</x:inner>nach</x:mixed>\n"
      "  <plain>ohne Präfix</plain>\n"
      "  <ogr:street>Weg</ogr:street><ogr:poi_city>Bonn</ogr:poi_city><ogr:rating>5</ogr:rating>\n"
      "</extensions></wpt>\n"
      // GPX 1.0 has no <extensions>: other programs put theirs straight into
      // the point.
      "<wpt lat=\"51\" lon=\"8\"><name>B</name><x:speed>3</x:speed><x:block><x:leaf>L</x:leaf></x:block>"
      "<desc>D</desc><url>u.html</url><urlname>U</urlname></wpt>\n"
      "</gpx>\n");
  // Properties keep document order, and repeated leaves such as the two gpxx:Category stay
  // separate entries.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(PropertiesOf(records[0]),
            (Props{"type=Favoriten", "osmand:icon=special_star", "osmand:color=#eecc22", "gpxx:Proximity=10",
                   "gpxx:Category=Kirche", "gpxx:Category=Dom", "x:inner=innen", "plain=ohne Präfix",
                   "ogr:rating=5"}));
  // GDAL's fields take the record's fields by their names.
  EXPECT_EQ(records[0].text(TextField::Street), "Weg");
  EXPECT_EQ(records[0].text(TextField::City), "Bonn");
  // GPX 1.0's url and urlname are the link and its text.
  EXPECT_EQ(PropertiesOf(records[1]), (Props{"x:speed=3", "x:leaf=L", "link=u.html", "link:text=U"}));
  EXPECT_EQ(records[1].text(TextField::Remark), "D");
}

// Address fields are filled only while they are still empty. Whatever goes into a field leaves the
// properties; the rest stays under its prefix.
TEST(GpxExtensions, AddressesFillTheEmptyAddressFields) {
  const std::string head =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"x\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:poi=\"urn:poi-konverter:1\" xmlns:gpxx=\"http://www.garmin.com/xmlschemas/GpxExtensions/v3\" "
      "xmlns:wptx1=\"http://www.garmin.com/xmlschemas/WaypointExtension/v1\" "
      "xmlns:osmand=\"https://osmand.net\">\n<wpt lat=\"50\" lon=\"7\"><name>A</name><extensions>";
  // The opening of Garmin's address inside its waypoint extension, shared by several cases;
  // garminEnd closes both elements.
  const std::string garmin = "<gpxx:WaypointExtension><gpxx:Address>";
  const std::string garminEnd = "</gpxx:Address></gpxx:WaypointExtension>";
  // With our own street and city already set, Garmin's street and city stay as properties, but its
  // postal code fills the empty post code. A house number of our own keeps Garmin's street address
  // whole as a property. OsmAnd's address splits only in the form "street number, city"; a third
  // comma part keeps it whole.
  struct Case {
    const char* what;
    std::string extensions;
    // Street, house number, post code, city; the properties left.
    const char* street;
    const char* number;
    const char* postCode;
    const char* city;
    Props properties;
  } cases[] = {
      {"Garmin's address",
       garmin + "<gpxx:StreetAddress>Hauptstraße 5a</gpxx:StreetAddress><gpxx:StreetAddress>Hinterhaus"
                "</gpxx:StreetAddress><gpxx:City>Köln</gpxx:City><gpxx:State>NRW</gpxx:State>"
                "<gpxx:Country>Deutschland</gpxx:Country><gpxx:PostalCode>50667</gpxx:PostalCode>" +
           garminEnd,
       "Hauptstraße", "5a", "50667", "Köln",
       {"gpxx:StreetAddress=Hinterhaus", "gpxx:State=NRW", "gpxx:Country=Deutschland"}},
      {"Garmin's street without a house number",
       "<wptx1:WaypointExtension><wptx1:Address><wptx1:StreetAddress>Straße des 17. Juni</wptx1:StreetAddress>"
       "</wptx1:Address></wptx1:WaypointExtension>",
       "Straße des 17. Juni", "", "", "", {}},
      {"our own fields first",
       "<poi:street>Domkloster</poi:street><poi:city>Köln</poi:city>" + garmin +
           "<gpxx:StreetAddress>Hauptstraße 5</gpxx:StreetAddress><gpxx:City>Bonn</gpxx:City>"
           "<gpxx:PostalCode>53111</gpxx:PostalCode>" +
           garminEnd,
       "Domkloster", "", "53111", "Köln", {"gpxx:StreetAddress=Hauptstraße 5", "gpxx:City=Bonn"}},
      {"a house number of its own keeps the street whole",
       "<poi:housenumber>4</poi:housenumber>" + garmin + "<gpxx:StreetAddress>Hauptstraße 5</gpxx:StreetAddress>" +
           garminEnd,
       "", "4", "", "", {"gpxx:StreetAddress=Hauptstraße 5"}},
      {"OsmAnd's street, number and city",
       "<osmand:address>Floyd Avenue (The Fan) 907, Richmond</osmand:address>"
       "<osmand:postcode>23284</osmand:postcode><osmand:color>#ff4e4eff</osmand:color>",
       "Floyd Avenue (The Fan)", "907", "23284", "Richmond", {"osmand:color=#ff4e4eff"}},
      {"OsmAnd's address in any other form stays whole",
       "<osmand:address>Hauptstraße 5, 50667 Köln, Deutschland</osmand:address>", "", "", "", "",
       {"osmand:address=Hauptstraße 5, 50667 Köln, Deutschland"}},
      {"OsmAnd's address where a field is taken",
       "<poi:city>Bonn</poi:city><osmand:address>Weg 1, Köln</osmand:address>", "", "", "", "Bonn",
       {"osmand:address=Weg 1, Köln"}},
  };
  // Each case is the only waypoint, wrapped in head, which binds our prefix and the three other
  // programs' prefixes.
  for (const Case& c : cases) {
    const std::vector<PoiRecord> records = ReadGpx(head + c.extensions + "</extensions></wpt></gpx>\n");
    ASSERT_EQ(records.size(), 1u) << c.what;
    const PoiRecord& r = records[0];
    EXPECT_EQ(r.text(TextField::Street), c.street) << c.what;
    EXPECT_EQ(r.text(TextField::HouseNumber), c.number) << c.what;
    EXPECT_EQ(r.text(TextField::PostCode), c.postCode) << c.what;
    EXPECT_EQ(r.text(TextField::City), c.city) << c.what;
    EXPECT_EQ(PropertiesOf(r), c.properties) << c.what;
  }
}

// A split needs a street, a single space and a final token starting with a digit. "Weg  5", " 5",
// "Weg 5 b" and a nine-digit number are all refused.
TEST(GpxExtensions, HouseNumberSplitsOffWhereTheStreetEndsInOne) {
  struct Case {
    const char* text;
    const char* street;  // nullptr: no split
    const char* number;
  } cases[] = {
      {"Hauptstraße 5", "Hauptstraße", "5"},
      {"Hauptstraße 5a", "Hauptstraße", "5a"},
      {"Am Markt 12-14", "Am Markt", "12-14"},
      {"Weg 3/1", "Weg", "3/1"},
      {"Straße des 17. Juni", nullptr, nullptr},
      {"Hauptstraße", nullptr, nullptr},
      {"5 Main Street", nullptr, nullptr},
      {"Weg  5", nullptr, nullptr},
      {" 5", nullptr, nullptr},
      {"Weg 123456789", nullptr, nullptr},
      {"Weg 5 b", nullptr, nullptr},
  };
  // The function's result says whether it split. Street and number are checked only where a split
  // is expected.
  for (const Case& c : cases) {
    std::string_view street, number;
    ASSERT_EQ(SplitHouseNumber(c.text, street, number), c.street != nullptr) << c.text;
    if (c.street == nullptr) continue;
    EXPECT_EQ(street, c.street);
    EXPECT_EQ(number, c.number);
  }
}

// ---- What other programs write ---------------------------------------------

// ogr2ogr from gpx/gdal.geojson: the fields that GPX has elements for in
// them, the rest in GDAL's namespace, whose description is the remark.
// "name:de" becomes <ogr:name:de>, a name with two colons.
TEST(GpxOtherPrograms, Gdal) {
  // Taken from a GDAL-written file. A key with a colon gets a prefix of its own, "ogr:name:de",
  // and the street comes from GDAL's field into the record's Street.
  const std::vector<PoiRecord> records = ReadGpx(ReadFile(Fixture("gdal.gpx")));
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].text(TextField::Name), "Dom");
  EXPECT_EQ(records[0].text(TextField::Remark), "Kathedrale");
  EXPECT_EQ(records[0].text(TextField::Street), "Domkloster 4");
  EXPECT_EQ(PropertiesOf(records[0]), (Props{"ele=json:53.5", "time=2024-05-01T12:30:00Z", "sym=Church",
                                             "ogr:name:de=Kölner Dom", "ogr:Фонд=Собор", "ogr:rating=5"}));
  EXPECT_EQ(records[1].text(TextField::Remark), "höchster Kirchturm");
  EXPECT_EQ(PropertiesOf(records[1]), (Props{"ogr:rating=4"}));
}

// gpsbabel from gpx/gpsbabel.csv, its notes in <desc> and its description
// in <cmt>: GPX 1.0 (<url>) and 1.1 (<link>) give the same records.
TEST(GpxOtherPrograms, Gpsbabel) {
  // Both files are checked against the same expectations, so the GPX 1.0 url and the 1.1 link must
  // read alike.
  for (const char* file : {"gpsbabel-1.0.gpx", "gpsbabel-1.1.gpx"}) {
    const std::vector<PoiRecord> records = ReadGpx(ReadFile(Fixture(file)));
    ASSERT_EQ(records.size(), 2u) << file;
    EXPECT_EQ(records[0].text(TextField::Name), "Dom");
    EXPECT_EQ(records[0].text(TextField::Remark), "Hohe Domkirche");
    // Exact comparison of doubles: the coordinates must parse to the same values as these
    // literals.
    EXPECT_EQ(records[0].x(), 6.95803);
    EXPECT_EQ(records[0].y(), 50.94133);
    // "53.500" keeps the text as written, trailing zeros included, and is marked JSON because it
    // is a valid number.
    EXPECT_EQ(PropertiesOf(records[0]), (Props{"ele=json:53.500", "time=2024-05-01T12:30:00Z", "cmt=Kathedrale",
                                               "link=https://www.koelner-dom.de", "sym=Church"}))
        << file;
    EXPECT_EQ(records[1].text(TextField::Remark), "höchster Kirchturm");
    EXPECT_EQ(PropertiesOf(records[1]), Props{}) << file;
  }
}

// ---- Points without a position ---------------------------------------------

TEST(GpxPosition, APointWithoutOneIsNamedAndSkipped) {
  struct Case {
    const char* what;
    std::string gpx;
    std::vector<std::string> options;
    // The warning, and the records written: those before the point, which
    // comes last, so that --strict writes the same.
    std::string warning;
    std::string csv;
  } cases[] = {
      {"no lat", Gpx("<wpt lat=\"1\" lon=\"2\"><name>A</name></wpt>\n<wpt lon=\"6\"><name>Ohne</name></wpt>\n"),
       {}, "Wegpunkt 2 (Ohne, Zeile 4): ohne lat/lon übersprungen", "A,,2.00000,1.00000,,,,\r\n"},
      {"no lat and lon, no name", Gpx("<wpt lat=\"1\" lon=\"2\"/>\n<wpt/>\n"), {},
       "Wegpunkt 2 (Zeile 4): ohne lat/lon übersprungen", ",,2.00000,1.00000,,,,\r\n"},
      {"a lat that is no number",
       Gpx("<wpt lat=\"1\" lon=\"2\"/>\n<wpt lat=\"1\" lon=\"2\"/>\n<wpt lat=\"x1\" lon=\"6\"><name>C</name></wpt>\n"),
       {}, "Wegpunkt 3 (C, Zeile 5): lat 'x1' ist keine Zahl; übersprungen",
       ",,2.00000,1.00000,,,,\r\n,,2.00000,1.00000,,,,\r\n"},
      {"a track point with a lon that is no number",
       Gpx("<wpt lat=\"1\" lon=\"2\"/>\n<trk><trkseg><trkpt lat=\"3\" lon=\"4\"/>\n"
           "<trkpt lat=\"5\" lon=\"\"/></trkseg></trk>\n"),
       {"--gpx-points", "wpt,trkpt"}, "Trackpunkt 2 (Zeile 5): lon '' ist keine Zahl; übersprungen",
       ",,2.00000,1.00000,,,,\r\n,,4.00000,3.00000,,,,\r\n"},
  };
  // Every case gets its own directory, so out.csv from one case cannot satisfy the next.
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.gpx", c.gpx);
    std::vector<std::string> args = c.options;
    // The options come before the two file names.
    args.insert(args.end(), {"--progress", "a.gpx", "out.csv"});
    CliResult r = RunCliIn(dir, args);
    EXPECT_EQ(r.status, 0) << c.what;
    // The CSV written holds longitude before latitude, so "2.00000,1.00000" is the point lat="1"
    // lon="2".
    EXPECT_NE(r.err.find(c.warning + "\n"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_NE(r.err.find(", 1 übersprungen, 1 Warnung\n"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(ReadFile(dir / "out.csv"), c.csv) << c.what;

    // Under --strict the run ends there, after the records before it.
    args.insert(args.begin(), "--strict");
    r = RunCliIn(dir, args);
    // The status is 1, but out.csv is identical to the non-strict run, because the faulty point
    // comes last.
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_NE(r.err.find(c.warning + "\n"), std::string::npos) << c.what << ": " << r.err;
    EXPECT_EQ(ReadFile(dir / "out.csv"), c.csv) << c.what;
  }
}

}  // namespace
}  // namespace poi
