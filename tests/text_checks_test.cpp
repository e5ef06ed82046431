// The writers' look at the texts before they write them: the CSV writer's
// warning names exactly the texts whose line will not read back the same,
// and control characters are named where a format writes them as they are.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/lines/text_checks.h"
#include "test_util.h"

namespace poi {
namespace {

// Records every warning the notes hand to the sink, in order of arrival, with kinds and texts in
// parallel vectors. By the expectations below, the sink hears only the first warning of each kind
// in a run, so these vectors hold one entry per kind and not one per occurrence.
class RecordingSink : public WarningSink {
 public:
  void FirstWarning(Warning kind, std::string_view text) override {
    kinds.push_back(kind);
    texts.emplace_back(text);
  }
  std::vector<Warning> kinds;
  std::vector<std::string> texts;
};

// One table row: the field that gets the text, the warning texts expected in order (empty when the
// line reads back unchanged), and edge, which names the case.
struct CsvText {
  TextField field;
  std::string text;
  std::vector<std::string> warnings;
  const char* edge;
};

// gtest prints a failing parameter through this, so a failure shows the case's edge and not its
// raw bytes.
void PrintTo(const CsvText& c, std::ostream* os) { *os << c.edge; }

// Every read-back warning ends with kSuffix and every control-character warning ends with
// kControl; the rows append them to the field-specific start of the message.
const std::string kSuffix = "; die CSV-Zeile liest sich nicht gleich zurück";
const std::string kControl = "; es wird unverändert geschrieben";

// The rows lay out the rules. A comma alone in Name is quoted and reads back, but a leading quote,
// or a quote together with a comma, does not. A comma in Remark or Street warns, while HouseNumber
// takes the rest of the line. CR, LF and 0x1A always warn, whatever the field. A tab and the bytes
// 0x80 to 0xFF are text. Other bytes below 0x20, and 0x7F, are named as controls. Header is never
// looked at.
const CsvText kCsvTexts[] = {
    {TextField::Name, "M\xFCller, Hans", {}, "a Name with a comma is quoted"},
    {TextField::Name, "Bar \"Anker\"", {}, "a quote inside a Name without a comma"},
    {TextField::Name, "\"Anker\"", {"Feld Name beginnt mit einem Anführungszeichen" + kSuffix}, "a quote first"},
    {TextField::Name, "Bar \"Anker\", Hafen", {"Feld Name enthält Komma und Anführungszeichen" + kSuffix},
     "comma and quote"},
    {TextField::Remark, "a,b", {"Feld Bemerkung enthält ein Komma" + kSuffix}, "a comma in the Remark"},
    {TextField::Street, "Am Markt, Eingang B", {"Feld Strasse enthält ein Komma" + kSuffix}, "in the Street"},
    {TextField::HouseNumber, "3,5", {}, "HouseNumber takes the rest of the line, commas and all"},
    {TextField::City, "K\xF6ln\r\nDeutz", {"Feld Stadt enthält einen Zeilenumbruch" + kSuffix}, "a line end"},
    {TextField::HouseNumber, "4\n", {"Feld Hausnummer enthält einen Zeilenumbruch" + kSuffix}, "an LF alone"},
    {TextField::PostCode, "5\x1A",
     {"Feld Postleitzahl enthält Strg+Z (0x1A), das beim Lesen die Eingabe beendet" + kSuffix},
     "Ctrl-Z ends the input"},
    {TextField::Remark, "a\tb", {}, "a tab is an ordinary character"},
    {TextField::Remark, "a\x01" "b", {"Feld Bemerkung enthält das Steuerzeichen 0x01" + kControl}, "a control"},
    {TextField::Name, "DEL\x7F", {"Feld Name enthält das Steuerzeichen 0x7F" + kControl}, "DEL"},
    {TextField::Remark, std::string(40, 'x') + "\x1F", {"Feld Bemerkung enthält das Steuerzeichen 0x1F" + kControl},
     "a control past the first sixteen bytes"},
    {TextField::Remark, "\x80\x9F\xA0\xFF", {}, "high bytes are text"},
    {TextField::Header, "a,b\r\n\x01", {}, "the CSV writes no Header"},
};

class CsvTexts : public ::testing::TestWithParam<CsvText> {};

TEST_P(CsvTexts, WarnExactlyWhereTheLineWillNotReadBack) {
  const CsvText& c = GetParam();
  PoiRecord r;
  // The record is cleared first, so that only the assigned field holds a text that could warn.
  r.Clear();
  r.AssignText(c.field, c.text);
  RunNotes notes;
  RecordingSink sink;
  notes.SetSink(&sink);
  CheckCsvTexts(r, notes);
  // The texts are compared in order, and an empty expected vector means that no warning was given
  // at all.
  EXPECT_EQ(sink.texts, c.warnings);
}

// NameOf turns edge into a legal gtest name: "a quote first" gives "a_quote_first".
INSTANTIATE_TEST_SUITE_P(Table, CsvTexts, ::testing::ValuesIn(kCsvTexts),
                         [](const auto& info) { return test::NameOf(info.param.edge); });

// The quick look at a written line sees every byte, wherever the vector
// blocks and the tail fall: a line is plain with exactly seven commas and
// no quote or control character.
TEST(TextChecks, APlainCsvLineHasSevenCommasAndNothingSuspect) {
  // Seven commas go at i*length/7. For length 10 that is positions 0, 1, 2, 4, 5, 7 and 8, and
  // they stay distinct for every length of at least 7.
  for (std::size_t length = 7; length < 80; ++length) {
    std::string line(length, 'a');
    for (std::size_t i = 0; i < 7; ++i) line[i * length / 7] = ',';
    ASSERT_TRUE(CsvLineIsPlain(line)) << length;
    // Each non-comma position takes each suspect byte in turn. A comma there makes eight commas,
    // and the others are a quote, controls, DEL and CR; every change must make the line not plain.
    for (std::size_t at = 0; at < length; ++at) {
      if (line[at] == ',') continue;
      for (char c : {',', '"', '\x01', '\x1F', '\x7F', '\r'}) {
        std::string changed = line;
        changed[at] = c;
        ASSERT_FALSE(CsvLineIsPlain(changed)) << length << " at " << at << " byte " << int(c);
      }
      std::string high = line;
      high[at] = '\xE4';
      ASSERT_TRUE(CsvLineIsPlain(high)) << "8-bit text is plain: " << length << " at " << at;
    }
    // Dropping the first byte removes the comma at position 0 and leaves six.
    ASSERT_FALSE(CsvLineIsPlain(line.substr(1))) << "six commas: " << length;
  }
  // 4800 commas must count as far more than seven, so the count must not wrap, however it is kept
  // across blocks.
  EXPECT_FALSE(CsvLineIsPlain(std::string(300 * 16, ','))) << "lane counts beyond 255";
  std::string many(300 * 16, 'a');
  // The commas sit at the last byte and then every 500 bytes before it, so they fall in blocks far
  // apart from one another.
  for (std::size_t i = 0; i < 7; ++i) many[many.size() - 1 - i * 500] = ',';
  EXPECT_TRUE(CsvLineIsPlain(many));
}

// Every length from 1 to 39 is tried with every position. A control byte or either named byte is
// found there, and 0xFF is not. The text is rebuilt for each position, so only one byte differs
// from the plain text.
TEST(TextChecks, ShortAndLongTextsAreLookedAtWhole) {
  for (std::size_t length = 1; length < 40; ++length) {
    for (std::size_t at = 0; at < length; ++at) {
      std::string text(length, 'x');
      EXPECT_FALSE(HasControlOr(text, ';', '"'));
      text[at] = '\x01';
      EXPECT_TRUE(HasControlOr(text, ';', '"')) << length << " at " << at;
      text[at] = ';';
      EXPECT_TRUE(HasControlOr(text, ';', '"')) << length << " at " << at;
      text[at] = '\xFF';
      EXPECT_FALSE(HasControlOr(text, ';', '"')) << length << " at " << at;
    }
  }
  EXPECT_FALSE(HasControlOr({}, ';', '"'));
}

// Remark holds both a comma and 0x01, and City holds a comma. The expected order of kinds shows
// that the control warning comes before the read-back warning. Over three runs each kind reaches
// the sink once but is counted three times. Reset clears the counts and lets the sink hear each
// kind again.
TEST(TextChecks, EachKindIsHeardOnceAndCountedEveryTime) {
  PoiRecord r;
  r.Clear();
  r.AssignText(TextField::Remark, "a,b\x01");
  r.AssignText(TextField::City, "c,d");
  RunNotes notes;
  RecordingSink sink;
  notes.SetSink(&sink);
  for (int i = 0; i < 3; ++i) CheckCsvTexts(r, notes);
  EXPECT_EQ(sink.kinds, (std::vector<Warning>{Warning::ControlCharacter, Warning::CsvLineWontReadBack}));
  EXPECT_EQ(notes.warnings(Warning::CsvLineWontReadBack), 3u) << "once per record, however many fields";
  EXPECT_EQ(notes.warnings(Warning::ControlCharacter), 3u);
  EXPECT_EQ(notes.warnings(), 6u);
  notes.Reset();
  EXPECT_EQ(notes.warnings(), 0u);
  CheckCsvTexts(r, notes);
  EXPECT_EQ(sink.kinds.size(), 4u) << "a new run hears of them again";
}

// No sink is set. In strict mode the first warning is thrown as a WarningError that carries its
// kind and the same text a sink would get. FAIL runs only when nothing is thrown.
TEST(TextChecks, StrictnessThrowsTheFirst) {
  PoiRecord r;
  r.Clear();
  r.AssignText(TextField::Remark, "a,b");
  RunNotes notes;
  notes.SetStrict(true);
  try {
    CheckCsvTexts(r, notes);
    FAIL() << "no error";
  } catch (const WarningError& e) {
    EXPECT_EQ(e.kind(), Warning::CsvLineWontReadBack);
    EXPECT_EQ(std::string(e.what()), "Feld Bemerkung enthält ein Komma" + kSuffix);
  }
}

// The last argument lists the control bytes the format writes itself. With CR and LF listed, only
// the 0x1A in Remark is named. With none listed and only Name checked, the CR (0x0D) is named
// first, and the LF after it is not heard again in that run.
TEST(TextChecks, ControlCharactersOutsideWhatTheFormatHandles) {
  PoiRecord r;
  r.Clear();
  r.AssignText(TextField::Name, "a\r\nb");
  r.AssignText(TextField::Remark, "c\x1A");
  RunNotes notes;
  RecordingSink sink;
  notes.SetSink(&sink);
  CheckControlCharacters(r, {TextField::Name, TextField::Remark}, "\r\n", notes);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"Feld Bemerkung enthält das Steuerzeichen 0x1A" + kControl}));
  sink.texts.clear();
  notes.Reset();
  CheckControlCharacters(r, {TextField::Name}, {}, notes);
  EXPECT_EQ(sink.texts, (std::vector<std::string>{"Feld Name enthält das Steuerzeichen 0x0D" + kControl}));
}

}  // namespace
}  // namespace poi
