// File faults as a poiconv user meets them: the exact line on stderr, exit
// status 1, the output as far as it got, and a second call on the same
// paths that works once the fault is gone.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "access_rights.h"
#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::Result;
using test::RunPoiconv;
using test::TempDir;
using test::WriteFile;

// One valid CSV record: the content of in.csv in every case, and the repaired input of several
// mend steps.
constexpr std::string_view kOneRecord = "A,a,1,2,P,C,S,H\r\n";

// One row of the fault table: make sets up the fault in dir, the call with args must end with
// status and err, then mend removes the fault and a second call must exit 0.
struct CliFault {
  const char* what;
  void (*make)(const TempDir& dir);
  std::vector<std::string> args;
  int status;
  std::string err;
  // The output file, and what it holds after the call; none when empty.
  std::string output;
  std::string written;
  void (*mend)(const TempDir& dir);
  // The second call, when it cannot use the same paths.
  std::vector<std::string> nextArgs;
  // Marks cases that rely on POSIX permission bits; they are skipped on Windows and run through
  // the prefix from WithoutOverridePrefix.
  bool needsPermissions = false;
};

void PrintTo(const CliFault& c, std::ostream* os) { *os << c.what; }

// For cases needing no setup or repair; the /dev/full rows stay faulty, so their second call uses
// nextArgs instead.
void NoChange(const TempDir&) {}

// In the cut cases the input ends inside record 2; the error names that record, and the output
// keeps the first record, written before the error.
const CliFault kFaults[] = {
    {"disk full, DAT", NoChange, {"--to", "dat", "in.csv", "/dev/full"}, 1,
     "poiconv: /dev/full: Zu wenig Speicherplatz\n", "", "", NoChange, {"in.csv", "out.dat"}},
    {"disk full, ASC", NoChange, {"--to", "asc", "in.csv", "/dev/full"}, 1,
     "poiconv: /dev/full: Zu wenig Speicherplatz\n", "", "", NoChange, {"in.csv", "out.asc"}},
    {"missing folder of the input", NoChange, {"gone/in.csv", "out.dat"}, 1,
     "poiconv: gone/in.csv: Ungültiger Dateiname\n", "", "",
     [](const TempDir& dir) {
       // The missing folder and its input now exist, so the same args succeed.
       fs::create_directory(dir / "gone");
       WriteFile(dir / "gone/in.csv", kOneRecord);
     },
     {}},
    {"a folder given as input", [](const TempDir& dir) { fs::create_directory(dir / "folder"); },
     {"--from", "csv", "folder", "out.dat"}, 1, "poiconv: folder ist ein Ordner\n", "", "",
     [](const TempDir& dir) {
       fs::remove(dir / "folder");
       // The folder gives way to a file of the same name; --from csv is needed since that name has
       // no extension.
       WriteFile(dir / "folder", kOneRecord);
     },
     {}},
    {"unreadable input",
     [](const TempDir& dir) {
       WriteFile(dir / "locked.csv", kOneRecord);
       fs::permissions(dir / "locked.csv", fs::perms::none);
     },
     {"locked.csv", "out.dat"}, 1, "poiconv: locked.csv: Dateizugriff verweigert\n", "", "",
     [](const TempDir& dir) { fs::permissions(dir / "locked.csv", fs::perms::owner_read); }, {}, true},
    {"output in a read-only folder",
     [](const TempDir& dir) {
       fs::create_directory(dir / "ro");
       // Read and execute without write: nothing can be created inside ro.
       fs::permissions(dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
     },
     {"in.csv", "ro/out.dat"}, 1, "poiconv: ro/out.dat: Dateizugriff verweigert\n", "", "",
     [](const TempDir& dir) { fs::permissions(dir / "ro", fs::perms::owner_all); }, {}, true},
    {"CSV cut in X", [](const TempDir& dir) { WriteFile(dir / "cut.csv", "A,a,1,2,P,C,S,H\r\nB,b,3."); },
     {"cut.csv", "out.csv"}, 1, "poiconv: Datensatz 2, Zeile 2: '' ist kein gültiger Gleitkommawert\n", "out.csv",
     "A,a,1.00000,2.00000,P,C,S,H\r\n",
     [](const TempDir& dir) { WriteFile(dir / "cut.csv", "A,a,1,2,P,C,S,H\r\nB,b,3.5,4,P,C,S,H"); },
     {}},
    {"ASC cut in Y", [](const TempDir& dir) { WriteFile(dir / "cut.asc", "1  , 2  , \"A;a\"\r\n3.123456  , 4.5"); },
     {"cut.asc", "out.asc"}, 1, "poiconv: Datensatz 2, Zeile 2: '' ist kein gültiger Gleitkommawert\n", "out.asc",
     "1.00000  , 2.00000  , \"A;a\"\r\n",
     [](const TempDir& dir) { WriteFile(dir / "cut.asc", "1  , 2  , \"A;a\"\r\n3.123456  , 4.5  , \"B\""); },
     {}},
    {"DAT cut in a text: the text ends with the file",
     [](const TempDir& dir) { WriteFile(dir / "cut.dat", std::string("D\0y\0n\0\0\0T\0o", 11)); },
     {"cut.dat", "out.csv"}, 0, "", "out.csv", "To,,0.00000,0.00000,,,,\r\n", NoChange, {}},
};

class PoiconvFaults : public ::testing::TestWithParam<CliFault> {};

TEST_P(PoiconvFaults, EndWithTheirTextAndTheNextCallWorks) {
  const CliFault& c = GetParam();
  // Skipped on systems without the /dev/full device.
  if (c.args.back() == "/dev/full" && !fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  // in.csv is written before make, so rows that read it, such as disk full and the read-only
  // folder, have an input.
  WriteFile(dir / "in.csv", kOneRecord);
  std::string prefix;
  if (c.needsPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "no POSIX permissions on Windows; a locked file is refused in windows_test.cpp";
#endif
    // The prefix runs poiconv without the root user's override of permission bits; if the prefix
    // cannot even run "true", the case is skipped.
    prefix = test::WithoutOverridePrefix();
    if (!prefix.empty() && std::system((prefix + "true").c_str()) != 0) {
      GTEST_SKIP() << "cannot run poiconv without the root's override";
    }
  }
  c.make(dir);
  Result r = RunPoiconv(dir, c.args, "", ".stdin", prefix);
  EXPECT_EQ(r.status, c.status) << c.what;
  EXPECT_EQ(r.err, c.err) << c.what;
  // Rows with an empty output name check no file.
  if (!c.output.empty()) {
    EXPECT_EQ(ReadFile(dir / c.output), c.written) << c.what;
  }

  c.mend(dir);
  // The second call uses the same prefix, and nextArgs when the row sets it.
  r = RunPoiconv(dir, c.nextArgs.empty() ? c.args : c.nextArgs, "", ".stdin", prefix);
  EXPECT_EQ(r.status, 0) << c.what << ": the call after the fault is gone: " << r.err;
}

INSTANTIATE_TEST_SUITE_P(Table, PoiconvFaults, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return test::NameOf(info.param.what); });

}  // namespace
}  // namespace poi
