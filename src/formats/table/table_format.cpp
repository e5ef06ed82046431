#include "formats/table/table_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/lines/line_encoding.h"
#include "formats/lines/text_checks.h"
#include "formats/lines/text_fields.h"
#include "formats/parse/exact_number.h"
#include "formats/table/table_columns.h"
#include "formats/table/table_number.h"
#include "formats/table/table_rows.h"
#include "formats/text_out.h"
#include "poi/coord_text.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"
#include "poi/unaligned.h"

namespace poi {
namespace {

constexpr char kQuote = '"';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

std::string SeparatorName(char separator) {
  return separator == '\t' ? std::string("Tab") : std::string("'") + separator + "'";
}

Axis AxisOf(Coord c) { return c == Coord::X || c == Coord::X2 ? Axis::Longitude : Axis::Latitude; }

class TableReader final : public RecordReader {
 public:
  TableReader(InputFile& in, const FormatSettings& settings, RunNotes& notes)
      : in_(in), settings_(settings), notes_(notes), rows_(in, ';') {}

  void Begin() override;
  bool Read(PoiRecord& record, const FormatSettings& settings) override;
  bool AtEnd() override { return !pending_ && in_.AtEnd(); }
  std::uint64_t LineNumber() const override { return rows_.line(); }

 private:
  bool LooksLikeHeader();
  void TakeHeader();
  // Brings a row to the header's width, or fails.
  void FitRow();
  void FillRecord(PoiRecord& record);
  // The text of field i as UTF-8: a UTF-8 table's own, checked, or a
  // Windows-1252 table's converted into text_. field names the field for an
  // error, none for a header cell.
  std::string_view Utf8Cell(std::size_t i, const TextField* field);
  // The error of a field's decoding, with the line and column of the
  // character in the file.
  [[noreturn]] void ThrowAtCharacter(const EncodingError& e, std::size_t i, const TextField* field) const;

