// Faults of the file system as a user meets them in a run: files that are
// missing or refused, a full disk, a failure halfway through, inputs cut
// short. Each gives its exact German text, releases every file and keeps
// what was written before it; a later run on the same paths works.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "access_rights.h"
#include "fake_host.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

namespace fs = std::filesystem;
using test::FakeHost;
using test::OpenDescriptorCount;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr std::string_view kOneRecord = "A,a,1,2,P,C,S,H\r\n";
// What the DAT writer makes of kOneRecord: the texts as 16-bit units, the
// two empty ones as blanks, and 56 bytes of blocks and doubles.
constexpr std::size_t kOneDatRecordSize = 2 * (12 + 2 + 2 + 2 + 2 + 2 + 2 + 2 + 2) + 56;

// Runs and gives the error's text as UTF-8, or "" when the run ended normally.
std::string Outcome(FakeHost& host) {
  try {
    host.run.Start();
  } catch (const PoiError& e) {
    return std::string(e.what());
  }
  return "";
}

std::string FormatName(const FileFormat* f) { return std::string(f->typeKey.empty() ? f->key : f->typeKey); }

std::string CsvLines(int count, int badAt = 0) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += "Name " + std::to_string(i) + ",R," + (i == badAt ? std::string("x") : std::to_string(i % 90)) +
           ",50.5,P,C,S,H\r\n";
  }
  return out;
}

// ---------------------------------------------------------------------------
// Opening: each fault is made, met, and taken away again.

struct OpenFault {
  const char* what;
  // Points the settings into `dir` and makes the fault there.
  void (*make)(const TempDir& dir, RunSettings& s);
  // Takes the fault away, the paths staying as they are.
  void (*mend)(const TempDir& dir, RunSettings& s);
  const char* text;
  bool needsPermissions;
};

void PrintTo(const OpenFault& c, std::ostream* os) { *os << c.what; }

void GoodPaths(const TempDir& dir, RunSettings& s) {
  s.inputPath = dir / "in.csv";
  s.outputPath = dir / "out.dat";
  WriteFile(s.inputPath, kOneRecord);
}

const OpenFault kOpenFaults[] = {
    {"missing input file",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       fs::remove(s.inputPath);
     },
     [](const TempDir&, RunSettings& s) { WriteFile(s.inputPath, kOneRecord); }, "Datei nicht gefunden", false},
    {"missing folder of the input",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       s.inputPath = dir / "gone/in.csv";
     },
     [](const TempDir& dir, RunSettings& s) {
       fs::create_directory(dir / "gone");
       WriteFile(s.inputPath, kOneRecord);
     },
     "Ungültiger Dateiname", false},
    {"missing folder of the output",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       s.outputPath = dir / "gone/out.dat";
     },
     [](const TempDir& dir, RunSettings&) { fs::create_directory(dir / "gone"); }, "Ungültiger Dateiname", false},
    {"a folder given as input",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       fs::remove(s.inputPath);
       fs::create_directory(s.inputPath);
     },
     [](const TempDir&, RunSettings& s) {
       fs::remove(s.inputPath);
       WriteFile(s.inputPath, kOneRecord);
     },
     "Dateizugriff verweigert", false},
    {"a folder given as output",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       fs::create_directory(s.outputPath);
     },
     [](const TempDir&, RunSettings& s) { fs::remove(s.outputPath); }, "Dateizugriff verweigert", false},
    {"unreadable input",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       fs::permissions(s.inputPath, fs::perms::none);
     },
     [](const TempDir&, RunSettings& s) { fs::permissions(s.inputPath, fs::perms::owner_read); },
     "Dateizugriff verweigert", true},
    {"output in a read-only folder",
     [](const TempDir& dir, RunSettings& s) {
       GoodPaths(dir, s);
       fs::create_directory(dir / "ro");
       fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
       s.outputPath = dir / "ro/out.dat";
     },
     [](const TempDir& dir, RunSettings&) { fs::permissions(dir / "ro", fs::perms::owner_all); },
     "Dateizugriff verweigert", true},
};

