// One line per fault that fuzzing found: the input that showed it, read by
// a run, and what must come of it. Some of the faults were undefined
// behaviour that only the sanitizer build of these tests can see; the other
// build checks that the outcome stays right.

#include <gtest/gtest.h>

#include <string>

#include "fake_host.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

struct Regression {
  const char* bug;
  const FileFormat* input;
  std::string bytes;
  const char* error;  // "" when the run ends normally
  std::string written;  // the output, as CSV
};

void PrintTo(const Regression& c, std::ostream* os) { *os << c.bug; }

const Regression kRegressions[] = {
    {"SetText handed memchr the null data pointer of an empty field", FormatNamed("csv"), "N,R,1,2,P\r", "",
     "N,R,1.00000,2.00000,,,,P\r\n"},
    {"libosmium's coordinate parser overflowed on a long exponent", FormatNamed("osm"),
     "<osm><node id='1' lat='1' lon='2'><tag k='name' v='a'/></node>"
     "<node id='2' lat='48.9876e543' lon='1'><tag k='name' v='b'/></node></osm>",
     "Länge/Breite '1'/'48.9876e543' ist keine OSM-Koordinate (OSM-Objekt n2)", "a,,2.00000,1.00000,,,,\r\n"},
    {"the document that a document type declaration starts in libxml2 was never freed", FormatNamed("gpx"),
     "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"aa\">]><gpx><wpt lat=\"1\" lon=\"2\"><name>&a;</name>"
     "</wpt></gpx>",
     "Entitätsdeklarationen sind nicht erlaubt", ""},
    {"the Overpass JSON reader's end of a container was the reader's End() too, and took the top of an empty stack "
     "after the input",
     FormatNamed("osm"),
     "{\"version\":0.6,\"elements\":[{\"type\":\"node\",\"id\":1,\"lat\":50.5,\"lon\":7.25,"
     "\"tags\":{\"name\":\"Dom\",\"amenity\":\"cafe\"}}]}",
     "", "Dom,amenity=cafe,7.25000,50.50000,,,,\r\n"},
    // The map readers' fuzzer let the error escape that a reader meets as
    // it looks at the start of damaged packing; the run ends with it.
    {"damaged xz packing before a KML's start ends the run as the reader starts", FormatNamed("kml"),
     std::string("\xFD" "7zXZ\0<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document/></kml>", 67),
     "Die xz-Daten sind beschädigt", ""},
    {"damaged zip packing before a GPX's start ends the run as the reader starts", FormatNamed("gpx"),
     "PK\x03\x04<gpx version=\"1.1\"/>", "Die zip-Daten sind beschädigt (kein Verzeichnis am Ende)", ""},
    {"damaged zip packing before a table ends the run as the file opens", FormatNamed("table"),
     "PK\x03\x04Name;X;Y\n", "Die zip-Daten sind beschädigt (kein Verzeichnis am Ende)", ""},
};

class Regressions : public ::testing::TestWithParam<Regression> {};

TEST_P(Regressions, StayFixed) {
  const Regression& c = GetParam();
  test::TempDir dir;
  test::FakeHost host;
  host.settings.inputPath = dir / "in";
  host.settings.inputFormat = c.input;
  host.settings.outputPath = dir / "out.csv";
  host.settings.outputFormat = FormatNamed("csv");
  test::WriteFile(host.settings.inputPath, c.bytes);
  std::string error;
  try {
    host.run.Start();
  } catch (const PoiError& e) {
    error = std::string(e.what());
  }
  EXPECT_EQ(error, c.error) << c.bug;
  EXPECT_TRUE(test::SameBytes(c.written, test::ReadFile(host.settings.outputPath))) << c.bug;
}

INSTANTIATE_TEST_SUITE_P(Table, Regressions, ::testing::ValuesIn(kRegressions),
                         [](const auto& info) { return test::NameOf(info.param.bug); });

}  // namespace
}  // namespace poi
