/*
 * Checks conversion between Windows-1252 bytes and UTF-8 in both directions, the question mark for
 * characters the code page lacks, and case folding of paths, which folds Windows-1252 bytes and
 * non-ASCII UTF-8 letters as well as A to Z.
 */
#include <gtest/gtest.h>

#include <string>

#include "poi/cp1252.h"

namespace poi {
namespace {

TEST(Cp1252, ConvertsToUtf8AndBack) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"K\xF6ln", "Köln"},
      {"Stra\xDF" "e", "Straße"},
      {"\x80 \x9F", "€ Ÿ"},
      {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // undefined codes survive as C1 controls
      {"plain", "plain"},
  };
  // Each case must hold both ways, so the listed bytes survive a round trip exactly.
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(Cp1252, Utf8WithoutAWindows1252CodeBecomesAQuestionMark) {
  EXPECT_EQ(Utf8ToCp1252("Łódź"), "?\xF3" "d?");
  EXPECT_EQ(Utf8ToCp1252("\xFF" "ab"), "\xFF" "ab") << "malformed bytes are taken as they are";
}

TEST(FoldPathCase, FoldsLettersBeyondAToZ) {
  EXPECT_EQ(FoldPathCase("C:\\Data\\A.CSV"), FoldPathCase("c:\\data\\a.csv"));
  EXPECT_EQ(FoldPathCase("/tmp/ÄÖÜ.csv"), "/tmp/äöü.csv");
  EXPECT_EQ(FoldPathCase("ŠŒŽŸ"), "šœžÿ");
  EXPECT_EQ(FoldPathCase("\xC4.csv"), "\xE4.csv") << "a Windows-1252 byte folds as well";
  EXPECT_NE(FoldPathCase("a.csv"), FoldPathCase("b.csv"));
  EXPECT_EQ(FoldPathCase("×"), "×") << "the multiplication sign is no letter";
}

}  // namespace
}  // namespace poi