class OpenFaults : public ::testing::TestWithParam<OpenFault> {};

TEST_P(OpenFaults, GiveTheirTextReleaseEverythingAndTheNextRunWorks) {
  const OpenFault& c = GetParam();
  TempDir dir;
  std::optional<test::PermissionsApply> permissions;
  if (c.needsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "no POSIX permissions on Windows; a locked file is refused in windows_test.cpp";
#endif
    permissions.emplace();
    if (!permissions->applies()) GTEST_SKIP() << "this process passes every permission check";
  }
  FakeHost host;
  c.make(dir, host.settings);
  const std::size_t fds = OpenDescriptorCount();
  EXPECT_EQ(Outcome(host), c.text) << c.what;
  EXPECT_EQ(OpenDescriptorCount(), fds) << c.what;
  EXPECT_EQ(host.run.failedRecord(), 0) << c.what;
  EXPECT_EQ(host.recordsShown, 0) << c.what;

  c.mend(dir, host.settings);
  EXPECT_EQ(Outcome(host), "") << c.what << ": the run after the fault is gone";
  EXPECT_EQ(host.ended, 1);
  EXPECT_EQ(ReadFile(host.settings.outputPath).size(), kOneDatRecordSize);
  EXPECT_EQ(OpenDescriptorCount(), fds);
}

INSTANTIATE_TEST_SUITE_P(Table, OpenFaults, ::testing::ValuesIn(kOpenFaults),
                         [](const auto& info) { return test::NameOf(info.param.what); });

// ---------------------------------------------------------------------------
// A full disk, for each writer. Output is buffered: a small output meets the
// full disk when the run closes it, a large one as soon as its buffer is
// first handed over, and the run ends there.

struct DiskFull {
  const FileFormat* output;
  int records;
};

void PrintTo(const DiskFull& c, std::ostream* os) { *os << FormatName(c.output) << ", " << c.records << " records"; }

class DiskFullTest : public ::testing::TestWithParam<DiskFull> {};

TEST_P(DiskFullTest, SaysSoAndTheNextRunWithRoomWorks) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const DiskFull& c = GetParam();
  TempDir dir;
  FakeHost host;
  host.settings.inputPath = dir / "in.csv";
  host.settings.outputPath = "/dev/full";
  host.settings.outputFormat = c.output;
  WriteFile(host.settings.inputPath, CsvLines(c.records));
  const std::size_t fds = OpenDescriptorCount();

  EXPECT_EQ(Outcome(host), "Zu wenig Speicherplatz");
  EXPECT_EQ(OpenDescriptorCount(), fds);
  const std::int32_t counted = host.run.state().RecordCount;
  if (c.records < 100) {
    EXPECT_EQ(counted, c.records) << "every record was handled before the close";
    EXPECT_EQ(host.run.failedRecord(), 0) << "the close is no record's fault";
  } else {
    EXPECT_LT(counted, c.records) << "the run goes no further than the first full buffer";
    EXPECT_EQ(host.run.failedRecord(), counted + 1);
  }

  host.settings.outputPath = dir / "out";
  EXPECT_EQ(Outcome(host), "");
  EXPECT_EQ(host.run.state().RecordCount, c.records);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, DiskFullTest,
                         ::testing::Values(DiskFull{FormatNamed("csv"), 3}, DiskFull{FormatNamed("dat"), 3},
                                           DiskFull{FormatNamed("asc"), 3}, DiskFull{FormatNamed("csv"), 20000},
                                           DiskFull{FormatNamed("dat"), 20000}, DiskFull{FormatNamed("asc"), 20000},
                                           DiskFull{FormatNamed("table"), 3}, DiskFull{FormatNamed("table"), 20000}),
                         [](const auto& info) {
                           return FormatName(info.param.output) + "_" + std::to_string(info.param.records);
                         });

