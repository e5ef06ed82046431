/*
 * Checks that FoldPathCase lower-cases path text in several ways. It covers ASCII letters,
 * upper-case letters written in UTF-8, single Windows-1252 bytes, and both kinds mixed in one
 * string. Distinct names must stay distinct, and a sign that is no letter must stay as it is.
 */
#include <gtest/gtest.h>

#include <string>

#include "run/same_file.h"

namespace poi {
namespace {

TEST(FoldPathCase, FoldsLettersBeyondAToZ) {
  EXPECT_EQ(FoldPathCase("C:\\Data\\A.CSV"), FoldPathCase("c:\\data\\a.csv"));
  EXPECT_EQ(FoldPathCase("/tmp/ÄÖÜ.csv"), "/tmp/äöü.csv");
  EXPECT_EQ(FoldPathCase("ŠŒŽŸ"), "šœžÿ");
  EXPECT_EQ(FoldPathCase("\xC4.csv"), "\xE4.csv") << "a Windows-1252 byte folds as well";
  EXPECT_EQ(FoldPathCase("\x9F\x8A"), "\xFF\x9A") << "Windows-1252 Y-diaeresis and S-caron";
  EXPECT_EQ(FoldPathCase("Ä\xC4"), "ä\xE4") << "UTF-8 and a stray Windows-1252 byte side by side";
  EXPECT_NE(FoldPathCase("a.csv"), FoldPathCase("b.csv"));
  EXPECT_EQ(FoldPathCase("×"), "×") << "the multiplication sign is no letter";
}

}  // namespace
}  // namespace poi