  InputFile& in_;
  FormatSettings settings_;
  RunNotes& notes_;
  bool utf8_ = false;
  char separator_ = ';';
  std::vector<TableColumn> columns_;
  TableRows rows_;
  // rows_ holds the first data row, read while looking for the header.
  bool pending_ = false;
  std::string text_;
};

void TableReader::Begin() {
  // The look at the start sees as much as the buffer holds.
  const std::string_view start = in_.Peek(kEncodingSniffBytes);
  switch (settings_.encoding) {
    case TextEncoding::Utf8: utf8_ = true; break;
    case TextEncoding::Cp1252: utf8_ = false; break;
    case TextEncoding::Unspecified: utf8_ = InputLooksLikeUtf8(in_); break;
  }
  separator_ = settings_.tableDelimiter != 0 ? settings_.tableDelimiter : DetectSeparator(start);
  rows_.SetSeparator(separator_);
  columns_.assign(WrittenColumns().begin(), WrittenColumns().begin() + kHeaderlessColumnCount);
  // The mark goes before the first row is read, so that a quote after it
  // opens a quoted field; a buffer too small to show it leaves it in the
  // first row, which drops it there.
  if (utf8_ && start.starts_with(kUtf8ByteOrderMark)) in_.Consume(kUtf8ByteOrderMark.size());
  bool first = true;
  while (rows_.Next()) {
    if (first && utf8_ && rows_.row().starts_with(kUtf8ByteOrderMark)) rows_.DropPrefix(kUtf8ByteOrderMark.size());
    first = false;
    rows_.Split();
    if (rows_.IsBlank()) continue;
    if (LooksLikeHeader()) {
      TakeHeader();
    } else {
      // The run asks for the end before the first Read, which may refill
      // the buffer that the row lies in.
      rows_.Keep();
      rows_.Split();
      pending_ = true;
    }
    return;
  }
}

std::string_view TableReader::Utf8Cell(std::size_t i, const TextField* field) {
  const std::string_view cell = rows_.fields()[i];
  if (rows_.ascii() || IsAscii(cell)) return cell;
  if (utf8_) {
    try {
      CheckUtf8(cell, TextOrigin{{}, 0, 1});
    } catch (const EncodingError& e) {
      ThrowAtCharacter(e, i, field);
    }
    return cell;
  }
  text_.clear();
  AppendUtf8(text_, cell);
  return text_;
}

void TableReader::ThrowAtCharacter(const EncodingError& e, std::size_t i, const TextField* field) const {
  // The error counts characters from the start of the field's text: find
  // that character in the row, the quotes of a quoted field included.
  const std::string_view row = rows_.row();
  std::size_t at = std::min(rows_.fieldStarts()[i], row.size());
  bool quoted = at < row.size() && row[at] == kQuote;
  at += quoted;
  for (std::uint64_t column = 1; column < e.column() && at < row.size();) {
    if (quoted && row[at] == kQuote) {
      const bool doubled = at + 1 < row.size() && row[at + 1] == kQuote;
      at += doubled ? 2 : 1;
      column += doubled;
      quoted = doubled;
      continue;
    }
    ++at;
    while (at < row.size() && (static_cast<unsigned char>(row[at]) & 0xC0) == 0x80) ++at;
    ++column;
  }
  std::uint64_t line = rows_.line();
  std::size_t lineStart = 0;
  for (std::size_t k = 0; k < at; ++k) {
    if (row[k] != kCr && row[k] != kLf) continue;
    line += row[k] == kCr || k == 0 || row[k - 1] != kCr;
    lineStart = k + 1;
  }
  const std::uint64_t column = 1 + CountCodePoints(row.substr(lineStart, at - lineStart));
  const std::string_view name = field != nullptr ? TextFieldName(*field) : std::string_view();
  if (e.malformed()) throw EncodingError::Malformed(e.byte(), name, line, column);
  throw EncodingError::Unmappable(e.codePoint(), name, line, column);
}

bool TableReader::LooksLikeHeader() {
  const std::vector<std::string_view>& fields = rows_.fields();
  bool named = false;
  for (std::size_t i = 0; i < fields.size() && !named; ++i) {
    named = ColumnNamed(Utf8Cell(i, nullptr)).kind != TableColumn::Kind::Ignored;
  }
  if (!named) return false;
  // A row of the CSV's columns with numbers where X and Y stand is data,
  // whatever its Name and Remark say.
  auto isNumber = [&](std::size_t i, Axis axis) {
    try {
      ParseCellNumber(fields[i], {separator_ != ',', utf8_}, axis);
      return true;
    } catch (const PoiError&) {
      return false;
    }
  };
  return !(fields.size() >= 4 && isNumber(2, Axis::Longitude) && isNumber(3, Axis::Latitude));
}

void TableReader::TakeHeader() {
  columns_.clear();
  std::string ignored;
  for (std::size_t i = 0; i < rows_.fields().size(); ++i) {
    const std::string name(Utf8Cell(i, nullptr));
    TableColumn column = ColumnNamed(name);
    const bool twice = column.kind != TableColumn::Kind::Ignored &&
                       std::find(columns_.begin(), columns_.end(), column) != columns_.end();
    if (column.kind == TableColumn::Kind::Ignored || twice) {
      if (!ignored.empty()) ignored += ", ";
      if (name.find_first_not_of(" \t") == std::string::npos) {
        ignored.append("Spalte ").append(std::to_string(i + 1)).append(" ohne Namen");
      } else {
        ignored.append("'").append(name).append(twice ? "' (doppelt)" : "'");
      }
      column = {};
    }
    columns_.push_back(column);
  }
  for (Coord c : {Coord::X, Coord::Y}) {
    const TableColumn wanted{TableColumn::Kind::Number, TextField::Name, c};
    if (std::find(columns_.begin(), columns_.end(), wanted) != columns_.end()) continue;
    throw PoiError(std::string("Die Kopfzeile nennt keine Spalte f\xC3\xBCr ")
                       .append(c == Coord::X ? "die L\xC3\xA4nge (X)" : "die Breite (Y)")
                       .append("; erkannt werden etwa ")
                       .append(NamesFor(c)));
  }
  if (!ignored.empty()) {
    notes_.Warn(Warning::UnknownColumns, [&ignored] { return "Diese Spalten werden \xC3\xBC" "bergangen: " + ignored; });
  }
}

bool TableReader::Read(PoiRecord& record, const FormatSettings&) {
  if (pending_) {
    pending_ = false;
  } else {
    do {
      if (!rows_.Next()) return false;
      rows_.Split();
    } while (rows_.IsBlank());
  }
  if (rows_.fields().size() != columns_.size()) FitRow();
  FillRecord(record);
  return true;
}

void TableReader::FitRow() {
  const std::size_t got = rows_.fields().size();
  const std::size_t want = columns_.size();
  auto counts = [&] {
    return std::string("Die Zeile hat ").append(std::to_string(got)).append(" statt ").append(std::to_string(want))
        .append(" Felder");
  };
  if (!settings_.lenient) throw PoiError(counts().append(" (Trennzeichen ").append(SeparatorName(separator_)) + ")");
  notes_.Warn(Warning::RowFieldCount, [&] {
    return counts().append(got < want ? "; die fehlenden bleiben leer" : "; die \xC3\xBC" "brigen werden \xC3\xBC" "bergangen");
  });
  rows_.Resize(want);
}

void TableReader::FillRecord(PoiRecord& record) {
  // The cells of X, Y, X2 and Y2, in that order; the texts first.
  std::string_view numbers[kCoordCount];
  bool given[kCoordCount] = {};
  bool hasHeader = false;
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const TableColumn& column = columns_[i];
    if (column.kind == TableColumn::Kind::Number) {
      const auto c = static_cast<std::size_t>(column.coord);
      numbers[c] = rows_.fields()[i];
      given[c] = true;
      continue;
    }
    if (column.kind != TableColumn::Kind::Text) continue;
    hasHeader |= column.text == TextField::Header;
    const std::string_view text = Utf8Cell(i, &column.text);
    if (rows_.hasZero()) {
      record.SetText(column.text, text);
    } else {
      record.AssignText(column.text, text);
    }
  }
  if (!hasHeader) record.AssignText(TextField::Header, kDynamicPoiHeader);
  // The header names X and Y, or the table has the CSV's columns. An empty
  // X2 or Y2 is a copy of X or Y, as in formats without them, and so is one
  // written as the same text.
  const CellNumberForm form{separator_ != ',', utf8_};
  double values[kCoordCount];
  for (std::size_t c = 0; c < kCoordCount; ++c) {
    const std::size_t copyOf = c >= 2 ? c - 2 : c;
    if (c >= 2 && (!given[c] || numbers[c].empty() || numbers[c] == numbers[copyOf])) {
      values[c] = values[copyOf];
      continue;
    }
    values[c] = ParseCellNumber(numbers[c], form, AxisOf(static_cast<Coord>(c)));
  }
  record.SetCoordShown(Coord::X, values[0]);
  record.SetCoordShown(Coord::Y, values[1]);
  record.SetCoordShown(Coord::X2, values[2]);
  record.SetCoordShown(Coord::Y2, values[3]);
}

class TableWriter final : public RecordWriter {
 public:
  TableWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes)
      : out_(out),
        notes_(notes),
        separator_(settings.tableDelimiter != 0 ? settings.tableDelimiter : ';'),
        utf8_(settings.encoding != TextEncoding::Cp1252),
        fullPrecision_(settings.fullPrecision),
        text_(utf8_, settings.unmappable, notes) {}

