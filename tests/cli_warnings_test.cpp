// poiconv's warnings: where a file would lose data or not read back, the
// first of each kind is named with its record and line, all are counted in
// the summary, the run goes on, and --strict makes each an error.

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
using test::WriteFile;

using test::Golden;

// One row per kind of warning, run by both TEST_P bodies. With --progress the test checks the
// first message and the summary's count; with --strict it checks the error and the partial output.
// count can exceed one, since only the first warning of a kind is printed.
struct WarningCase {
  const char* kind;
  std::string input;  // written to the file `in`
  // The last argument is the output path, which AreErrorsUnderStrict reads back.
  std::vector<std::string> args;
  // The warning as printed, without "poiconv: ".
  std::string warning;
  int count;  // in the summary
  // Under --strict: the failure's line, and what the output holds.
  std::string strictError;
  // The exact bytes the output holds when the run stops. These are empty when the stop comes
  // before any record, as in the quote and UTF-8 rows.
  std::string strictOutput;
};

// gtest finds this overload by argument-dependent lookup and prints only the kind for a failing
// parameter.
void PrintTo(const WarningCase& c, std::ostream* os) { *os << c.kind; }

// Prepended to the line-end row's input as its header line.
const std::string kTableHeader = "Name;Bemerkung;Lon;Lat\r\n";