// ---------------------------------------------------------------------------
// A failure halfway through: the output holds exactly what a run over the
// records before it writes, also when part of it had left the buffer.

struct FailureAt {
  const FileFormat* output;
  int badRecord;
};

void PrintTo(const FailureAt& c, std::ostream* os) { *os << FormatName(c.output) << ", failing at record " << c.badRecord; }

// Every writer, failing early and after its buffer has been written out:
// those that write nothing at the end and those that close a document.
std::vector<FailureAt> FailuresOfEveryWriter() {
  std::vector<FailureAt> cases;
  for (const FileFormat& f : FileFormats()) {
    if (!f.canWrite()) continue;
    cases.push_back({&f, 5});
    cases.push_back({&f, 20000});
  }
  return cases;
}

class FailureHalfway : public ::testing::TestWithParam<FailureAt> {};

TEST_P(FailureHalfway, OutputHoldsEveryRecordBefore) {
  const FailureAt& c = GetParam();
  TempDir dir;
  FakeHost clean;
  clean.settings.inputPath = dir / "before.csv";
  clean.settings.outputPath = dir / "expected";
  clean.settings.outputFormat = c.output;
  WriteFile(clean.settings.inputPath, CsvLines(c.badRecord - 1));
  clean.run.Start();

  FakeHost host;
  host.settings = clean.settings;
  host.settings.inputPath = dir / "in.csv";
  host.settings.outputPath = dir / "out";
  WriteFile(host.settings.inputPath, CsvLines(c.badRecord + 2, c.badRecord));
  const std::size_t fds = OpenDescriptorCount();
  EXPECT_EQ(Outcome(host), "'x' ist kein gültiger Gleitkommawert");
  EXPECT_EQ(host.run.failedRecord(), c.badRecord);
  // libosmium's writer ends threads of its own, whose handles wine closes a
  // moment after they were joined.
  EXPECT_EQ(test::SettledDescriptorCount(fds), fds);
  EXPECT_TRUE(test::SameBytes(ReadFile(clean.settings.outputPath), ReadFile(host.settings.outputPath)));

  WriteFile(host.settings.inputPath, CsvLines(c.badRecord + 2));
  EXPECT_EQ(Outcome(host), "") << "the same paths once the input is mended";
  EXPECT_EQ(host.run.state().RecordCount, c.badRecord + 2);
}

INSTANTIATE_TEST_SUITE_P(EveryWriter, FailureHalfway,
                         ::testing::ValuesIn(FailuresOfEveryWriter()),
                         [](const auto& info) {
                           return FormatName(info.param.output) + "_record_" + std::to_string(info.param.badRecord);
                         });

// ---------------------------------------------------------------------------
// Inputs cut short: a DAT file mid-record, a text file mid-line. Written as
// CSV so that every field read shows.

std::string Units(std::string_view text) {
  std::string out;
  for (char c : text) out += std::string{c, '\0'};
  return out + std::string(2, '\0');
}

std::string DatRecord(std::string_view name) {
  std::string out = Units("Dynamic POI") + Units(name);
  for (int i = 0; i < 7; ++i) out += Units("t");
  out += std::string("\x01\0\0\0\0\0\0\0", 8);
  const char one[8] = {0, 0, 0, 0, 0, 0, '\xF0', '\x3F'};  // 1.0
  for (int i = 0; i < 4; ++i) out.append(one, 8);
  return out + std::string("\0\0\0\0\x02\0\0\0\x20\0\0\0\0\0\0\0", 16);
}

struct CutInput {
  const char* what;
  const FileFormat* input;
  std::string bytes;
  const char* error;  // "" for a run that ends normally
  std::string written;
};

void PrintTo(const CutInput& c, std::ostream* os) { *os << c.what; }

