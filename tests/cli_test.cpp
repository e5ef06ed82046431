// poiconv as a user runs it: a subprocess with its exit status, its stderr
// and its output files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "poi/version.h"
#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

using test::ReadFile;
using test::Result;
using test::RunPoiconv;
using test::TempDir;
using test::WriteFile;

std::string Golden(const char* name) { return ReadFile(std::string(POI_TEST_DATA) + "/golden/" + name); }

class Poiconv : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "pois.csv", Golden("pois.csv"));
    WriteFile(dir / "pois.asc", Golden("pois.asc"));
  }
  TempDir dir;
};

TEST_F(Poiconv, ConvertsByTheTypesOfThePathsSilently) {
  Result r = RunPoiconv(dir, {"pois.csv", "out.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << "no summary unless asked for or on a terminal";
  EXPECT_TRUE(test::SameBytes(Golden("csv~dat.dat"), ReadFile(dir / "out.dat")));

  r = RunPoiconv(dir, {"pois.asc", "OUT.Csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(test::SameBytes(Golden("asc~csv.csv"), ReadFile(dir / "OUT.Csv"))) << "the path is used as given";
}

TEST_F(Poiconv, EveryRunSettingIsAnOption) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"--output-coords", "mercator", "pois.csv", "out.csv"}, "csv~csv-mercator.csv"},
      {{"--to=dat", "--output-coords=mercator", "pois.csv", "out"}, "csv~dat-mercator.dat"},
      {{"--region", "germany", "pois.csv", "out.dat"}, "csv~dat-germany.dat"},
      {{"--separator", "/", "pois.csv", "out.asc"}, "csv~asc-slash.asc"},
      {{"--from", "dat", "--to", "csv", "--", "in", "out"}, "dat~csv.csv"},
  };
  WriteFile(dir / "in", Golden("pois.dat"));
  for (const Case& c : cases) {
    Result r = RunPoiconv(dir, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::SameBytes(Golden(c.golden), ReadFile(dir / c.args[c.args.size() - 1]))) << c.golden;
  }
  WriteFile(dir / "merc.csv", Golden("csv~csv-mercator.csv"));
  Result r = RunPoiconv(dir, {"--input-coords", "mercator", "merc.csv", "back.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(test::SameBytes(Golden("mercator~csv-longlat.csv"), ReadFile(dir / "back.csv")));
}

TEST_F(Poiconv, SummaryCountsReadDroppedAndWritten) {
  Result r = RunPoiconv(dir, {"--progress", "--region", "germany", "pois.csv", "out.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "poiconv: 9 Datensätze gelesen, 4 gefiltert, 5 geschrieben\n");
}

TEST_F(Poiconv, StandardInputAndOutput) {
  Result r = RunPoiconv(dir, {"--from", "csv", "--to", "dat", "-", "-"}, Golden("pois.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(Golden("csv~dat.dat"), r.out));
}

TEST_F(Poiconv, UsageErrorsExitWithTwo) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  } cases[] = {
      {{}, "poiconv: erwartet werden genau EINGABE und AUSGABE"},
      {{"pois.csv"}, "poiconv: erwartet werden genau EINGABE und AUSGABE"},
      {{"a.csv", "b.dat", "c.dat"}, "poiconv: erwartet werden genau EINGABE und AUSGABE"},
      {{"--show"}, "poiconv: --show erwartet genau eine EINGABE"},
      {{"--bogus", "a.csv", "b.dat"}, "poiconv: unbekannte Option: --bogus"},
      {{"--from", "xls", "a.csv", "b.dat"}, "poiconv: ungültiger Wert für --from: 'xls' (erlaubt: dat, csv, asc)"},
      {{"--region", "europe", "a.csv", "b.dat"}, "poiconv: ungültiger Wert für --region: 'europe' (erlaubt: all, germany)"},
      {{"--separator", ",", "a.csv", "b.asc"}, "poiconv: ungültiger Wert für --separator: ',' (erlaubt: ';', '/')"},
      {{"a.csv", "--to"}, "poiconv: Option --to erwartet einen Wert"},
      {{"in.txt", "out.dat"}, "poiconv: falscher Inputfilename in.txt"},
      {{"in.csv", "out.txt"}, "poiconv: falscher Outputfilename out.txt"},
      {{"ab", "out.dat"}, "poiconv: falscher Inputfilename ab"},
      {{"-", "out.dat"}, "poiconv: '-' braucht --from"},
      {{"in.csv", "-"}, "poiconv: '-' braucht --to"},
  };
  for (const Case& c : cases) {
    Result r = RunPoiconv(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.firstLine;
    EXPECT_EQ(r.err, c.firstLine + "\nHilfe: poiconv --help\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat")) << "nothing is written";
}

TEST_F(Poiconv, HelpAndVersion) {
  Result r = RunPoiconv(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("poiconv [OPTIONEN] EINGABE AUSGABE"), std::string::npos);
  r = RunPoiconv(dir, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "poiconv " POI_VERSION "\n");
}

TEST_F(Poiconv, SameFileIsRefusedWithStatusOne) {
  const std::string before = ReadFile(dir / "pois.csv");
  std::filesystem::create_symlink(dir / "pois.csv", dir / "link.csv");
  for (auto args : {std::vector<std::string>{"pois.csv", "POIS.CSV"},
                    std::vector<std::string>{"pois.csv", (dir / "link.csv")},
                    std::vector<std::string>{"--from", "csv", "-", "pois.csv"}}) {
    Result r = RunPoiconv(dir, args, "", "pois.csv");
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(r.err, "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n");
  }
  EXPECT_EQ(ReadFile(dir / "pois.csv"), before);
}

TEST_F(Poiconv, FailuresNameTheRecordAndTheLine) {
  WriteFile(dir / "bad.asc", "; Kopf\r\n1  , 2  , \"a;b\"\r\n; Mitte\r\n3  , x  , \"c;d\"\r\n");
  Result r = RunPoiconv(dir, {"bad.asc", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Datensatz 2, Zeile 4: ' x  ' ist kein gültiger Gleitkommawert\n");
  EXPECT_EQ(ReadFile(dir / "out.csv"), "a,b,1.00000,2.00000,,,,\r\n") << "the record before the error is written";

  // A cleared record whose X is a signalling NaN.
  std::string record;
  for (int i = 0; i < 9; ++i) record += std::string("\x20\0\0\0", 4);
  record += std::string("\x01\0\0\0\0\0\0\0", 8) + std::string("\x01\0\0\0\0\0\xF0\x7F", 8) + std::string(40, '\0');
  WriteFile(dir / "bad.dat", record + record);
  r = RunPoiconv(dir, {"bad.dat", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Datensatz 1: Ungültige Gleitkommaoperation\n") << "no line number for DAT input";

  r = RunPoiconv(dir, {"missing.csv", "out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: missing.csv: Datei nicht gefunden\n");

  r = RunPoiconv(dir, {"pois.csv", "no/such/folder/out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: no/such/folder/out.dat: Ungültiger Dateiname\n");

  r = RunPoiconv(dir, {"--to", "csv", "pois.csv", "/dev/full"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: /dev/full: Zu wenig Speicherplatz\n");
}

TEST_F(Poiconv, ShowPrintsEveryRecordWithThePanelLabelsInUtf8) {
  Result r = RunPoiconv(dir, {"--show", "pois.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Datensatz 1\n"
                       "  Zeile:        Dom,Kathedrale,6.95803,50.94133,50667,Köln,Domkloster,4\n"
                       "  Name:         Dom\n"
                       "  Bemerkung:    Kathedrale\n"
                       "  Hausnummer:   4\n"
                       "  Strasse:      Domkloster\n"
                       "  Stadt:        Köln\n"
                       "  Postleitzahl: 50667\n"
                       "  Lat./E:       6.95803\n"
                       "  Long./N:      50.94133\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Datensatz 9\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Datensatz 10\n"), std::string::npos);
}

}  // namespace
}  // namespace poi