const WarningCase kWarnings[] = {
    {"a comma in a CSV field that ends at a comma",
     "1  , 2  , \"A;fine\"\r\n3  , 4  , \"B;Kathedrale, gotisch\"\r\n5  , 6  , \"C;x,y\"\r\n",
     {"--from", "asc", "in", "out.csv"},
     "Warnung: Datensatz 2, Zeile 2: Feld Bemerkung enthält ein Komma; die CSV-Zeile liest sich nicht gleich zurück",
     2,
     "Datensatz 2, Zeile 2: Feld Bemerkung enthält ein Komma; die CSV-Zeile liest sich nicht gleich zurück",
     "A,fine,1.00000,2.00000,,,,\r\n"},
    {"a Name that begins with a quote",
     "1  , 2  , \"\"Zum Anker\";Kneipe\"\r\n",
     {"--from", "asc", "in", "out.csv"},
     "Warnung: Datensatz 1, Zeile 1: Feld Name beginnt mit einem Anführungszeichen; die CSV-Zeile liest sich nicht "
     "gleich zurück",
     1, "Datensatz 1, Zeile 1: Feld Name beginnt mit einem Anführungszeichen; die CSV-Zeile liest sich nicht gleich "
     "zurück", ""},
    {"a line end in a text for CSV",
     kTableHeader + "A;;1;2\r\n\"B\r\nzwei\";;3;4\r\n",
     {"--from", "table", "in", "out.csv"},
     "Warnung: Datensatz 2, Zeile 3: Feld Name enthält einen Zeilenumbruch; die CSV-Zeile liest sich nicht gleich "
     "zurück",
     1, "Datensatz 2, Zeile 3: Feld Name enthält einen Zeilenumbruch; die CSV-Zeile liest sich nicht gleich zurück",
     "A,,1.00000,2.00000,,,,\r\n"},
    {"a CSV line of other than eight fields",
     "A,R,1,2,P,C,S,H\r\nB,R,1,2,P,C\r\nC,R,1,2,P,C,S,H,x\r\n",
     {"--from", "csv", "in", "out.csv"},
     "Warnung: Datensatz 2, Zeile 2: Die Zeile hat 6 statt 8 Felder; die Felder verschieben sich",
     2, "Datensatz 2, Zeile 2: Die Zeile hat 6 statt 8 Felder; die Felder verschieben sich",
     "A,R,1.00000,2.00000,P,C,S,H\r\n"},
    {"a DAT text unit above 0xFF",
     Golden("pois.dat"),
     {"--from", "dat", "in", "out.csv"},
     "Warnung: Datensatz 2: Feld Header enthält die Einheit 0x0154; nur ihr unteres Byte wird gelesen",
     1, "Datensatz 2: Feld Header enthält die Einheit 0x0154; nur ihr unteres Byte wird gelesen",
     "Dom,Kathedrale,6.95803,50.94133,50667,K\xF6ln,Domkloster,4\r\n"},
    {"a control character that ASC writes as it is",
     "A,R,1,2,P,C,S,H\r\nB\x01,R,1,2,P,C,S,H\r\n",
     {"--from", "csv", "in", "out.asc"},
     "Warnung: Datensatz 2, Zeile 2: Feld Name enthält das Steuerzeichen 0x01; es wird unverändert geschrieben",
     1, "Datensatz 2, Zeile 2: Feld Name enthält das Steuerzeichen 0x01; es wird unverändert geschrieben",
     "1.00000  , 2.00000  , \"A;R\"\r\n"},
    {"a control character that a table writes as it is",
     "A,R\x7F,1,2,P,C,S,H\r\n",
     {"--from", "csv", "--to", "table", "--encoding", "cp1252", "in", "out"},
     "Warnung: Datensatz 1, Zeile 1: Feld Bemerkung enthält das Steuerzeichen 0x7F; es wird unverändert geschrieben",
     1, "Datensatz 1, Zeile 1: Feld Bemerkung enthält das Steuerzeichen 0x7F; es wird unverändert geschrieben",
     "Name;Bemerkung;L\xE4ngengrad;Breitengrad;PLZ;Ort;Stra\xDF" "e;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n"},
    {"metres read as degrees",
     "A,R,6.9,50.9,P,C,S,H\r\nB,R,773456.5,6574321,P,C,S,H\r\n",
     {"--from", "csv", "in", "out.csv"},
     "Warnung: Datensatz 2, Zeile 2: Länge/Breite 773456.5/6574321 liegt nicht in ±180°/±90°. Ist die Eingabe in "
     "Mercator? Dann --input-coords mercator",
     1, "Datensatz 2, Zeile 2: Länge/Breite 773456.5/6574321 liegt nicht in ±180°/±90°. Ist die Eingabe in "
     "Mercator? Dann --input-coords mercator",
     "A,R,6.90000,50.90000,P,C,S,H\r\n"},
    {"a CSV that looks like UTF-8",
     "K\xC3\xB6ln,R,1,2,P,C,S,H\r\n",
     {"--from", "csv", "in", "out.dat"},
     "Hinweis: in sieht nach UTF-8 aus; --encoding utf-8?",
     1, "in sieht nach UTF-8 aus; --encoding utf-8?", ""},
    {"table columns without a name or of a name twice",
     "Name;;Lon;Lat;Lon\r\nA;0221 123;1;2;3\r\n",
     {"--from", "table", "--to", "table", "in", "out"},
     "Warnung: Zeile 1: Diese Spalten werden zu Eigenschaften: Spalte 2 ohne Namen als 'Spalte 2', 'Lon' (doppelt) "
     "als 'Lon (2)'",
     1, "Diese Spalten werden zu Eigenschaften: Spalte 2 ohne Namen als 'Spalte 2', 'Lon' (doppelt) als 'Lon (2)'",
     // The output's header was written before the input's: a whole, empty table.
     "\xEF\xBB\xBFName;Bemerkung;Längengrad;Breitengrad;PLZ;Ort;Straße;Hausnummer;Header;Feld 7;Feld 9;X2;Y2\r\n"},
    {"table rows filled or cut",
     "Lon;Lat;Name;Bemerkung\r\n1;2;A;R\r\n3;4;B\r\n5;6;C;R;x\r\n",
     {"--from", "table", "--lenient", "--output-coords", "longlat", "in", "out.csv"},
     "Warnung: Datensatz 2, Zeile 3: Die Zeile hat 3 statt 4 Felder; die fehlenden bleiben leer",
     2, "Datensatz 2, Zeile 3: Die Zeile hat 3 statt 4 Felder; die fehlenden bleiben leer",
     "A,R,1.00000,2.00000,,,,\r\n"},
};

class Warnings : public ::testing::TestWithParam<WarningCase> {};