  void Begin(const FormatSettings& settings) override {
    std::string& b = out_.Buffer();
    // Spreadsheet programs take a file for UTF-8 by this mark only.
    if (utf8_) b += kUtf8ByteOrderMark;
    for (const TableColumn& column : WrittenColumns()) {
      if (&column != WrittenColumns().data()) b.push_back(separator_);
      AppendText(b, WrittenName(column, settings.outputCoordForm));
    }
    b += "\r\n";
    out_.RecordDone();
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override {
    const CoordTextForm form = TextFormOf(settings.outputCoordForm);
    std::string& b = out_.Buffer();
    const std::size_t start = b.size();
    try {
      for (const TableColumn& column : WrittenColumns()) {
        if (&column != WrittenColumns().data()) b.push_back(separator_);
        if (column.kind == TableColumn::Kind::Text) {
          AppendText(b, record.text(column.text), &column.text);
          continue;
        }
        // X2 and Y2 are mostly copies of X and Y: their text is too.
        const std::size_t c = static_cast<std::size_t>(column.coord);
        const double value = record.coord(column.coord);
        if (c >= 2 && std::bit_cast<std::uint64_t>(value) ==
                          std::bit_cast<std::uint64_t>(record.coord(static_cast<Coord>(c - 2)))) {
          b += numbers_[c - 2];
          continue;
        }
        numbers_[c].clear();
        AppendNumber(numbers_[c], value, form);
        b += numbers_[c];
      }
    } catch (...) {
      // A character without a Windows-1252 form, or a warning under
      // --strict: the record is not written at all.
      b.resize(start);
      throw;
    }
    b += "\r\n";
    out_.RecordDone();
  }

 private:
  // Our header's names hold only letters that Windows-1252 has.
  void AppendEncoded(std::string& b, std::string_view text, const TextField* field) {
    text_.Append(b, text, field != nullptr ? *field : TextField::Name);
  }

  // Quoted where RFC 4180 needs it: for the separator, a quote or a line
  // end; a quote inside is doubled. Line ends are quoted, every other
  // control character is written as it is, with a warning.
  void AppendText(std::string& b, std::string_view text, const TextField* field = nullptr) {
    if (!HasControlOr(text, separator_, kQuote)) {
      AppendEncoded(b, text, field);
      return;
    }
    if (field != nullptr) WarnControlCharacter(text, *field, "\r\n", notes_);
    const char special[] = {separator_, kQuote, kCr, kLf};
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
      AppendEncoded(b, text, field);
      return;
    }
    b.push_back(kQuote);
    for (;;) {
      const std::size_t q = text.find(kQuote);
      AppendEncoded(b, text.substr(0, q), field);
      if (q == std::string_view::npos) break;
      b += "\"\"";
      text.remove_prefix(q + 1);
    }
    b.push_back(kQuote);
  }

