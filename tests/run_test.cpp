/*
 * Tests a whole run driven through FakeHost: settings are set, Start reads, filters, projects and
 * writes each record, and it reports counts, progress and the end to the host. In Browse mode the
 * host's onWait answers each wait with Next or Stop. onProcess runs while messages are processed,
 * so a test can change settings or counters mid-run. Errors leave Start as exceptions, with the
 * counters and the failing record kept.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <limits>
#include <string>

#include "fake_host.h"
#include "poi/errors.h"
#include "test_util.h"

namespace poi {
namespace {

using test::FakeHost;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Line i is named Pi, with X = i % 20 and Y = 50; at badAt X becomes x. For example, CsvLines(3,
// 2) has the line P2,R,x,50,P,C,S,H.
std::string CsvLines(int count, int badAt = 0) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += "P" + std::to_string(i) + ",R," + (i == badAt ? std::string("x") : std::to_string(i % 20)) +
           ",50,P,C,S,H\r\n";
  }
  return out;
}

// What the CSV writer makes of CsvLines(count).
std::string CsvWritten(int count) {
  std::string out;
  for (int i = 1; i <= count; ++i) {
    out += "P" + std::to_string(i) + ",R," + std::to_string(i % 20) + ".00000,50.00000,P,C,S,H\r\n";
  }
  return out;
}

class RunTest : public ::testing::Test {
 protected:
  // Only the output format is set here; each test that needs another input format sets it itself.
  void SetUp() override {
    host.settings.inputPath = dir / "in.csv";
    host.settings.outputPath = dir / "out.csv";
    host.settings.outputFormat = FormatNamed("csv");
  }
  TempDir dir;
  FakeHost host;
};

TEST_F(RunTest, ConvertsEveryRecordAndEndsNormally) {
  WriteFile(host.settings.inputPath, CsvLines(3));
  host.run.Start();
  EXPECT_EQ(ReadFile(host.settings.outputPath), CsvWritten(3));
  EXPECT_EQ(host.run.state().RecordCount, 3);
  EXPECT_EQ(host.recordsShown, 3);
  EXPECT_EQ(host.countsShown, (std::vector<std::int32_t>{1, 2, 3}));
  // Progress starts at 0, rises by 2 per record and jumps to 100 at the end.
  EXPECT_EQ(host.progress, (std::vector<int>{0, 2, 4, 6, 100}));
  EXPECT_EQ(host.started, 1);
  EXPECT_EQ(host.ended, 1);
  EXPECT_FALSE(host.run.InProgress());
}

TEST_F(RunTest, ProgressMovesByTwoAndFallsBackEveryFiftyRecords) {
  WriteFile(host.settings.inputPath, CsvLines(120));
  host.run.Start();
  // 120 records give 122 entries: the first 0, one per record, and the final 100. After record n
  // the value is 2 × (n % 50), so record 49 gives 98, 50 gives 0 and 120 gives 40.
  ASSERT_EQ(host.progress.size(), 122u);
  EXPECT_EQ(host.progress[1], 2);
  EXPECT_EQ(host.progress[49], 98);
  EXPECT_EQ(host.progress[50], 0) << "after record 50";
  EXPECT_EQ(host.progress[100], 0) << "after record 100";
  EXPECT_EQ(host.progress[120], 40) << "after record 120";
  EXPECT_EQ(host.progress.back(), 100);
}

TEST_F(RunTest, SameFileIsRefusedBeforeAnythingHappens) {
  const std::string original = CsvLines(2);
  WriteFile(dir / "A.CSV", original);
#ifndef _WIN32
  // Windows's file system ignores letter case: there it is one file.
  WriteFile(dir / "a.csv", "other");
#endif
  std::error_code noLink;
  // If making the symlink fails (noLink set), the symlink case below falls back to the same path
  // for input and output.
  std::filesystem::create_symlink(dir / "A.CSV", dir / "link.csv", noLink);
#ifndef _WIN32
  ASSERT_FALSE(noLink) << noLink.message();
#endif
  std::filesystem::create_hard_link(dir / "A.CSV", dir / "hard.csv");
  // Windows has no relative path from one drive to another: the working
  // folder is put beside the temporary one.
  const std::filesystem::path workingFolder = std::filesystem::current_path();
  // Working from the temporary folder's parent makes the relative path short and valid; the old
  // folder comes back at the end.
  std::filesystem::current_path(dir.path().parent_path());
  const std::string relative =
      std::filesystem::relative(dir / "A.CSV", std::filesystem::current_path()).string();
  struct Case {
    std::string in, out;
  } cases[] = {
      {dir / "A.CSV", dir / "a.csv"},   // equal texts after case folding
      {dir / "A.CSV", noLink ? dir / "A.CSV" : dir / "link.csv"},  // a symlink; Windows lets only some users make one
      {dir / "A.CSV", dir / "hard.csv"},  // a hard link
      {relative, dir / "A.CSV"},          // relative and absolute
      {dir / "A.CSV", (dir.path() / "x" / ".." / "A.CSV").string()},
  };
  std::filesystem::create_directory(dir / "x");
  // Counters set before the refusals must survive them, which shows the check comes before
  // anything is reset.
  host.run.state().RecordCount = 7;
  for (const Case& c : cases) {
    host.messages.clear();
    host.settings.inputPath = c.in;
    host.settings.outputPath = c.out;
    host.run.Start();
    EXPECT_EQ(host.messages, (std::vector<std::string>{"Eingabefile darf nicht gleich Ausgabefile sein"})) << c.out;
  }
  std::filesystem::current_path(workingFolder);
  EXPECT_EQ(ReadFile(dir / "A.CSV"), original) << "the input is untouched";
#ifndef _WIN32
  EXPECT_EQ(ReadFile(dir / "a.csv"), "other");
#endif
  EXPECT_EQ(host.started, 0);
  EXPECT_TRUE(host.progress.empty());
  EXPECT_EQ(host.run.state().RecordCount, 7) << "counters unchanged";

  // Browse opens no output, so the same-file check does not stop it and both records are read.
  host.settings.mode = RunMode::Browse;
  host.settings.inputPath = dir / "A.CSV";
  host.settings.outputPath = dir / "a.csv";
  host.run.Start();
  EXPECT_EQ(host.run.state().RecordCount, 2) << "browse mode opens no output and goes ahead";
}

// Each empty input ends the run with no record and no wait. Convert truncates the old output to
// nothing, while Browse leaves it as it was.
TEST_F(RunTest, EmptyInputGivesNoRecordInAnyFormat) {
  for (const FileFormat* in : {FormatNamed("dat"), FormatNamed("csv"), FormatNamed("asc")}) {
    for (RunMode mode : {RunMode::Convert, RunMode::Browse}) {
      FakeHost h;
      h.settings.inputPath = dir / "empty";
      h.settings.outputPath = dir / "out.dat";
      h.settings.inputFormat = in;
      h.settings.mode = mode;
      WriteFile(h.settings.inputPath, "");
      WriteFile(h.settings.outputPath, "old");
      h.run.Start();
      EXPECT_EQ(h.ended, 1);
      EXPECT_EQ(h.run.state().RecordCount, 0);
      EXPECT_EQ(h.waits, 0);
      EXPECT_EQ(h.recordsShown, 0);
      EXPECT_EQ(ReadFile(h.settings.outputPath), mode == RunMode::Convert ? "" : "old");
    }
  }
}

TEST_F(RunTest, AscCommentsAfterTheLastDataLineAddNoRecord) {
  host.settings.inputFormat = FormatNamed("asc");
  host.settings.outputFormat = FormatNamed("dat");
  WriteFile(host.settings.inputPath, "; head\r\n1  , 2  , \"A;a\"\r\n3  , 4  , \"B;b\"\r\n; tail\r\n\r\n");
  host.run.Start();
  EXPECT_EQ(host.run.state().RecordCount, 2);
  // Only the two data lines become records, at 112 DAT bytes each; the leading and trailing
  // comment lines and the blank line add none.
  EXPECT_EQ(ReadFile(host.settings.outputPath).size(), 2 * 112u);
  EXPECT_EQ(host.run.record().text(TextField::Line), "") << "the last line read stays shown";
  EXPECT_EQ(host.run.record().text(TextField::Name), "");
  EXPECT_EQ(host.progress.back(), 100);
}

// The three waits see counts 0, 1 and 2. browseControls is on during each wait and off after the
// run, and the output file is never opened.
TEST_F(RunTest, BrowseWaitsAfterEveryRecordAndNeverTouchesTheOutput) {
  host.settings.mode = RunMode::Browse;
  WriteFile(host.settings.inputPath, CsvLines(3));
  WriteFile(host.settings.outputPath, "keep");
  std::vector<std::int32_t> countWhileWaiting;
  host.onWait = [&](FakeHost& h) {
    countWhileWaiting.push_back(h.run.state().RecordCount);
    EXPECT_TRUE(h.browseControls);
    h.run.Next();
  };
  host.run.Start();
  EXPECT_EQ(countWhileWaiting, (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(host.run.state().RecordCount, 3);
  EXPECT_EQ(ReadFile(host.settings.outputPath), "keep");
  EXPECT_FALSE(host.browseControls);
}

// Stop during the wait on the second record still counts that record and ends the run normally,
// with progress at 100.
TEST_F(RunTest, StopWhileWaitingEndsTheRunNormally) {
  host.settings.mode = RunMode::Browse;
  WriteFile(host.settings.inputPath, CsvLines(10));
  host.onWait = [](FakeHost& h) {
    if (h.run.state().RecordCount == 1) {
      h.run.Stop();
    } else {
      h.run.Next();
    }
  };
  host.run.Start();
  EXPECT_EQ(host.run.state().RecordCount, 2);
  EXPECT_EQ(host.run.record().text(TextField::Name), "P2");
  EXPECT_EQ(host.ended, 1);
  EXPECT_EQ(host.progress.back(), 100);
}

// The Next calls made before the first wait release that wait without blocking. Two clicks count
// as one, so the second record blocks once.
TEST_F(RunTest, WeiterClickedWhileTheReaderProcessesMessagesEndsTheNextWaitAtOnce) {
  host.settings.mode = RunMode::Browse;
  WriteFile(host.settings.inputPath, CsvLines(2));
  int processed = 0;
  host.onProcess = [&](FakeHost& h) {
    // Two clicks during the reader's processing count as one.
    if (++processed == 1) {
      h.run.Next();
      h.run.Next();
    }
  };
  host.run.Start();
  EXPECT_EQ(host.waits, 1) << "only the second record needed a blocking wait";
  EXPECT_EQ(host.run.state().RecordCount, 2);
}

// b (X 5), d (X 16), e (Y 47) and g (Y 55) fall outside, leaving six lines out of ten records.
TEST_F(RunTest, GermanyFilterDropsAndCountsAfterTheProjection) {
  host.settings.regionFilter = RegionFilter::Germany;
  WriteFile(host.settings.inputPath,
            "a,,10,50,,,,\r\nb,,5,50,,,,\r\nc,,11,51,,,,\r\nd,,16,50,,,,\r\ne,,10,47,,,,\r\n"
            "f,,12,52,,,,\r\ng,,10,55,,,,\r\nh,,7,48,,,,\r\ni,,8,49,,,,\r\nj,,9,53,,,,\r\n");
  host.run.Start();
  EXPECT_EQ(host.run.state().RecordCount, 10);
  EXPECT_EQ(host.run.state().DeletedCount, 4);
  std::string out = ReadFile(host.settings.outputPath);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6);
  EXPECT_EQ(out.find("b,"), std::string::npos);

  host.settings.outputCoordForm = CoordForm::Mercator;
  // The filter runs after the projection, so with Mercator output every record is compared in
  // metres and dropped. DeletedCount is 10, not 14, so a new run starts from zero.
  host.run.Start();
  EXPECT_EQ(host.run.state().DeletedCount, 10) << "metres compared with the degree box";
  EXPECT_EQ(ReadFile(host.settings.outputPath), "");
}

TEST_F(RunTest, ProjectionKeepsX2Y2InTheInputForm) {
  host.settings.outputFormat = FormatNamed("dat");
  host.settings.outputCoordForm = CoordForm::Mercator;
  WriteFile(host.settings.inputPath, "Dom,,10,50,,,,\r\n");
  host.run.Start();
  // X is projected for writing, while X2 and the coordinate's text still show the value as read.
  EXPECT_NEAR(host.run.record().x(), 1111951.71, 0.01);
  EXPECT_EQ(host.run.record().coord(Coord::X2), 10.0);
  EXPECT_EQ(host.run.record().CoordText(Coord::X), "10.00000") << "the panel keeps the value as read";
}

// When the count is 1, the second record has been read but not yet projected. The Mercator form
// therefore applies to P2 (2 degrees give 222390 m, 50 degrees 6439077 m, written without
// decimals), and the file type changes wait for another run.
TEST_F(RunTest, SettingsChangedWhileMessagesAreProcessedApplyToTheRecordJustRead) {
  WriteFile(host.settings.inputPath, CsvLines(3));
  host.onProcess = [](FakeHost& h) {
    if (h.run.state().RecordCount == 1) {
      h.settings.outputCoordForm = CoordForm::Mercator;
      h.settings.inputFormat = FormatNamed("dat");  // a file type change waits for the next run
      h.settings.outputFormat = FormatNamed("asc");
    }
    if (h.run.state().RecordCount == 2) h.settings.outputCoordForm = CoordForm::LongLat;
  };
  host.run.Start();
  EXPECT_EQ(ReadFile(host.settings.outputPath),
            "P1,R,1.00000,50.00000,P,C,S,H\r\nP2,R,222390,6439077,P,C,S,H\r\nP3,R,3.00000,50.00000,P,C,S,H\r\n");
}

// The fifth line's X is not a number. The four records before it are written, the progress stops
// at 8 (2 × 4), ended is never called, and every file descriptor is released.
TEST_F(RunTest, AFailedRunKeepsTheRecordsWrittenAndReleasesItsFiles) {
  const std::size_t fdsBefore = test::OpenDescriptorCount();
  WriteFile(host.settings.inputPath, CsvLines(9, 5));
  try {
    host.run.Start();
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "'x' ist kein gültiger Gleitkommawert");
  }
  EXPECT_EQ(host.run.state().RecordCount, 4);
  EXPECT_EQ(host.run.failedRecord(), 5);
  EXPECT_EQ(host.run.failedLine(), 5u);
  EXPECT_EQ(host.ended, 0) << "controls stay as the start left them";
  EXPECT_FALSE(host.run.InProgress());
  EXPECT_EQ(host.progress.back(), 8);
  EXPECT_EQ(host.run.record().text(TextField::Name), "P5") << "the failing record stays shown";
  EXPECT_EQ(ReadFile(host.settings.outputPath), CsvWritten(4)) << "every record before the error";
  EXPECT_EQ(test::OpenDescriptorCount(), fdsBefore);

  WriteFile(host.settings.inputPath, CsvLines(2));
  host.run.Start();
  EXPECT_EQ(host.ended, 1) << "a later run on the same paths works";
}

// A missing output folder, a missing input and a folder given as input each throw IoError. When
// the open fails, no record has failed, and no descriptor is left open.
TEST_F(RunTest, OpenFailuresReleaseEverything) {
  const std::size_t fdsBefore = test::OpenDescriptorCount();
  WriteFile(host.settings.inputPath, CsvLines(1));
  host.settings.outputPath = dir / "missing-folder/out.csv";
  try {
    host.run.Start();
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()), "Ungültiger Dateiname");
    EXPECT_EQ(e.path(), host.settings.outputPath);
  }
  EXPECT_EQ(host.run.failedRecord(), 0);
  EXPECT_EQ(test::OpenDescriptorCount(), fdsBefore);

  host.settings.inputPath = dir / "nothing.csv";
  EXPECT_THROW(host.run.Start(), IoError);
  host.settings.inputPath = dir.path().string();
  try {
    host.run.Start();
    FAIL() << "a folder was read";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_EQ(test::OpenDescriptorCount(), fdsBefore);
}

// Setting RecordCount to its maximum makes the next count overflow; the error leaves the count at
// the maximum rather than wrapping it.
TEST_F(RunTest, RecordCountOverflowIsAnError) {
  WriteFile(host.settings.inputPath, CsvLines(3));
  host.onProcess = [](FakeHost& h) {
    if (h.run.state().RecordCount == 1) h.run.state().RecordCount = std::numeric_limits<std::int32_t>::max();
  };
  EXPECT_THROW(host.run.Start(), IntOverflowError);
  EXPECT_EQ(host.run.state().RecordCount, std::numeric_limits<std::int32_t>::max());
}

// Every record at (0, 0) lies outside Germany. Once DeletedCount is at its maximum, dropping the
// second record overflows, the run throws, and that record counts neither as read nor as deleted.
TEST_F(RunTest, DeletedCountOverflowIsAnErrorOfTheRun) {
  host.settings.regionFilter = RegionFilter::Germany;
  WriteFile(host.settings.inputPath, "a,,0,0,,,,\r\nb,,0,0,,,,\r\nc,,0,0,,,,\r\n");
  host.onProcess = [](FakeHost& h) {
    if (h.run.state().RecordCount == 1) h.run.state().DeletedCount = std::numeric_limits<std::int32_t>::max();
  };
  try {
    host.run.Start();
    FAIL() << "no error";
  } catch (const IntOverflowError& e) {
    EXPECT_EQ(std::string(e.what()), "Integerüberlauf");
  }
  EXPECT_EQ(host.run.state().DeletedCount, std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(host.run.state().RecordCount, 1) << "the second record is not counted";
  EXPECT_EQ(host.run.failedRecord(), 2);
}

TEST_F(RunTest, DatToCsvToDatKeepsTheTexts) {
  host.settings.outputFormat = FormatNamed("dat");
  host.settings.outputPath = dir / "out.dat";
  // The byte \xF6 is not valid UTF-8 on its own; it must survive DAT unchanged and come back in
  // the CSV.
  WriteFile(host.settings.inputPath, "K\xF6ln,Dom,6.95,50.94,50667,K,S,4\r\n");
  host.run.Start();
  host.settings.inputFormat = FormatNamed("dat");
  host.settings.inputPath = dir / "out.dat";
  host.settings.outputFormat = FormatNamed("csv");
  host.settings.outputPath = dir / "back.csv";
  host.run.Start();
  EXPECT_EQ(ReadFile(dir / "back.csv"), "K\xF6ln,Dom,6.95000,50.94000,50667,K,S,4\r\n");
  // DAT stores an empty text as a blank, so reading DAT back gives a single space.
  EXPECT_EQ(host.run.record().text(TextField::Extra7), " ") << "empty DAT texts come back as blanks";
}

}  // namespace
}  // namespace poi
