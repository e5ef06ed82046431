/*
 * Tests the text conversions between Windows-1252, UTF-8 and UTF-16, from both sides of each. The
 * tests cover all 256 code-page bytes in both directions, and malformed UTF-8 under every
 * unmappable policy, with the byte, line and column it reports. They cover characters the code
 * page lacks under Error, Replace and Translit, together with the replaced count. They also check
 * the ASCII fast path at its block edges, validity of whole texts and of prefixes, code-point
 * counting, single-character encoding, UTF-16 round trips, and the UTF-8 bytes of the core's
 * German messages. Most cases are table rows run through TestWithParam, and PrintTo and NameOf
 * give each row a readable name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "formats/run_notes.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"
#include "test_util.h"

namespace poi {
namespace {

constexpr TextOrigin kName{"Name", 4, 7};

// The converted text, or the error's text prefixed by "error: ".
std::string Convert(std::string_view utf8, Unmappable policy, std::uint64_t* replaced = nullptr) {
  // A new converter for each call keeps the replaced count to this one text. Returning the error
  // as a string lets the tables compare results and errors alike.
  Utf8ToCp1252 convert(policy);
  std::string out;
  try {
    convert.Append(out, utf8, kName);
  } catch (const EncodingError& e) {
    return "error: " + std::string(e.what());
  }
  // The count is written only when the conversion succeeded.
  if (replaced != nullptr) *replaced = convert.replaced();
  return out;
}

// ---- Windows-1252 to UTF-8 and back ----------------------------------------

TEST(Cp1252ToUtf8, ConvertsToUtf8AndBack) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"K\xF6ln", "Köln"},
      {"Stra\xDF" "e", "Straße"},
      {"\x80 \x9F", "€ Ÿ"},
      {"\x81\x8D", "\xC2\x81\xC2\x8D"},  // undefined codes survive as C1 controls
      {"plain", "plain"},
      {"", ""},
  };
  // Each case is checked in both directions, and the way back runs under Error, so any replacement
  // would fail it.
  for (const Case& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Convert(c.utf8, Unmappable::Error), c.cp1252);
  }
}

TEST(Cp1252ToUtf8, EveryByteHasItsCharacterAndComesBack) {
  // 0x80..0x9F as the code page defines them; the five undefined bytes as
  // the C1 controls of the same number.
  const char* const high[32] = {
      "€", "\xC2\x81", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š", "‹", "Œ", "\xC2\x8D", "Ž", "\xC2\x8F",
      "\xC2\x90", "‘", "’", "“", "”", "•", "–", "—", "˜", "™", "š", "›", "œ", "\xC2\x9D", "ž", "Ÿ"};
  // Bytes below 0x80 map to themselves, 0x80 to 0x9F come from the table, and the rest take two
  // bytes.
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const std::string byte(1, static_cast<char>(b));
    std::string expected;
    if (b < 0x80) {
      expected = byte;
    } else if (b < 0xA0) {
      expected = high[b - 0x80];
    } else {  // Latin-1: two bytes C2/C3
      // For 0xE4: 0xC0|(0xE4>>6) is 0xC3 and 0x80|(0xE4&0x3F) is 0xA4, which gives C3 A4.
      expected = {static_cast<char>(0xC0 | (b >> 6)), static_cast<char>(0x80 | (b & 0x3F))};
    }
    EXPECT_EQ(Cp1252ToUtf8(byte), expected);
    // Mapping a byte to its code point and back must give the same byte for all 256 bytes, the
    // undefined ones included.
    EXPECT_EQ(Cp1252Byte(Cp1252CodePoint(static_cast<unsigned char>(b))), b);
    // Starting at 99 proves that Convert actually wrote the count.
    std::uint64_t replaced = 99;
    EXPECT_EQ(Convert(expected, Unmappable::Error, &replaced), byte);
    EXPECT_EQ(replaced, 0u);
  }
}

TEST(Cp1252ToUtf8, AppendsToWhatIsThere) {
  // The byte 0xE4 already in out stays as it is; only the appended text is converted.
  std::string out = "A\xE4:";
  AppendUtf8(out, "\xE4\x80");
  EXPECT_EQ(out, "A\xE4:ä€");
}

TEST(Cp1252RoundTrip, RandomTextsComeBackUnchanged) {
  std::mt19937 random(20261216);
  // One converter serves all 2000 texts, so its final count covers every text.
  Utf8ToCp1252 convert;
  for (int i = 0; i < 2000; ++i) {
    // Lengths run from 0 to 99, so empty texts are tried too.
    std::string text(random() % 100, '\0');
    // Half of the texts mostly ASCII, so that runs of every length meet the
    // block scan.
    const bool mostlyAscii = i % 2 == 0;
    for (char& c : text) {
      const unsigned r = random();
      // In the mostly-ASCII half, seven bytes in eight stay below 0x80, and the other half takes
      // any byte.
      c = static_cast<char>(mostlyAscii && r % 8 != 0 ? (r >> 8) % 0x80 : (r >> 8) % 0x100);
    }
    const std::string utf8 = Cp1252ToUtf8(text);
    ASSERT_TRUE(IsValidUtf8(utf8)) << i;
    // back starts with "x", so Append must add to the string and not overwrite it.
    std::string back = "x";
    convert.Append(back, utf8, kName);
    ASSERT_TRUE(test::SameBytes("x" + text, back)) << i;
  }
  EXPECT_EQ(convert.replaced(), 0u);
}

// ---- Malformed UTF-8 ---------------------------------------------------------

struct MalformedCase {
  const char* edge;
  std::string utf8;
  unsigned char byte;   // the byte named in the message
  std::uint64_t column; // the text starts at column 7
  std::string before;   // what was appended before the bad character
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.edge; }

// column is 7 plus the characters, not bytes, before the fault: "Käse €" is six characters, which
// gives 13. Overlongs, surrogates, values past 10FFFF and cut sequences name their lead byte.
// before is what was converted ahead of the fault, since the converter stops there.
const MalformedCase kMalformed[] = {
    {"overlong 2-byte slash", "a\xC0\xAF", 0xC0, 8, "a"},
    {"overlong 2-byte with C1", "\xC1\xBF", 0xC1, 7, ""},
    {"overlong 3-byte", "\xE0\x80\xAF", 0xE0, 7, ""},
    {"overlong 3-byte of U+07FF", "\xE0\x9F\xBF", 0xE0, 7, ""},
    {"overlong 4-byte", "\xF0\x80\x80\xAF", 0xF0, 7, ""},
    {"overlong 4-byte of U+FFFF", "\xF0\x8F\xBF\xBF", 0xF0, 7, ""},
    {"surrogate D800", "x\xED\xA0\x80", 0xED, 8, "x"},
    {"surrogate DFFF", "\xED\xBF\xBF", 0xED, 7, ""},
    {"beyond 10FFFF", "\xF4\x90\x80\x80", 0xF4, 7, ""},
    {"F5 lead of beyond 10FFFF", "\xF5\x80\x80\x80", 0xF5, 7, ""},
    {"byte F8", "\xF8", 0xF8, 7, ""},
    {"byte FC", "ok\xFC", 0xFC, 9, "ok"},
    {"byte FE", "\xFE", 0xFE, 7, ""},
    {"byte FF", "\xFF", 0xFF, 7, ""},
    {"truncated 2-byte at the end", "ab\xC3", 0xC3, 9, "ab"},
    {"truncated 3-byte at the end", "\xE2\x82", 0xE2, 7, ""},
    {"truncated 4-byte at the end", "\xF0\x9F\x98", 0xF0, 7, ""},
    {"lead byte before ASCII", "\xC3" "A", 0xC3, 7, ""},
    {"3-byte sequence cut by ASCII", "\xE2\x82" "A", 0xE2, 7, ""},
    {"lone continuation byte", "\x80", 0x80, 7, ""},
    {"continuation byte after a whole character", "ä\xA4", 0xA4, 8, "\xE4"},
    {"multi-byte characters before the bad byte", "Käse €\xFF", 0xFF, 13, "K\xE4se \x80"},
    {"bad byte after a 3-byte character", "€\xBF", 0xBF, 8, "\x80"},
};

class Malformed : public ::testing::TestWithParam<MalformedCase> {};

// A malformed text is an error under every policy; Replace and Translit apply only to well-formed
// characters.
TEST_P(Malformed, IsAnErrorUnderEveryPolicy) {
  const MalformedCase& c = GetParam();
  char hex[8];
  // The byte is named in upper-case hex with two digits, as in 0xC0.
  std::snprintf(hex, sizeof hex, "0x%02X", c.byte);
  for (Unmappable policy : {Unmappable::Error, Unmappable::Replace, Unmappable::Translit}) {
    SCOPED_TRACE(static_cast<int>(policy));
    Utf8ToCp1252 convert(policy);
    std::string out;
    try {
      convert.Append(out, c.utf8, kName);
      ADD_FAILURE() << "no error";
    } catch (const EncodingError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Ungültiges UTF-8 im Feld Name (Byte ") + hex + ")");
      EXPECT_TRUE(e.malformed());
      EXPECT_EQ(e.byte(), c.byte);
      EXPECT_EQ(e.field(), "Name");
      EXPECT_EQ(e.line(), 4u);
      EXPECT_EQ(e.column(), c.column);
    }
    // The text converted before the fault stays in out, whatever the policy.
    EXPECT_EQ(out, c.before);
    EXPECT_FALSE(IsValidUtf8(c.utf8));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Malformed, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// ---- Characters that Windows-1252 lacks --------------------------------------

struct UnmappableCase {
  const char* edge;
  std::string utf8;
  std::string error;     // under Error: the message, or "" when it converts
  std::string replaced;  // under Replace
  std::string translit;  // under Translit
  std::uint64_t count;   // characters not written as themselves (Replace and Translit alike)
};

void PrintTo(const UnmappableCase& c, std::ostream* os) { *os << c.edge; }

// The result Convert gives under Error for a character the code page lacks, including the "error:
// " prefix.
std::string NoForm(const char* code) {
  return std::string("error: Zeichen ") + code + " im Feld Name hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)";
}

// count counts characters, not output bytes. "Łódź" has two, and "Москва" six, although "Moskwa"
// is longer. A letter followed by U+0308 merges into one code-page letter under every policy, so
// Error converts it too. A mark left over after a merge is replaced or dropped. CJK gives "?" even
// under Translit.
const UnmappableCase kUnmappable[] = {
    {"emoji", "😀", NoForm("U+1F600"), "?", "?", 1},
    {"Polish L with stroke", "Łódź", NoForm("U+0141"), "?\xF3" "d?", "L\xF3" "dz", 2},
    {"dotless i", "ı", NoForm("U+0131"), "?", "i", 1},
    {"low double quote is in the code page", "„Löwe“", "\x84L\xF6we\x93", "\x84L\xF6we\x93", "\x84L\xF6we\x93", 0},
    {"ellipsis and euro are in the code page", "…€", "\x85\x80", "\x85\x80", "\x85\x80", 0},
    {"Cyrillic, German transliteration", "Москва", NoForm("U+041C"), "??????", "Moskwa", 6},
    {"Cyrillic longer than its UTF-8", "Щука", NoForm("U+0429"), "????", "Schtschuka", 4},
    {"Greek without accents", "Αθήνα", NoForm("U+0391"), "?????", "Athina", 5},
    {"Hungarian double acute as umlaut", "Őrség, Győr", NoForm("U+0150"), "?rs\xE9g, Gy?r", "\xD6rs\xE9g, Gy\xF6r", 2},
    {"Romanian comma below", "Ștefan, Țara", NoForm("U+0218"), "?tefan, ?ara", "Stefan, Tara", 2},
    {"Vietnamese keeps the accent the code page has", "ế", NoForm("U+1EBF"), "?", "\xEA", 1},
    {"u with diaeresis and acute keeps the diaeresis", "ǘ", NoForm("U+01D8"), "?", "\xFC", 1},
    {"capital sharp s", "GROẞ", NoForm("U+1E9E"), "GRO?", "GROSS", 1},
    {"dashes and minus", "a‐b‑c‒d―e−f", NoForm("U+2010"), "a?b?c?d?e?f", "a-b-c-d-e-f", 5},
    {"primes", "5′ 3″", NoForm("U+2032"), "5? 3?", "5' 3\"", 2},
    {"spaces", "a\u2003b\u202Fc\u3000d", NoForm("U+2003"), "a?b?c?d", "a b c d", 3},
    {"ligature", "ﬁsch", NoForm("U+FB01"), "?sch", "fisch", 1},
    {"zero-width space shows nothing", "a\u200Bb", NoForm("U+200B"), "a?b", "ab", 1},
    {"CJK", "東京", NoForm("U+6771"), "??", "??", 2},
    {"C1 control that 0x80 does not stand for", "\xC2\x80", NoForm("U+0080"), "?", "?", 1},
    {"replacement character", "\xEF\xBF\xBD", NoForm("U+FFFD"), "?", "?", 1},
    {"highest code point", "\xF4\x8F\xBF\xBF", NoForm("U+10FFFF"), "?", "?", 1},
    {"decomposed umlaut merges under every policy", "Mu\xCC\x88nchen", "M\xFCnchen", "M\xFCnchen", "M\xFCnchen", 1},
    {"second mark on a merged letter", "a\xCC\x88\xCC\x84", NoForm("U+0304"), "\xE4?", "\xE4", 2},
    {"mark after a transliterated letter is dropped", "\xCE\xB1\xCC\x81", NoForm("U+03B1"), "??", "a", 2},
    {"mark at the start", "\xCC\x88" "a", NoForm("U+0308"), "?a", "a", 1},
};

class Unmappables : public ::testing::TestWithParam<UnmappableCase> {};

TEST_P(Unmappables, FollowThePolicy) {
  const UnmappableCase& c = GetParam();
  std::uint64_t replaced = 0;
  // When Error converts, its output must equal Replace's, because nothing was replaced.
  EXPECT_EQ(Convert(c.utf8, Unmappable::Error), c.error.empty() ? c.replaced : c.error);
  EXPECT_EQ(Convert(c.utf8, Unmappable::Replace, &replaced), c.replaced);
  // Replace and Translit report the same count.
  EXPECT_EQ(replaced, c.count);
  replaced = 0;
  EXPECT_EQ(Convert(c.utf8, Unmappable::Translit, &replaced), c.translit);
  EXPECT_EQ(replaced, c.count);
}

INSTANTIATE_TEST_SUITE_P(Table, Unmappables, ::testing::ValuesIn(kUnmappable),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// A converter built without a policy throws on the missing character, as Error does.
TEST(Unmappable, ErrorNamesTheCharacterAndItsColumn) {
  Utf8ToCp1252 convert;
  std::string out;
  try {
    // "Grüße aus " is ten characters, which puts Ł at column 30 + 10.
    convert.Append(out, "Grüße aus Łódź", {"Straße", 12, 30});
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    EXPECT_EQ(std::string(e.what()), "Zeichen U+0141 im Feld Straße hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)");
    EXPECT_FALSE(e.malformed());
    EXPECT_EQ(e.codePoint(), U'Ł');
    EXPECT_EQ(e.line(), 12u);
    EXPECT_EQ(e.column(), 40u) << "ten characters, umlauts counted once, before it";
  }
  // The part before Ł has already been written in the code page.
  EXPECT_EQ(out, "Gr\xFC\xDF" "e aus ");
}

TEST(Unmappable, WithoutFieldOrPositionTheMessageSaysLess) {
  Utf8ToCp1252 convert;
  std::string out;
  try {
    // An empty origin drops the field from the message and leaves line and column at 0.
    convert.Append(out, "ok 😀", {});
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    EXPECT_EQ(std::string(e.what()), "Zeichen U+1F600 hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)");
    EXPECT_EQ(e.field(), "");
    EXPECT_EQ(e.line(), 0u);
    EXPECT_EQ(e.column(), 0u) << "an unknown start leaves the column unknown";
  }
  try {
    convert.Append(out, "\xFF", {});
    FAIL() << "no error";
  } catch (const EncodingError& e) {
    EXPECT_EQ(std::string(e.what()), "Ungültiges UTF-8 (Byte 0xFF)");
  }
}

// Found by fuzzing: the first fault of a text is the one reported, whatever
// follows it.
TEST(Unmappable, TheFirstFaultIsReported) {
  // 'F', then one three-byte character, then a stray 0x90. Under Error the missing character comes
  // first and is reported. Replace and Translit write it as "?", so the stray byte is the first
  // fault they meet.
  const std::string text = "F\xE4\x8D\x8D\x90\x80";  // U+434D, then a stray continuation byte
  EXPECT_EQ(Convert(text, Unmappable::Error), NoForm("U+434D"));
  EXPECT_EQ(Convert(text, Unmappable::Replace), "error: Ungültiges UTF-8 im Feld Name (Byte 0x90)");
  EXPECT_EQ(Convert(text, Unmappable::Translit), "error: Ungültiges UTF-8 im Feld Name (Byte 0x90)");
}

// The count adds up over Appends on one converter: 2 for Łódź, 0 for Köln and 6 for Москва, which
// makes 8.
TEST(Unmappable, ReplacedCountAddsUpOverTexts) {
  Utf8ToCp1252 convert(Unmappable::Translit);
  std::string out;
  convert.Append(out, "Łódź", kName);
  convert.Append(out, "Köln", kName);
  convert.Append(out, "Москва", kName);
  EXPECT_EQ(out, "L\xF3" "dzK\xF6lnMoskwa");
  EXPECT_EQ(convert.replaced(), 8u);
}

// ---- The ASCII fast path at its block edges ----------------------------------

// A bad or a non-ASCII character after 0 to 40 ASCII bytes, followed by 0
// to 20 more: every position within and across the 16- and 8-byte blocks,
// and at the overlapping last block.
TEST(AsciiFastPath, FindsTheCharacterAtEveryPosition) {
  // Every head length from 0 to 40 and tail length from 0 to 20 places the odd byte at each offset
  // in and across the blocks.
  for (int before = 0; before <= 40; ++before) {
    for (int after = 0; after <= 20; ++after) {
      SCOPED_TRACE(::testing::Message() << before << " + " << after);
      const std::string head(before, 'a' + before % 26);
      const std::string tail(after, 'A' + after % 26);

      // The converter that has just thrown is used again below, so an error must leave it able to
      // convert.
      Utf8ToCp1252 convert(Unmappable::Replace);
      std::string out;
      try {
        convert.Append(out, head + "\xFF" + tail, {"Name", 1, 1});
        ADD_FAILURE() << "no error";
      } catch (const EncodingError& e) {
        EXPECT_EQ(e.byte(), 0xFF);
        // With the origin at column 1, the bad byte after before ASCII bytes is at column
        // before+1.
        EXPECT_EQ(e.column(), static_cast<std::uint64_t>(before) + 1);
      }
      EXPECT_EQ(out, head);

      out.clear();
      convert.Append(out, head + "ä😀" + tail, {"Name", 1, 1});
      // Under Replace, ä becomes 0xE4 and the emoji becomes "?".
      EXPECT_EQ(out, head + "\xE4?" + tail);

      EXPECT_EQ(Cp1252ToUtf8(head + "\xE4" + tail), head + "ä" + tail);
      EXPECT_EQ(Cp1252ToUtf8(head + tail), head + tail);
      // The head, ä, the emoji and the tail give before + 2 + after characters.
      EXPECT_EQ(CountCodePoints(head + "ä😀" + tail), static_cast<std::size_t>(before + 2 + after));
    }
  }
}

// ---- Checking and counting -------------------------------------------------

struct ValidityCase {
  const char* edge;
  std::string bytes;
  bool valid;
  bool validPrefix;  // as the start of a longer file
  bool multiByte;
};

void PrintTo(const ValidityCase& c, std::ostream* os) { *os << c.edge; }

// A prefix may be cut only partway through a character whose bytes so far are valid. E0 80, ED A0
// and F4 90 are already wrong at their second byte, so they fail as prefixes too.
const ValidityCase kValidity[] = {
    {"empty", "", true, true, false},
    {"ASCII", "abc", true, true, false},
    {"umlaut", "Köln", true, true, true},
    {"2-byte cut at the end", "ab\xC3", false, true, true},
    {"4-byte cut after three bytes", "\xF0\x9F\x98", false, true, true},
    {"3-byte cut after one byte", "x\xE2", false, true, true},
    {"cut overlong 3-byte", "\xE0\x80", false, false, true},
    {"cut surrogate", "\xED\xA0", false, false, true},
    {"cut beyond 10FFFF", "\xF4\x90", false, false, true},
    {"cut sequence with a bad third byte", "\xF0\x9F" "A", false, false, true},
    {"lead byte before ASCII at the end", "\xC3" "a", false, false, true},
    {"stray continuation at the end", "\xC3\xA4\x80", false, false, true},
    {"byte FF at the end", "ab\xFF", false, false, true},
    {"malformed early, cut at the end", "\xFF" "ab\xC3", false, false, true},
    {"Windows-1252 umlaut", "K\xF6ln", false, false, true},
};

class Validity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(Validity, IsTold) {
  const ValidityCase& c = GetParam();
  // multi starts at the opposite of the expected value, so a call that never set it fails. It is
  // checked only where the text is valid.
  bool multi = !c.multiByte;
  EXPECT_EQ(IsValidUtf8(c.bytes, &multi), c.valid);
  if (c.valid) {
    EXPECT_EQ(multi, c.multiByte);
  }
  EXPECT_EQ(IsValidUtf8Prefix(c.bytes), c.validPrefix);
  // The same behind 64 KiB of ASCII, as in a sniffed block.
  const std::string block = std::string(65536 - c.bytes.size(), 'x') + c.bytes;
  EXPECT_EQ(IsValidUtf8Prefix(block, &multi), c.validPrefix);
  if (c.validPrefix) {
    EXPECT_EQ(multi, c.multiByte);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Validity, ::testing::ValuesIn(kValidity),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

TEST(CountCodePoints, CountsCharactersNotBytes) {
  // Code points are counted, not bytes: "Köln" counts 4 and "€😀" counts 2.
  EXPECT_EQ(CountCodePoints(""), 0u);
  EXPECT_EQ(CountCodePoints("abc"), 3u);
  EXPECT_EQ(CountCodePoints("Köln"), 4u);
  EXPECT_EQ(CountCodePoints("€😀"), 2u);
  std::string long_text;
  // Twenty copies of four characters give 80.
  for (int i = 0; i < 20; ++i) long_text += "äbc€";
  EXPECT_EQ(CountCodePoints(long_text), 80u);
  // The 0xFF counts as one character and the stray 0x80 adds none.
  EXPECT_EQ(CountCodePoints("\xFF\x80"), 1u) << "a stray continuation byte counts nothing";
}

TEST(SingleCharacters, EncodeAndDecodeAtEveryLengthBoundary) {
  // These are the first and last code points of each UTF-8 length: one byte up to 7F, two up to
  // 7FF, three up to FFFF and four up to 10FFFF.
  for (char32_t cp : {U'\0', U'\x7F', U'\x80', U'\x7FF', U'\x800', U'\xFFFF', U'\x10000', U'\x10FFFF'}) {
    SCOPED_TRACE(static_cast<unsigned>(cp));
    std::string utf8 = "x";
    AppendCodePoint(utf8, cp);
    char32_t back = 0xFFFFFFFF;
    // The character is decoded at offset 1, after the "x", and the result is the number of bytes
    // used, which is the whole encoding.
    EXPECT_EQ(DecodeUtf8Char(utf8, 1, back), utf8.size() - 1);
    EXPECT_EQ(back, cp);
  }
  char32_t cp;
  // A cut-off sequence decodes to 0 bytes.
  EXPECT_EQ(DecodeUtf8Char("\xC3", 0, cp), 0u) << "cut off";
  EXPECT_EQ(Cp1252Byte(U'€'), 0x80);
  EXPECT_EQ(Cp1252Byte(U'\x8D'), 0x8D);
  // U+0080 has no byte, because 0x80 stands for €; a byte that is undefined, such as 0x8D, maps to
  // itself.
  EXPECT_EQ(Cp1252Byte(U'\x80'), -1);
  EXPECT_EQ(Cp1252Byte(U'Ł'), -1);
  EXPECT_EQ(Cp1252CodePoint(0x9F), U'Ÿ');
}

// ---- UTF-8 and UTF-16 ------------------------------------------------------

struct Utf16Case {
  const char* edge;
  std::u16string utf16;
  std::string utf8;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.edge; }

// Lone surrogates are written as three-byte sequences and read back as they were. A trail unit
// followed by a lead unit is two lone units and not a pair.
const Utf16Case kUtf16[] = {
    {"empty", u"", ""},
    {"ASCII path", u"C:\\Daten\\pois.csv", "C:\\Daten\\pois.csv"},
    {"umlauts", u"Köln/Straße", "Köln/Straße"},
    {"3-byte euro", u"€", "\xE2\x82\xAC"},
    {"highest BMP unit", u"\xFFFF", "\xEF\xBF\xBF"},
    {"astral emoji", u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
    {"lowest astral", u"\U00010000", "\xF0\x90\x80\x80"},
    {"highest astral", u"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
    {"lone lead surrogate", u"a\xD800", "a\xED\xA0\x80"},
    {"lone trail surrogate", u"\xDC00z", "\xED\xB0\x80z"},
    {"trail before lead is no pair", u"\xDFFF\xDBFF", "\xED\xBF\xBF\xED\xAF\xBF"},
};

class Utf16 : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16, RoundTrips) {
  const Utf16Case& c = GetParam();
  EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8);
  EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf16, ::testing::ValuesIn(kUtf16),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// Utf16ToUtf8 writes a pair as one four-byte sequence, never as two surrogates. In the first case
// "a" is column 1 and the lone lead at column 2 is accepted, so the second surrogate at column 3
// is refused.
TEST(Utf16, RefusesWhatUtf16ToUtf8NeverWrites) {
  struct Case {
    const char* edge;
    std::string utf8;
    unsigned char byte;
    std::uint64_t column;
  } cases[] = {
      {"a pair written as two surrogates", "a\xED\xA0\x80\xED\xB0\x80", 0xED, 3},
      {"overlong", "\xC0\x80", 0xC0, 1},
      {"beyond 10FFFF", "\xF4\x90\x80\x80", 0xF4, 1},
      {"cut at the end", "ab\xE2\x82", 0xE2, 3},
      {"byte FF", "\xFF", 0xFF, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    try {
      Utf8ToUtf16(c.utf8, {"Pfad", 0, 1});
      ADD_FAILURE() << "no error";
    } catch (const EncodingError& e) {
      EXPECT_EQ(e.byte(), c.byte);
      EXPECT_EQ(e.column(), c.column);
    }
  }
}

TEST(Utf16, RandomUnitsComeBackUnchanged) {
  std::mt19937 random(4711);
  for (int i = 0; i < 2000; ++i) {
    std::u16string units(random() % 40, u'\0');
    for (char16_t& u : units) {
      // Surrogates in a quarter of the units, so that pairs and lone ones
      // of both kinds come up often.
      const unsigned r = random();
      // A quarter of the units fall in D800 to DFFF, and the rest may be any unit, so a pair can
      // still form.
      u = static_cast<char16_t>(r % 4 == 0 ? 0xD800 + (r >> 8) % 0x800 : (r >> 8) % 0x10000);
    }
    // Every sequence of units, lone surrogates included, must come back exactly.
    ASSERT_EQ(Utf8ToUtf16(Utf16ToUtf8(units)), units) << i;
  }
}


// The core's German texts stand in its sources as plain UTF-8. The bytes
// expected here are written as escapes, so that a source read in another
// encoding (a compiler's input character set) cannot pass unnoticed: 'ü' of
// "übersprungen" must reach the message as C3 BC.
TEST(CoreTexts, ReachTheMessagesAsUtf8Bytes) {
  RunNotes notes;
  // In strict mode ReportUntaken throws the message. If nothing is thrown, untaken stays empty and
  // the comparison below fails.
  notes.SetStrict(true);
  static constexpr UntakenKind kWays{"benannter Weg", "benannte Wege", "--areas"};
  // A count of 2 selects the plural form of the kind.
  notes.CountUntaken(kWays, 2);
  std::string untaken;
  try {
    notes.ReportUntaken();
  } catch (const WarningError& e) {
    untaken = e.what();
  }
  const struct {
    std::string got;
    std::string_view want;
  } cases[] = {
      {untaken, "2 benannte Wege \xC3\xBC" "bersprungen, --areas nimmt sie"},
      {IntOverflowError().what(), "Integer\xC3\xBC" "berlauf"},
      {EncodingError::Malformed(0xFF, "Name", 1, 1).what(), "Ung\xC3\xBC" "ltiges UTF-8 im Feld Name (Byte 0xFF)"},
  };
  // Each message must match the escaped UTF-8 bytes exactly.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

}  // namespace
}  // namespace poi