  // The text form of the number form, or every digit that the double
  // needs; infinities and NaNs always in the form that keeps their bits.
  void AppendNumber(std::string& b, double value, CoordTextForm form) const {
    const std::size_t from = b.size();
    if (fullPrecision_ || !std::isfinite(value)) {
      AppendExactNumber(b, value);
    } else {
      AppendCoordinate(b, value, form.precision, form.decimals);
    }
    if (separator_ != ',') std::replace(b.begin() + static_cast<std::ptrdiff_t>(from), b.end(), '.', ',');
  }

  OutputFile& out_;
  RunNotes& notes_;
  char separator_;
  bool utf8_;
  bool fullPrecision_;
  TextOut text_;
  // The texts of the coordinates of the record being written.
  std::string numbers_[kCoordCount];
};

}  // namespace

std::unique_ptr<RecordReader> MakeTableReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<TableReader>(in, settings, notes);
}

std::unique_ptr<RecordWriter> MakeTableWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<TableWriter>(out, settings, notes);
}

namespace {

constexpr std::string_view kDelimiters[] = {";", ",", "tab"};
constexpr std::string_view kPrecisions[] = {"text", "full"};
constexpr FormatOption kTableOptions[] = {
    {"--delimiter", OptionKind::OneOf, kDelimiters, {}, "Trennzeichen von table (Vorgabe: erkannt; geschrieben ';')",
     [](FormatSettings& s, const OptionValue& v) { s.tableDelimiter = v.text == "tab" ? '\t' : v.text[0]; }},
    {"--precision", OptionKind::OneOf, kPrecisions, {},
     "Koordinaten in table: wie die Textform oder mit allen Stellen, bitgenau (Vorgabe: text)",
     [](FormatSettings& s, const OptionValue& v) { s.fullPrecision = v.text == "full"; }},
    {"--lenient", OptionKind::Switch, {}, {},
     "table: Zeilen mit zu wenigen oder zu vielen Feldern auff\xC3\xBCllen oder k\xC3\xBCrzen",
     [](FormatSettings& s, const OptionValue&) { s.lenient = true; }},
};

}  // namespace

std::span<const FormatOption> TableOptions() { return kTableOptions; }

}  // namespace poi
