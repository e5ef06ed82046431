// poiconv's command line: options, messages, --show, progress and the
// summary, run inside the test process. A few runs as a subprocess check
// what only a real process shows: exit statuses and standard streams.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "formats/format_table.h"
#include "poi/version.h"
#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

using test::CliResult;
using test::ReadFile;
using test::RunCliIn;
using test::TempDir;
using test::WriteFile;

using test::Golden;

// Every test gets its own TempDir holding fresh copies of the three golden inputs, so a test may
// write or overwrite files there without touching other tests. Relative arguments name files in
// that directory, as the reads of dir / name after each run show.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "pois.csv", Golden("pois.csv"));
    WriteFile(dir / "pois.asc", Golden("pois.asc"));
    WriteFile(dir / "pois.dat", Golden("pois.dat"));
  }
  TempDir dir;
};

// Formats come from the extensions alone. Only the first malformed CSV line is named, and no
// summary follows without --progress or a terminal.
TEST_F(Cli, ConvertsByTheTypesOfThePathsSilently) {
  CliResult r = RunCliIn(dir, {"pois.csv", "out.dat"});
  EXPECT_EQ(r.status, 0);
  // The golden CSV holds lines of ten and of six fields on purpose: the
  // first of them is named, and no summary follows unless asked for or on
  // a terminal.
  EXPECT_EQ(r.err, "poiconv: Warnung: Datensatz 4, Zeile 4: Die Zeile hat 10 statt 8 Felder; die Hausnummer nimmt "
                   "den Rest der Zeile auf\n");
  // SameBytes compares byte for byte, so a change in the DAT layout needs a new csv~dat.dat
  // golden.
  EXPECT_TRUE(test::SameBytes(Golden("csv~dat.dat"), ReadFile(dir / "out.dat")));

  // The extension matches without regard to case, and the file is created under exactly that
  // spelling.
  r = RunCliIn(dir, {"pois.asc", "OUT.Csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(test::SameBytes(Golden("asc~csv.csv"), ReadFile(dir / "OUT.Csv"))) << "the path is used as given";
}

// The last argument of each case is its output, compared with that case's golden. "out" has no
// extension, so --to alone picks DAT. The last case ends the options with "--", accepts "DAT" in
// upper case and reads "in", the DAT copy written below.
TEST_F(Cli, EveryRunSettingIsAnOption) {
  struct Case {
    std::vector<std::string> args;
    const char* golden;
  } cases[] = {
      {{"--output-coords", "mercator", "pois.csv", "out.csv"}, "csv~csv-mercator.csv"},
      {{"--to=dat", "--output-coords=mercator", "pois.csv", "out"}, "csv~dat-mercator.dat"},
      {{"--region", "germany", "pois.csv", "out.dat"}, "csv~dat-germany.dat"},
      {{"--separator", "/", "pois.csv", "out.asc"}, "csv~asc-slash.asc"},
      {{"--from", "DAT", "--to", "csv", "--", "in", "out"}, "dat~csv.csv"},
  };
  WriteFile(dir / "in", Golden("pois.dat"));
  for (const Case& c : cases) {
    CliResult r = RunCliIn(dir, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::SameBytes(Golden(c.golden), ReadFile(dir / c.args[c.args.size() - 1]))) << c.golden;
  }
  // The Mercator output goes back through --input-coords and is compared with its own golden, not
  // with pois.csv, so the round trip need not restore every digit.
  WriteFile(dir / "merc.csv", Golden("csv~csv-mercator.csv"));
  CliResult r = RunCliIn(dir, {"--input-coords", "mercator", "merc.csv", "back.csv"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(test::SameBytes(Golden("mercator~csv-longlat.csv"), ReadFile(dir / "back.csv")));
}

// The third argument of RunCliIn makes the run behave as on a terminal. Case one reads 9 records,
// drops 4 outside germany, writes 5 and counts 2 warnings though only one is printed. Case two
// gets a summary from the terminal alone. Under --show no summary follows, even with --progress.
TEST_F(Cli, SummaryCountsReadDroppedAndWritten) {
  struct Case {
    std::vector<std::string> args;
    bool terminal;
    const char* err;
  } cases[] = {
      {{"--progress", "--region", "germany", "pois.csv", "out.dat"}, false,
       "poiconv: Warnung: Datensatz 4, Zeile 4: Die Zeile hat 10 statt 8 Felder; die Hausnummer nimmt den Rest der "
       "Zeile auf\n"
       "poiconv: 9 Datensätze gelesen, 4 gefiltert, 5 geschrieben, 2 Warnungen\n"},
      {{"pois.asc", "out.dat"}, true, "poiconv: 5 Datensätze gelesen, 0 gefiltert, 5 geschrieben\n"},
      {{"--show", "--progress", "pois.dat"}, false,
       "poiconv: Warnung: Datensatz 2: Feld Header enthält die Einheit 0x0154; nur ihr unteres Byte wird gelesen\n"},
  };
  for (const Case& c : cases) {
    CliResult r = RunCliIn(dir, c.args, c.terminal);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, c.err);
  }
}

// In the expected text the only progress update comes at 4095 of 5000 records. It starts with a
// carriage return so each update overwrites the last, and a newline ends it so the summary gets
// its own line.
TEST_F(Cli, ProgressLineCountsRecordsAndEndsBeforeTheSummary) {
  std::string lines;
  for (int i = 0; i < 5000; ++i) lines += "N,R,1,2,P,C,S,H\r\n";
  WriteFile(dir / "many.csv", lines);
  CliResult r = RunCliIn(dir, {"--progress", "many.csv", "out.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "\r4095 Datensätze\npoiconv: 5000 Datensätze gelesen, 0 gefiltert, 5000 geschrieben\n");
}

// Each usage error exits with status 2 and prints just its message and the help hint. The --from
// list comes from FormatNameList(false), so it follows the format table. "in.table" is refused as
// an output name although --to table works elsewhere, and "-" as output needs --to.
TEST_F(Cli, UsageErrorsNameTheProblem) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLine;
  } cases[] = {
      {{}, "poiconv: erwartet werden genau EINGABE und AUSGABE"},
      {{"pois.csv"}, "poiconv: erwartet werden genau EINGABE und AUSGABE"},
      {{"a.csv", "b.dat", "c.dat"}, "poiconv: mehrere EINGABEn brauchen -o AUSGABE"},
      {{"--show"}, "poiconv: --show erwartet genau eine EINGABE"},
      {{"--bogus", "a.csv", "b.dat"}, "poiconv: unbekannte Option: --bogus"},
      {{"--from", "xls", "a.csv", "b.dat"},
       "poiconv: ungültiger Wert für --from: 'xls' (erlaubt: " + FormatNameList(false) + ")"},
      {{"--gpx-points", "wpt,poi", "a.gpx", "b.dat"},
       "poiconv: ungültiger Wert für --gpx-points: 'poi' (erlaubt: wpt, rtept, trkpt, durch Kommas getrennt)"},
      {{"--unmappable", "drop", "a.gpx", "b.dat"},
       "poiconv: ungültiger Wert für --unmappable: 'drop' (erlaubt: error, replace, translit)"},
      {{"--region", "europe", "a.csv", "b.dat"}, "poiconv: ungültiger Wert für --region: 'europe' (erlaubt: all, germany)"},
      {{"--separator", ",", "a.csv", "b.asc"}, "poiconv: ungültiger Wert für --separator: ',' (erlaubt: ';', '/')"},
      {{"--encoding", "latin1", "a.csv", "b.asc"},
       "poiconv: ungültiger Wert für --encoding: 'latin1' (erlaubt: utf-8, cp1252)"},
      {{"--delimiter", "|", "a.csv", "b.asc"}, "poiconv: ungültiger Wert für --delimiter: '|' (erlaubt: ';', ',', tab)"},
      {{"--precision", "9", "a.csv", "b.asc"}, "poiconv: ungültiger Wert für --precision: '9' (erlaubt: text, full)"},
      {{"--strict=yes", "a.csv", "b.dat"}, "poiconv: Option --strict erwartet keinen Wert"},
      {{"in.csv", "in.table"}, "poiconv: falscher Outputfilename in.table"},
      {{"a.csv", "--to"}, "poiconv: Option --to erwartet einen Wert"},
      {{"--progress=yes", "a.csv", "b.dat"}, "poiconv: Option --progress erwartet keinen Wert"},
      {{"in.csv", "out.txt"}, "poiconv: falscher Outputfilename out.txt"},
      {{"in.csv", "ab"}, "poiconv: falscher Outputfilename ab"},
      {{"in.csv", "-"}, "poiconv: '-' braucht --to"},
  };
  for (const Case& c : cases) {
    CliResult r = RunCliIn(dir, c.args);
    EXPECT_EQ(r.status, 2) << c.firstLine;
    EXPECT_EQ(r.err, c.firstLine + "\nHilfe: poiconv --help\n");
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.dat")) << "nothing is written";
}

// Each key of FileFormats() must start an indented line after the "Formate (FORMAT):" heading, so
// a new format is checked without touching this test. The dat line is matched in full, which pins
// the description column.
TEST_F(Cli, HelpListsTheFormatsOfTheTable) {
  CliResult r = RunCliIn(dir, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("poiconv [OPTIONEN] EINGABE AUSGABE"), std::string::npos);
  const std::size_t formats = r.out.find("\nFormate (FORMAT):\n");
  ASSERT_NE(formats, std::string::npos) << r.out;
  for (const FileFormat& f : FileFormats()) {
    EXPECT_NE(r.out.find("\n  " + std::string(f.key) + " ", formats), std::string::npos) << f.key;
  }
  EXPECT_NE(r.out.find("  dat                              Binäre POI-Datensätze (*.dat; lesen und schreiben)\n"),
            std::string::npos);
  EXPECT_NE(r.out.find("(*.gpx; lesen und schreiben)"), std::string::npos);
}

// The texts of the options stand in one column, counted in characters:
// "--sort SCHLÜSSEL,..." and "--memory GRÖSSE" as straight as the rest.
TEST_F(Cli, HelpTextsStandInOneColumn) {
  CliResult r = RunCliIn(dir, {"--help"});
  ASSERT_EQ(r.status, 0);
  std::istringstream lines(r.out);
  std::size_t umlautLines = 0;
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("  --")) continue;
    const std::size_t gap = line.find("  ", 2);
    if (gap == std::string::npos) continue;
    std::size_t column = 0;
    // Counts characters, not bytes: a byte of the form 10xxxxxx continues a UTF-8 character, so
    // the two bytes of "Ü" count once.
    for (std::size_t i = 0; i < gap; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    if (column >= 33) continue;  // too long for the column: one blank follows
    std::size_t text = gap;
    while (line[text] == ' ') ++text;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text; ++i) characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    // For "  --memory GRÖSSE", 17 characters in 18 bytes, the text needs 18 blanks; padding by
    // bytes would give 17 and start the text one column early.
    EXPECT_EQ(characters, 35u) << line;
    // column differs from gap only for a name holding a multi-byte character, and the last check
    // keeps the test from passing when no such name is left.
    umlautLines += column != gap;
  }
  EXPECT_GE(umlautLines, 1u) << "an option's value names an umlaut";
}

// "POIS.CSV" is refused even where names are case-sensitive and no such file exists, so the
// refusal does not need the output to exist.
TEST_F(Cli, SameFileIsRefused) {
  const std::string before = ReadFile(dir / "pois.csv");
  std::vector<std::string> outputs = {"POIS.CSV", "./pois.csv"};
  std::error_code noLink;
  // This overload reports failure in noLink instead of throwing. Outside Windows a failed link
  // fails the test; on Windows it only drops the link case.
  std::filesystem::create_symlink(dir / "pois.csv", dir / "link.csv", noLink);
#ifndef _WIN32
  ASSERT_FALSE(noLink) << noLink.message();
#endif
  // Windows lets only some users make symbolic links, wine none.
  if (!noLink) outputs.push_back("link.csv");
  for (const std::string& output : outputs) {
    CliResult r = RunCliIn(dir, {"pois.csv", output});
    EXPECT_EQ(r.status, 1) << output;
    EXPECT_EQ(r.err, "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n");
  }
  // The input is unchanged after every case, so the refusal comes before anything writes the
  // output.
  EXPECT_EQ(ReadFile(dir / "pois.csv"), before);
}

TEST_F(Cli, FailuresNameTheRecordAndTheLine) {
  WriteFile(dir / "bad.asc", "; Kopf\r\n1  , 2  , \"a;b\"\r\n; Mitte\r\n3  , x  , \"c;d\"\r\n");
  CliResult r = RunCliIn(dir, {"bad.asc", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Datensatz 2, Zeile 4: ' x  ' ist kein gültiger Gleitkommawert\n");
  // The run writes as it reads, and the partial output stays in place on failure.
  EXPECT_EQ(ReadFile(dir / "out.csv"), "a,b,1.00000,2.00000,,,,\r\n") << "the record before the error is written";

  // A cleared record whose X is a signalling NaN.
  std::string record;
  for (int i = 0; i < 9; ++i) record += std::string("\x20\0\0\0", 4);
  record += std::string("\x01\0\0\0\0\0\0\0", 8) + std::string("\x01\0\0\0\0\0\xF0\x7F", 8) + std::string(40, '\0');
  WriteFile(dir / "bad.dat", record + record);
  r = RunCliIn(dir, {"bad.dat", "out.csv"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Datensatz 1: Ungültige Gleitkommaoperation\n") << "no line number for DAT input";

  // A missing input and an output in a missing folder both exit with status 1 and name the path as
  // given.
  r = RunCliIn(dir, {"missing.csv", "out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: missing.csv: Datei nicht gefunden\n");

  r = RunCliIn(dir, {"pois.csv", "no/such/folder/out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: no/such/folder/out.dat: Ungültiger Dateiname\n");
}

// --show prints the record panel's fields of the input type, in its order.
TEST_F(Cli, ShowPrintsTheFieldsOfEachInputType) {
  // Only the first record's block, up to its blank line, is compared. DAT shows unnamed fields as
  // "Feld 7" and "Feld 9" plus X2 and Y2. CSV and ASC first show the raw line, and ASC shows empty
  // Strasse and Stadt.
  struct Case {
    const char* input;
    const char* firstRecord;
  } cases[] = {
      {"pois.dat",
       "Datensatz 1\n"
       "  Trava Header: Dynamic POI\n"
       "  Name:         Dom\n"
       "  Bemerkung:    Kathedrale\n"
       "  Hausnummer:   4\n"
       "  Strasse:      Domkloster\n"
       "  Stadt:        Köln\n"
       "  Feld 7:       \n"
       "  Postleitzahl: 50667\n"
       "  Feld 9:       \n"
       "  Lat./E:       6.95803\n"
       "  Long./N:      50.94133\n"
       "  X2:           6.95803\n"
       "  Y2:           50.94133\n\n"},
      {"pois.csv",
       "Datensatz 1\n"
       "  Zeile:        Dom,Kathedrale,6.95803,50.94133,50667,Köln,Domkloster,4\n"
       "  Name:         Dom\n"
       "  Bemerkung:    Kathedrale\n"
       "  Hausnummer:   4\n"
       "  Strasse:      Domkloster\n"
       "  Stadt:        Köln\n"
       "  Postleitzahl: 50667\n"
       "  Lat./E:       6.95803\n"
       "  Long./N:      50.94133\n\n"},
      {"pois.asc",
       "Datensatz 1\n"
       "  Zeile:        6.95803  , 50.94133  , \"Dom;Kathedrale\"\n"
       "  Name:         Dom\n"
       "  Bemerkung:    Kathedrale\n"
       "  Strasse:      \n"
       "  Stadt:        \n"
       "  Lat./E:       6.95803\n"
       "  Long./N:      50.94133\n\n"},
  };
  for (const Case& c : cases) {
    CliResult r = RunCliIn(dir, {"--show", c.input});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, std::string(c.firstRecord).size()), c.firstRecord) << c.input;
    EXPECT_EQ(r.out.find("Datensatz 10\n"), std::string::npos) << c.input;
  }
}

// As a process: the exit statuses and the standard streams.
class Poiconv : public Cli {};

// RunPoiconv starts a child process, so these are real exit statuses: 0 on success, 2 for a usage
// error, 1 for a failed run.
TEST_F(Poiconv, ExitStatusesOfAProcess) {
  using test::RunPoiconv;
  EXPECT_EQ(RunPoiconv(dir, {"pois.csv", "out.dat"}).status, 0);
  EXPECT_EQ(RunPoiconv(dir, {"pois.csv", "out.txt"}).status, 2);
  EXPECT_EQ(RunPoiconv(dir, {"missing.csv", "out.dat"}).status, 1);
  test::Result r = RunPoiconv(dir, {"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "poiconv " POI_VERSION "\n");
}

TEST_F(Poiconv, StandardInputAndOutput) {
  // With "-" for both paths no extension names a format, so --from and --to are given; the third
  // argument is fed to standard input.
  test::Result r = test::RunPoiconv(dir, {"--from", "csv", "--to", "dat", "-", "-"}, Golden("pois.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(test::SameBytes(Golden("csv~dat.dat"), r.out));

  // Standard input that is the output file itself.
  r = test::RunPoiconv(dir, {"--from", "csv", "-", "pois.csv"}, "", "pois.csv");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n");
  EXPECT_EQ(ReadFile(dir / "pois.csv"), Golden("pois.csv"));
}

}  // namespace
}  // namespace poi
