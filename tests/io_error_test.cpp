#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "formats/io_error.h"
#include "test_util.h"

namespace poi {
namespace {

TEST(IoError, SystemErrorsGiveTheirGermanTexts) {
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
    EXPECT_EQ(test::U8(e.what()), c.text) << "errno " << c.err;
    EXPECT_EQ(e.path(), c.path);
  }
}

TEST(IoError, NumberedTexts) {
  EXPECT_EQ(IoError::TextFor(100), "Versuch hinter dem Dateiende zu lesen");
  EXPECT_EQ(test::U8(IoError::TextFor(106).c_str()), "Ungültige numerische Eingabe");
  EXPECT_EQ(IoError::TextFor(42), "E/A-Fehler 42");
}

}  // namespace
}  // namespace poi