const std::string kDatFirst = "Dom,t,1.00000,1.00000,t,t,t,t\r\n";

const CutInput kCutInputs[] = {
    {"CSV cut in the City field", FormatNamed("csv"), "A,a,1,2,P,C,S,H\r\nB,b,3,4,P,Ci", "",
     "A,a,1.00000,2.00000,P,C,S,H\r\nB,b,3.00000,4.00000,P,,,Ci\r\n"},
    {"CSV cut in X", FormatNamed("csv"), "A,a,1,2,P,C,S,H\r\nB,b,3.", "'' ist kein gültiger Gleitkommawert",
     "A,a,1.00000,2.00000,P,C,S,H\r\n"},
    {"CSV cut between CR and LF", FormatNamed("csv"), "A,a,1,2,P,C,S,H\r", "", "A,a,1.00000,2.00000,P,C,S,H\r\n"},
    {"ASC cut in the name", FormatNamed("asc"), "1  , 2  , \"A;a\"\r\n3  , 4  , \"Bb", "",
     "A,a,1.00000,2.00000,,,,\r\nB,,3.00000,4.00000,,,,\r\n"},
    {"ASC cut in Y", FormatNamed("asc"), "1  , 2  , \"A;a\"\r\n3.123456  , 4.5", "'' ist kein gültiger Gleitkommawert",
     "A,a,1.00000,2.00000,,,,\r\n"},
    {"ASC cut down to a short line", FormatNamed("asc"), "1  , 2  , \"A;a\"\r\n3  , 4", "",
     "A,a,1.00000,2.00000,,,,\r\n"},
    {"DAT string running to the end of the file", FormatNamed("dat"),
     DatRecord("Dom") + Units("Dynamic POI") + std::string("T\0o\0", 4), "", kDatFirst + "To,,0.00000,0.00000,,,,\r\n"},
    {"DAT cut in the middle of a unit", FormatNamed("dat"),
     DatRecord("Dom") + Units("Dynamic POI") + std::string("T\0o", 3), "", kDatFirst + "To,,0.00000,0.00000,,,,\r\n"},
    {"table cut in a quoted field", FormatNamed("table"), "Name;Lon;Lat\r\nA;1;2\r\n\"B;3;4",
     "Ein Feld in Anf\xC3\xBChrungszeichen ist bis zum Ende der Datei nicht geschlossen", "A,,1.00000,2.00000,,,,\r\n"},
    {"table cut in its last row", FormatNamed("table"), "Name;Lon;Lat\r\nA;1;2\r\nB;3;4.", "",
     "A,,1.00000,2.00000,,,,\r\nB,,3.00000,4.00000,,,,\r\n"},
    {"DAT cut in X", FormatNamed("dat"), DatRecord("Dom") + DatRecord("Tor").substr(0, 2 * 12 + 2 * 4 + 7 * 4 + 8 + 4),
     "", kDatFirst + "Tor,t,0.00000,0.00000,t,t,t,t\r\n"},
};

class CutInputs : public ::testing::TestWithParam<CutInput> {};

TEST_P(CutInputs, EndWhereTheFileEnds) {
  const CutInput& c = GetParam();
  TempDir dir;
  FakeHost host;
  host.settings.inputPath = dir / "in";
  host.settings.inputFormat = c.input;
  host.settings.outputPath = dir / "out.csv";
  host.settings.outputFormat = FormatNamed("csv");
  WriteFile(host.settings.inputPath, c.bytes);
  const std::size_t fds = OpenDescriptorCount();
  EXPECT_EQ(Outcome(host), c.error) << c.what;
  EXPECT_EQ(ReadFile(host.settings.outputPath), c.written) << c.what;
  EXPECT_EQ(OpenDescriptorCount(), fds) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Table, CutInputs, ::testing::ValuesIn(kCutInputs),
                         [](const auto& info) { return test::NameOf(info.param.what); });

}  // namespace
}  // namespace poi
