/*
 * Checks that MakeIoError turns a system error number and a path into an IoError whose what() is a
 * fixed German text and whose path() is the path given, and that IoError::TextFor maps message
 * numbers to texts. On Windows the cases use DWORD error codes; elsewhere they use errno values,
 * and ENOENT gives two texts depending on whether the folder of the path exists, so those cases
 * point into a real temporary folder. A number without a text of its own falls back to
 * "E/A-Fehler" followed by that number.
 */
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

#include <cerrno>
#include <string>

#include "io/io_error.h"
#include "test_util.h"

namespace poi {
namespace {

#ifdef _WIN32

// Windows's numbers are the messages' own, so most pass through.
TEST(IoError, SystemErrorsGiveTheirGermanTexts) {
  // One Windows error code, with the exact text its IoError must report.
  struct Case {
    DWORD err;
    const char* text;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "Datei nicht gefunden"},
      {ERROR_PATH_NOT_FOUND, "Ungültiger Dateiname"},
      {ERROR_TOO_MANY_OPEN_FILES, "Zu viele geöffnete Dateien"},
      {ERROR_ACCESS_DENIED, "Dateizugriff verweigert"},
      {ERROR_SHARING_VIOLATION, "Datei wird von einem anderen Programm verwendet"},
      {ERROR_LOCK_VIOLATION, "Datei wird von einem anderen Programm verwendet"},
      {ERROR_INVALID_NAME, "Ungültige Zeichen im Dateinamen"},
      {ERROR_DISK_FULL, "Zu wenig Speicherplatz"},
      {ERROR_HANDLE_DISK_FULL, "Zu wenig Speicherplatz"},
      {ERROR_INVALID_PARAMETER, "E/A-Fehler 87"},
      {ERROR_WRITE_PROTECT, "E/A-Fehler 19"},
  };
  // ERROR_INVALID_PARAMETER and ERROR_WRITE_PROTECT have no text of their own, so they check the
  // numbered fallback.
  for (const Case& c : cases) {
    // MakeIoError takes an int, so the DWORD code is cast to it.
    IoError e = MakeIoError(static_cast<int>(c.err), "x.csv");
    EXPECT_EQ(std::string(e.what()), c.text) << "error " << c.err;
    EXPECT_EQ(e.path(), "x.csv");
  }
}

#else

// Each errno case carries its own path, because for ENOENT the text depends on what exists on
// disk.
TEST(IoError, SystemErrorsGiveTheirGermanTexts) {
  // The folder must outlive the cases, since their paths are built from it: "missing.csv" lies in
  // a folder that exists, while "no-folder/missing.csv" does not.
  test::TempDir dir;
  struct Case {
    int err;
    std::string path;
    const char* text;
  } cases[] = {
      {ENOENT, dir / "missing.csv", "Datei nicht gefunden"},
      {ENOENT, dir / "no-folder/missing.csv", "Ungültiger Dateiname"},
      {ENOTDIR, dir / "x", "Ungültiger Dateiname"},
      {EMFILE, "", "Zu viele geöffnete Dateien"},
      {ENFILE, "", "Zu viele geöffnete Dateien"},
      {EACCES, "", "Dateizugriff verweigert"},
      {EPERM, "", "Dateizugriff verweigert"},
      {EROFS, "", "Dateizugriff verweigert"},
      {EISDIR, "", "Dateizugriff verweigert"},
      {ENOSPC, "", "Zu wenig Speicherplatz"},
      {EDQUOT, "", "Zu wenig Speicherplatz"},
      {EIO, "", "E/A-Fehler 5"},
      {ENETDOWN, "", "E/A-Fehler 100"},
  };
  for (const Case& c : cases) {
    IoError e = MakeIoError(c.err, c.path);
    // The errno is streamed into the failure message so that a failing row can be told apart from
    // the others.
    EXPECT_EQ(std::string(e.what()), c.text) << "errno " << c.err;
    EXPECT_EQ(e.path(), c.path);
  }
}

#endif

// TextFor is checked apart from any system error; 42 has no text and gets the numbered fallback.
TEST(IoError, NumberedTexts) {
  EXPECT_EQ(IoError::TextFor(100), "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(IoError::TextFor(106), "Ungültige numerische Eingabe");
  EXPECT_EQ(IoError::TextFor(42), "E/A-Fehler 42");
}

}  // namespace
}  // namespace poi
