#pragma once
// Small helpers shared by the tests: temporary folders, whole-file reads and
// writes, and readable failure output for byte strings.

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
// Without GDI, windows.h leaves names such as TextOut to our own code.
#ifndef NOGDI
#define NOGDI
#endif
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>
#include <string>
#include <string_view>

#include "poi/text_encoding.h"

namespace poi::test {

namespace fs = std::filesystem;

// Paths are UTF-8 in the converter; fs::path::string() would give the ANSI
// code page on Windows.
inline std::string Utf8Of(const fs::path& path) {
  const std::u8string u8 = path.u8string();
  return std::string(u8.begin(), u8.end());
}
inline fs::path PathOf(std::string_view utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// A fresh folder, removed with everything in it at the end of the test.
class TempDir {
 public:
  TempDir() {
    std::mt19937_64 rng(std::random_device{}() ^
                        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    do {
      char name[32];
      std::snprintf(name, sizeof name, "poitest-%016llx", static_cast<unsigned long long>(rng()));
      path_ = fs::temp_directory_path() / name;
    } while (!fs::create_directory(path_));
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  std::string operator/(std::string_view name) const { return Utf8Of(path_ / PathOf(name)); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream f(PathOf(path), std::ios::binary);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(PathOf(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

#ifdef POI_TEST_DATA
// A file of tests/golden: its path, and its bytes.
inline std::string GoldenPath(std::string_view name) { return std::string(POI_TEST_DATA) + "/golden/" + std::string(name); }
inline std::string Golden(std::string_view name) { return ReadFile(GoldenPath(name)); }
#endif

// How many files (handles on Windows) the process holds open now.
inline std::size_t OpenDescriptorCount() {
#ifdef _WIN32
  DWORD n = 0;
  if (::GetProcessHandleCount(::GetCurrentProcess(), &n) && n > 0) return n;
  // wine counts none: there the valid handles among the low values, where
  // it hands them out from the lowest free one on, are counted instead.
  constexpr std::uintptr_t kHandleStep = 4;
  constexpr std::uintptr_t kProbedHandles = 2048;
  for (std::uintptr_t v = kHandleStep; v < kHandleStep * kProbedHandles; v += kHandleStep) {
    DWORD flags = 0;
    if (::GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags)) ++n;
  }
  return n;
#else
  std::size_t n = 0;
  for (auto it = fs::directory_iterator("/proc/self/fd"); it != fs::directory_iterator(); ++it) ++n;
  return n;
#endif
}

// The open files once they have settled at `expected`: a thread's handle
// may outlive its join for a while (under wine). A leaked one never
// settles, and the test ends by ctest's timeout.
inline std::size_t SettledDescriptorCount(std::size_t expected) {
  std::size_t n = OpenDescriptorCount();
  while (n != expected) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    n = OpenDescriptorCount();
  }
  return n;
}

// A test name made of the words of a description: "a folder, given" gives
// "a_folder_given".
inline std::string NameOf(std::string_view what) {
  std::string name;
  bool gap = false;
  for (char c : what) {
    const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!word) {
      gap = !name.empty();
      continue;
    }
    if (gap) name.push_back('_');
    gap = false;
    name.push_back(c);
  }
  return name;
}

// The German texts of the system, written in the tests as UTF-8.
inline std::string U8(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

// Compares two byte strings; on a mismatch, shows a hex dump of both around
// the first differing byte.
inline ::testing::AssertionResult SameBytes(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  auto dump = [&](std::string_view s) {
    std::ostringstream o;
    std::size_t from = at >= 16 ? (at - 16) & ~std::size_t{15} : 0;
    for (std::size_t i = from; i < s.size() && i < from + 48; ++i) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%s%02x", i == at ? ">" : " ", static_cast<unsigned char>(s[i]));
      o << buf;
    }
    return o.str();
  };
  return ::testing::AssertionFailure() << "first difference at byte " << at << " (expected " << expected.size()
                                       << " bytes, got " << actual.size() << ")\n  expected:" << dump(expected)
                                       << "\n  actual:  " << dump(actual);
}

}  // namespace poi::test