// --progress is prepended so the summary shows. The first line of stderr must be the warning, and
// the rest must hold no other Warnung or Hinweis. The count is spelled in the singular for one;
// count 2 looks for ", 2 Warnungen\n".
TEST_P(Warnings, AreNamedOnceCountedAndTheRunGoesOn) {
  const WarningCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "in", c.input);
  std::vector<std::string> args = {"--progress"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const CliResult r = RunCliIn(dir, args);
  EXPECT_EQ(r.status, 0) << "a warning is no failure";
  const std::string first = "poiconv: " + c.warning + "\n";
  ASSERT_EQ(r.err.substr(0, first.size()), first) << r.err;
  const std::string rest = r.err.substr(first.size());
  EXPECT_EQ(rest.find("poiconv: Warnung"), std::string::npos) << "named once: " << rest;
  EXPECT_EQ(rest.find("poiconv: Hinweis"), std::string::npos) << "named once: " << rest;
  EXPECT_NE(rest.find(", " + std::to_string(c.count) + (c.count == 1 ? " Warnung\n" : " Warnungen\n")),
            std::string::npos)
      << rest;
}

// --strict is prepended. The warning's text, without its "Warnung:" label, becomes the only line
// of stderr, and the output keeps just what was written before that record.
TEST_P(Warnings, AreErrorsUnderStrict) {
  const WarningCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "in", c.input);
  std::vector<std::string> args = {"--strict"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const CliResult r = RunCliIn(dir, args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: " + c.strictError + "\n");
  EXPECT_TRUE(test::SameBytes(c.strictOutput, ReadFile(dir / c.args.back()))) << "the run stops at the first";
}

// Each row thus runs in both bodies, under a name test::NameOf makes from its kind.
INSTANTIATE_TEST_SUITE_P(EveryKind, Warnings, ::testing::ValuesIn(kWarnings),
                         [](const auto& info) { return test::NameOf(info.param.kind); });

// The cases run in order: out.dat from the first feeds later ones, and back.csv and out.table are
// inputs too. Each step through CSV, DAT, ASC and table must pass --strict with just the summary.
// The last check shows that CSV to DAT to table to CSV gives back the same bytes, non-ASCII byte
// included.
TEST(Warnings, NoneForFilesThatAreFine) {
  TempDir dir;
  WriteFile(dir / "in.csv", "Dom,Kathedrale,6.95803,50.94133,50667,K\xF6ln,Domkloster,4\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--strict", "--progress", "in.csv", "out.dat"},
        std::vector<std::string>{"--strict", "--progress", "out.dat", "back.csv"},
        std::vector<std::string>{"--strict", "--progress", "back.csv", "out.asc"},
        std::vector<std::string>{"--strict", "--progress", "--to", "table", "out.dat", "out.table"},
        std::vector<std::string>{"--strict", "--progress", "--from", "table", "out.table", "again.csv"}}) {
    const CliResult r = RunCliIn(dir, args);
    EXPECT_EQ(r.status, 0) << args.back() << ": " << r.err;
    EXPECT_EQ(r.err, "poiconv: 1 Datensätze gelesen, 0 gefiltert, 1 geschrieben\n") << args.back();
  }
  EXPECT_EQ(ReadFile(dir / "again.csv"), ReadFile(dir / "in.csv"));
}

// The range is inclusive: exactly ±180 and ±90 pass under --strict. One hundred-thousandth beyond
// turns the range warning into a failure with status 1.
TEST(Warnings, DegreesOnTheEdgeOfTheRangeAreFine) {
  struct Case {
    const char* lonLat;
    int status;  // under --strict
  } cases[] = {
      {"180,90", 0},        {"-180,-90", 0},      {"180,-90", 0}, {"-180,90", 0},
      {"180.00001,0", 1},   {"0,-90.00001", 1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    WriteFile(dir / "in.csv", std::string("A,R,") + c.lonLat + ",P,C,S,H\r\n");
    const CliResult r = RunCliIn(dir, {"--strict", "in.csv", "out.dat"});
    EXPECT_EQ(r.status, c.status) << c.lonLat << ": " << r.err;
  }
}

// The UTF-8 hint comes only when no --encoding is given. Stderr is then empty, since without
// --progress or a terminal no summary is printed.
TEST(Warnings, NoHintWhenTheEncodingIsGiven) {
  TempDir dir;
  WriteFile(dir / "in.csv", "K\xC3\xB6ln,R,1,2,P,C,S,H\r\n");
  const CliResult r = RunCliIn(dir, {"--encoding", "cp1252", "in.csv", "out.dat"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace poi
