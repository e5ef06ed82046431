// What only Windows has: arguments in UTF-16, a file system that ignores
// letter case, files locked by another program, names that the system
// refuses, and standard streams that the C runtime opens in text mode.
// poiconv runs as a process here, as a user starts it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli_in_process.h"
#include "poiconv_runner.h"
#include "test_util.h"

namespace poi {
namespace {

using test::ReadFile;
using test::Result;
using test::RunPoiconv;
using test::SameBytes;
using test::TempDir;
using test::WriteFile;

constexpr std::string_view kOneRecord = "A,a,1,2,P,C,S,H\r\n";
constexpr std::string_view kSameFile = "poiconv: Eingabefile darf nicht gleich Ausgabefile sein\n";

using test::Golden;

// "Köln_東京" in UTF-8: an umlaut from the ANSI code page and two
// characters from none.
const std::string kUnicodeStem = "K\xC3\xB6ln_\xE6\x9D\xB1\xE4\xBA\xAC";

class WindowsPoiconv : public ::testing::Test {
 protected:
  TempDir dir;
};

TEST_F(WindowsPoiconv, UnicodeFileNamesConvertAndAppearInMessages) {
  WriteFile(dir / (kUnicodeStem + ".csv"), Golden("pois.csv"));
  Result r = RunPoiconv(dir, {kUnicodeStem + ".csv", kUnicodeStem + ".dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameBytes(Golden("csv~dat.dat"), ReadFile(dir / (kUnicodeStem + ".dat"))));
  bool listed = false;
  for (const auto& entry : test::fs::directory_iterator(dir.path())) {
    listed = listed || test::Utf8Of(entry.path().filename()) == kUnicodeStem + ".dat";
  }
  EXPECT_TRUE(listed) << "the output has its name, not one from the ANSI code page";

  r = RunPoiconv(dir, {"M\xC3\xBCll_\xE6\x9D\xB1.csv", "out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: M\xC3\xBCll_\xE6\x9D\xB1.csv: Datei nicht gefunden\n");
}

// Spellings that differ only in letter case name one file. The ones with
// "./" get past the comparison of the texts and are caught by the file's
// identity.
TEST_F(WindowsPoiconv, ANameDifferingOnlyInCaseIsTheSameFile) {
  WriteFile(dir / "pois.csv", Golden("pois.csv"));
  WriteFile(dir / (kUnicodeStem + ".csv"), Golden("pois.csv"));
  const std::string upperStem = "K\xC3\x96LN_\xE6\x9D\xB1\xE4\xBA\xAC";
  const std::vector<std::vector<std::string>> cases = {
      {"pois.csv", "POIS.CSV"},
      {"pois.csv", "./Pois.csv"},
      {"pois.csv", ".\\POIS.CSV"},
      {kUnicodeStem + ".csv", upperStem + ".CSV"},
      {kUnicodeStem + ".csv", "./" + upperStem + ".csv"},
  };
  for (const auto& args : cases) {
    Result r = RunPoiconv(dir, args);
    EXPECT_EQ(r.status, 1) << args[1];
    EXPECT_EQ(r.err, kSameFile) << args[1];
  }
  EXPECT_EQ(ReadFile(dir / "pois.csv"), Golden("pois.csv"));
  EXPECT_EQ(ReadFile(dir / (kUnicodeStem + ".csv")), Golden("pois.csv"));
}

TEST_F(WindowsPoiconv, AFileLockedByAnotherProgramSaysSo) {
  WriteFile(dir / "in.csv", kOneRecord);
  WriteFile(dir / "locked.csv", kOneRecord);
  WriteFile(dir / "locked.dat", "");
  std::vector<HANDLE> locks;
  for (const char* name : {"locked.csv", "locked.dat"}) {
    // No sharing at all, as a program that holds a file for itself.
    locks.push_back(::CreateFileW(test::Wide(dir / name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_NE(locks.back(), INVALID_HANDLE_VALUE) << name;
  }
  Result r = RunPoiconv(dir, {"locked.csv", "out.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: locked.csv: Datei wird von einem anderen Programm verwendet\n");
  r = RunPoiconv(dir, {"in.csv", "locked.dat"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "poiconv: locked.dat: Datei wird von einem anderen Programm verwendet\n");

  for (HANDLE h : locks) ::CloseHandle(h);
  r = RunPoiconv(dir, {"locked.csv", "locked.dat"});
  EXPECT_EQ(r.status, 0) << "once the other program lets go: " << r.err;
  EXPECT_EQ(RunPoiconv(dir, {"in.csv", "free.dat"}).status, 0);
  EXPECT_FALSE(ReadFile(dir / "free.dat").empty());
  EXPECT_EQ(ReadFile(dir / "locked.dat"), ReadFile(dir / "free.dat"));
}

TEST_F(WindowsPoiconv, CharactersThatNoWindowsNameHoldsHaveTheirOwnText) {
  WriteFile(dir / "in.csv", kOneRecord);
  for (const char* name : {"out<1>.dat", "out|.dat", "out\".dat"}) {
    Result r = RunPoiconv(dir, {"in.csv", name});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.err, std::string("poiconv: ") + name + ": Ung\xC3\xBCltige Zeichen im Dateinamen\n");
  }
}

// A DAT record whose texts and coordinates hold a Ctrl-Z, an LF and a CR,
// written as the DAT writer writes it: a text mode anywhere would stop
// reading at the Ctrl-Z or add a CR before each LF.
std::string ControlBytesDat() {
  auto text = [](std::string_view t) {
    std::string out;
    for (char c : t) out += std::string{c, '\0'};
    return out + std::string(2, '\0');
  };
  auto coord = [](std::uint64_t bits) { return std::string(reinterpret_cast<const char*>(&bits), 8); };
  const std::string block8("\x01\0\0\0\0\0\0\0", 8);
  const std::string block16("\0\0\0\0\x02\0\0\0\x20\0\0\0\0\0\0\0", 16);
  std::string dat;
  for (const char* t : {"H", "A\x1A" "B", "C\nD", "7", "S\rT", "City\r\n", "x", "1\x1A", "y"}) dat += text(t);
  dat += block8;
  // About 1.00636 and 6.50982.
  for (std::uint64_t bits : {0x3FF01A0D0A1A0D0Aull, 0x401A0A0D1A0A0D1Aull}) dat += coord(bits);
  for (std::uint64_t bits : {0x3FF01A0D0A1A0D0Aull, 0x401A0A0D1A0A0D1Aull}) dat += coord(bits);
  dat += block16;
  for (const char* t : {"H", "Z", " ", " ", " ", " ", " ", " ", " "}) dat += text(t);
  dat += block8 + coord(0x3FF8000000000000ull) + coord(0x4004000000000000ull) + coord(0x3FF8000000000000ull) +
         coord(0x4004000000000000ull) + block16;
  return dat;
}

// What the Linux build writes for it.
constexpr std::string_view kControlBytesCsv =
    "A\x1A" "B,C\nD,1.00636,6.50982,1\x1A,City\r\n,S\rT,7\r\nZ, ,1.50000,2.50000, , , , \r\n";

TEST_F(WindowsPoiconv, ControlBytesPassUntranslatedThroughFilesAndStandardStreams) {
  const std::string dat = ControlBytesDat();
  ASSERT_EQ(dat.size(), 208u);
  WriteFile(dir / "in.dat", dat);
  Result r = RunPoiconv(dir, {"in.dat", "out.dat"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameBytes(dat, ReadFile(dir / "out.dat")));
  r = RunPoiconv(dir, {"in.dat", "out.csv"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameBytes(kControlBytesCsv, ReadFile(dir / "out.csv")));

  r = RunPoiconv(dir, {"--from", "dat", "--to", "dat", "-", "-"}, dat);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameBytes(dat, r.out));
  r = RunPoiconv(dir, {"--from", "dat", "--to", "csv", "-", "-"}, dat);
  EXPECT_TRUE(SameBytes(kControlBytesCsv, r.out));

  // --show, --help and messages go through the C++ streams: the bytes are
  // those that the command line gives inside the process.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--show", "in.dat"}, {"--help"}, {"--from", "dat", "missing", "x.csv"}}) {
    const test::CliResult inside = test::RunCliIn(dir, args);
    r = RunPoiconv(dir, args);
    EXPECT_EQ(r.status, inside.status) << args[0];
    EXPECT_TRUE(SameBytes(inside.out, r.out)) << args[0];
    EXPECT_TRUE(SameBytes(inside.err, r.err)) << args[0];
  }
}

// Standard input and output as pipes, as in `type a.csv | poiconv ... - - > b.dat`.
Result RunPoiconvPiped(const TempDir& dir, const std::vector<std::string>& args, const std::string& input) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE inRead, inWrite, outRead, outWrite;
  constexpr DWORD kPipeSize = 1 << 20;  // holds the whole input: no thread needed to feed it
  if (!::CreatePipe(&inRead, &inWrite, &inherit, kPipeSize) ||
      !::CreatePipe(&outRead, &outWrite, &inherit, kPipeSize)) {
    return Result{-1, "", "no pipe"};
  }
  ::SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  ::SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  const HANDLE err = ::CreateFileW(test::Wide(dir / ".stderr").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                   CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inRead;
  startup.hStdOutput = outWrite;
  startup.hStdError = err;
  test::fs::path program = test::PathOf(POICONV_PATH);
  std::wstring command = test::QuoteArgument(program.make_preferred().wstring());
  for (const auto& a : args) command += L" " + test::QuoteArgument(test::Wide(a));
  PROCESS_INFORMATION process{};
  const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        dir.path().wstring().c_str(), &startup, &process);
  for (HANDLE h : {inRead, outWrite, err}) ::CloseHandle(h);
  DWORD put = 0;
  if (started) ::WriteFile(inWrite, input.data(), static_cast<DWORD>(input.size()), &put, nullptr);
  ::CloseHandle(inWrite);
  std::string out;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(outRead, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
  ::CloseHandle(outRead);
  DWORD status = static_cast<DWORD>(-1);
  if (started) {
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
  }
  return Result{static_cast<int>(status), out, ReadFile(dir / ".stderr")};
}

TEST_F(WindowsPoiconv, PipesOnBothSidesAreNoSameFile) {
  Result r = RunPoiconvPiped(dir, {"--from", "csv", "--to", "dat", "-", "-"}, Golden("pois.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameBytes(Golden("csv~dat.dat"), r.out));
  r = RunPoiconvPiped(dir, {"--from", "dat", "--to", "dat", "-", "-"}, ControlBytesDat());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(SameBytes(ControlBytesDat(), r.out));
}

}  // namespace
}  // namespace poi
