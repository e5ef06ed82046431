// UTF-8 on poiconv's command line: CSV and ASC with --encoding utf-8 read
// and write what their Windows-1252 twins hold, a character Windows-1252
// lacks is named with its line and column, and a spreadsheet's table goes
// there and back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_in_process.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::U8;
using test::WriteFile;

using test::Golden;

class Utf8Cli : public ::testing::Test {
 protected:
  // SetUp copies the DAT and CSV goldens into the fresh TempDir, because later tests name pois.dat
  // and pois.csv as relative paths that RunCliIn resolves inside dir; the ASC twin is read
  // straight from Golden instead.
  void SetUp() override {
    WriteFile(dir / "pois.dat", Golden("pois.dat"));
    WriteFile(dir / "pois.csv", Golden("pois.csv"));
  }
  TempDir dir;
};

// Each Windows-1252 twin, turned into UTF-8 by U8, must convert to exactly the DAT golden, once
// bare and once behind a three-byte prefix.
TEST_F(Utf8Cli, ReadsWhatTheWindows1252TwinHolds) {
  struct Case {
    const char* twin;
    const char* format;
    const char* dat;
    std::string prefix;
  } cases[] = {
      {"pois.csv", "csv", "csv~dat.dat", ""},
      {"pois.csv", "csv", "csv~dat.dat", "\xEF\xBB\xBF"},
      {"pois.asc", "asc", "asc~dat.dat", ""},
      {"pois.asc", "asc", "asc~dat.dat", "\xEF\xBB\xBF"},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same file "in", whose name has no extension, so --from has to name
    // the format.
    WriteFile(dir / "in", c.prefix + U8(Golden(c.twin)));
    const CliResult r = RunCliIn(dir, {"--encoding", "utf-8", "--from", c.format, "in", "out.dat"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Status 0 is not enough: a note containing "Hinweis" on stderr also fails, so the prefix must
    // be taken silently.
    EXPECT_EQ(r.err.find("Hinweis"), std::string::npos) << r.err;
    // The twin and the prefix length tell which of the four cases failed.
    EXPECT_TRUE(test::SameBytes(Golden(c.dat), ReadFile(dir / "out.dat"))) << c.twin << " " << c.prefix.size();
  }
}

TEST_F(Utf8Cli, WritesTheWindows1252TwinInUtf8) {
  for (const char* out : {"out.csv", "out.asc"}) {
    // Only the output format changes here, yet --encoding still applies, so the bytes must equal
    // the UTF-8 form of the Windows-1252 golden.
    const CliResult r = RunCliIn(dir, {"--encoding", "utf-8", "pois.dat", out});
    EXPECT_EQ(r.status, 0);
    const std::string twin = std::string(out) == "out.csv" ? "dat~csv.csv" : "dat~asc.asc";
    EXPECT_TRUE(test::SameBytes(U8(Golden(twin.c_str())), ReadFile(dir / out))) << out;
  }
}

TEST_F(Utf8Cli, EveryCharacterPassesAndWindows1252NamesWhatItLacks) {
  // The second record's name holds ö (two bytes) and U+1F600 (four bytes); only the first exists
  // in Windows-1252.
  WriteFile(dir / "in.csv", "A,R,1,2,P,C,S,H\r\nK\xC3\xB6 \xF0\x9F\x98\x80,R,3,4,P,C,S,H\r\n");
  CliResult r = RunCliIn(dir, {"--encoding", "utf-8", "in.csv", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "out.csv"), "A,R,1.00000,2.00000,P,C,S,H\r\nK\xC3\xB6 \xF0\x9F\x98\x80,R,3.00000,4.00000,P,C,S,H\r\n")
      << "--encoding is the output's too";

  r = RunCliIn(dir, {"--encoding", "utf-8", "in.csv", "out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "poiconv: Datensatz 2, Zeile 2: Zeichen U+1F600 im Feld Name hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)\n");

  // With --unmappable replace the run succeeds, and --progress makes the summary, one replaced
  // character included, the whole of stderr.
  r = RunCliIn(dir, {"--encoding", "utf-8", "--unmappable", "replace", "--progress", "in.csv", "out.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "poiconv: 2 Datensätze gelesen, 0 gefiltert, 2 geschrieben, 1 Zeichen ersetzt\n");
  // Read back without --encoding, the CSV is Windows-1252: ö is the single byte 0xF6 and the emoji
  // has become '?'.
  r = RunCliIn(dir, {"out.dat", "back.csv"});
  EXPECT_EQ(ReadFile(dir / "back.csv"), "A,R,1.00000,2.00000,P,C,S,H\r\nK\xF6 ?,R,3.00000,4.00000,P,C,S,H\r\n");
}

TEST_F(Utf8Cli, BytesThatAreNoUtf8AreNamedWithTheirLineAndColumn) {
  // Columns count characters: the ö takes two bytes and one column.
  WriteFile(dir / "in.csv", "A,R,1,2,P,C,S,H\r\nK\xC3\xB6 \xFF,R,3,4,P,C,S,H\r\n");
  const CliResult r = RunCliIn(dir, {"--encoding", "utf-8", "in.csv", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Datensatz 2, Zeile 2, Spalte 4: Ungültiges UTF-8 (Byte 0xFF)\n");
  // The first record, read before the bad byte, is still written.
  EXPECT_EQ(ReadFile(dir / "out.csv"), "A,R,1.00000,2.00000,P,C,S,H\r\n");
}

TEST_F(Utf8Cli, MalformedUtf8IsAnErrorAtItsByte) {
  WriteFile(dir / "in.asc", "; Kopf\r\n1  , 2  , \"K\xF6ln;Dom\"\r\n");
  const CliResult r = RunCliIn(dir, {"--encoding", "utf-8", "in.asc", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Datensatz 1, Zeile 2, Spalte 13: Ungültiges UTF-8 (Byte 0xF6)\n");
}

TEST_F(Utf8Cli, TheSpreadsheetRoundTrip) {
  // Every bit of every record, with --precision full.
  CliResult r = RunCliIn(dir, {"--to", "table", "--precision", "full", "pois.dat", "liste.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Through the table with --precision full, the DAT comes back bit for bit as dat~dat.dat.
  r = RunCliIn(dir, {"--from", "table", "liste.csv", "back.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(Golden("dat~dat.dat"), ReadFile(dir / "back.dat")));

  // The text form's five decimals are all a CSV has.
  r = RunCliIn(dir, {"--to", "table", "pois.csv", "liste.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  r = RunCliIn(dir, {"--from", "table", "liste.csv", "back.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(Golden("csv~csv.csv"), ReadFile(dir / "back.csv")));
}

TEST_F(Utf8Cli, HelpNamesTheNewOptionsAndTheTable) {
  const CliResult r = RunCliIn(dir, {"--help"});
  for (const char* text : {"--encoding utf-8|cp1252", "--delimiter ';'|','|tab", "--precision text|full",
                           "--lenient", "--strict", "nur mit --from/--to; lesen und schreiben"}) {
    // Each option text is searched as a substring, so the wording around it may change.
    EXPECT_NE(r.out.find(text), std::string::npos) << text;
  }
}

}  // namespace
}  // namespace poi
