#include "formats/table/table_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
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
#include "poi/text_fold.h"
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
  // Windows-1252 table's converted into text_. name names the field or
  // the property for an error, empty for a header cell.
  std::string_view Utf8Cell(std::size_t i, std::string_view name);
  // The error of a field's decoding, with the line and column of the
  // character in the file.
  [[noreturn]] void ThrowAtCharacter(const EncodingError& e, std::size_t i, std::string_view name) const;

  InputFile& in_;
  FormatSettings settings_;
  RunNotes& notes_;
  bool utf8_ = false;
  char separator_ = ';';
  std::vector<TableColumn> columns_;
  // The key of each Property column, empty for the others.
  std::vector<std::string> keys_;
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
  keys_.assign(columns_.size(), std::string());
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

std::string_view TableReader::Utf8Cell(std::size_t i, std::string_view name) {
  const std::string_view cell = rows_.fields()[i];
  if (rows_.ascii() || IsAscii(cell)) return cell;
  if (utf8_) {
    try {
      CheckUtf8(cell, TextOrigin{{}, 0, 1});
    } catch (const EncodingError& e) {
      ThrowAtCharacter(e, i, name);
    }
    return cell;
  }
  text_.clear();
  AppendUtf8(text_, cell);
  return text_;
}

void TableReader::ThrowAtCharacter(const EncodingError& e, std::size_t i, std::string_view name) const {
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
  if (e.malformed()) throw EncodingError::Malformed(e.byte(), name, line, column);
  throw EncodingError::Unmappable(e.codePoint(), name, line, column);
}

bool TableReader::LooksLikeHeader() {
  const std::vector<std::string_view>& fields = rows_.fields();
  bool named = false;
  for (std::size_t i = 0; i < fields.size() && !named; ++i) {
    named = ColumnNamed(Utf8Cell(i, {})).kind != TableColumn::Kind::Ignored;
  }
  if (!named) return false;
  // A row of the CSV's columns with numbers where X and Y stand is data,
  // whatever its Name and Remark say.
  auto isNumber = [&](std::size_t i, Axis axis) {
    try {
      ParseCellNumber(fields[i], {true, utf8_}, axis);
      return true;
    } catch (const PoiError&) {
      return false;
    }
  };
  return !(fields.size() >= 4 && isNumber(2, Axis::Longitude) && isNumber(3, Axis::Latitude));
}

void TableReader::TakeHeader() {
  columns_.clear();
  keys_.clear();
  // The names so far as spreadsheets and GDAL compare them, in any letter
  // case: a property's key differs from each, as the writer keeps its
  // header's names apart, so that a table read and written again keeps
  // its names.
  std::unordered_set<std::string> taken;
  TextFolder folder;
  // The columns that get a name other than their own, for the warning. A
  // second column of a field keeps its name without a word: its values are
  // all there under the name that the header gives them, as our writer
  // writes a property "x" or "street" beside our own columns.
  std::string renamed;
  for (std::size_t i = 0; i < rows_.fields().size(); ++i) {
    std::string name(Utf8Cell(i, {}));
    const std::size_t first = name.find_first_not_of(" \t");
    name.erase(0, std::min(first, name.size()));
    name.erase(name.find_last_not_of(" \t") + 1);
    const TableColumn column = ColumnNamed(name);
    const bool twice = column.kind != TableColumn::Kind::Ignored &&
                       std::find(columns_.begin(), columns_.end(), column) != columns_.end();
    if (column.kind != TableColumn::Kind::Ignored && !twice) {
      taken.emplace(folder.Fold(name));
      columns_.push_back(column);
      keys_.emplace_back();
      continue;
    }
    // Any other column holds a property under its name: one that names no
    // field, and one that names a field that an earlier column holds. A
    // column without a name gets one, and a name that an earlier column
    // has gets a number, so that no cell is lost and none is hidden behind
    // another of its key.
    std::string key = name.empty() ? "Spalte " + std::to_string(i + 1) : name;
    const std::size_t base = key.size();
    for (int n = 2; !taken.emplace(folder.Fold(key)).second; ++n) {
      key.resize(base);
      key.append(" (").append(std::to_string(n)).append(")");
    }
    if (key != name) {
      if (!renamed.empty()) renamed += ", ";
      if (name.empty()) {
        renamed.append("Spalte ").append(std::to_string(i + 1)).append(" ohne Namen");
      } else {
        renamed.append("'").append(name).append("' (doppelt)");
      }
      renamed.append(" als '").append(key).append("'");
    }
    columns_.push_back({TableColumn::Kind::Property});
    keys_.push_back(std::move(key));
  }
  for (Coord c : {Coord::X, Coord::Y}) {
    const TableColumn wanted{TableColumn::Kind::Number, TextField::Name, c};
    if (std::find(columns_.begin(), columns_.end(), wanted) != columns_.end()) continue;
    throw PoiError(std::string("Die Kopfzeile nennt keine Spalte f\xC3\xBCr ")
                       .append(c == Coord::X ? "die L\xC3\xA4nge (X)" : "die Breite (Y)")
                       .append("; erkannt werden etwa ")
                       .append(NamesFor(c)));
  }
  if (!renamed.empty()) {
    notes_.Warn(Warning::UnknownColumns, [&renamed] { return "Diese Spalten werden zu Eigenschaften: " + renamed; });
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
    if (column.kind == TableColumn::Kind::Property) {
      // An empty cell is no value: spreadsheets leave every cell of a
      // column empty that its row has nothing for, so the record has no
      // such property, as a map format's element without that key.
      if (rows_.fields()[i].empty()) continue;
      record.AddProperty(keys_[i], Utf8Cell(i, keys_[i]));
      continue;
    }
    if (column.kind != TableColumn::Kind::Text) continue;
    hasHeader |= column.text == TextField::Header;
    const std::string_view text = Utf8Cell(i, TextFieldName(column.text));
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
  const CellNumberForm form{true, utf8_};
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

// Finds a key by a view of it, without making a string for each lookup.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

// The header row names a column for each property key, and it comes before
// the first row: the writer keeps the first records back, learns their
// keys, and writes the header and those rows once it has kept enough (or
// at the end). A key that shows up after that has no column.
class TableWriter final : public RecordWriter {
 public:
  TableWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes)
      : out_(out),
        notes_(notes),
        separator_(settings.tableDelimiter != 0 ? settings.tableDelimiter : ';'),
        utf8_(settings.encoding != TextEncoding::Cp1252),
        fullPrecision_(settings.fullPrecision),
        text_(utf8_, settings.unmappable, notes),
        propertyText_(settings.unmappable) {}

  void Begin(const FormatSettings& settings) override {
    form_ = settings.outputCoordForm;
    holding_ = true;
    for (const TableColumn& column : WrittenColumns()) taken_.emplace(folder_.Fold(WrittenName(column, form_)));
  }

  void Write(const PoiRecord& record, const FormatSettings& settings) override;

  // Also after a failure: the rows kept back were whole records, and go
  // out with the header, as the rows before a failure always do.
  void End(const FormatSettings&) override {
    if (holding_) WriteHeldRows();
  }

 private:
  static constexpr std::uint32_t kNoColumn = UINT32_MAX;
  static constexpr std::size_t kNone = SIZE_MAX;

  struct PropertyColumn {
    std::string key;
    std::string name;    // the header's cell, encoded and quoted as written
    std::string folded;  // the name as a reader compares it; empty for a name of blanks
    // The column for the key's next value in one record: a record may
    // hold a key more than once, and each value gets a column.
    std::uint32_t next = kNoColumn;
    std::uint64_t record = 0;  // the last record that had a value in it
  };
  // A row kept back: in held_, the end of its own columns and of the row;
  // in cells_, the end of its property cells.
  struct HeldRow {
    std::size_t fieldsEnd;
    std::size_t end;
    std::size_t cellsEnd;
  };
  struct HeldCell {
    std::uint32_t column;
    std::size_t begin;
    std::size_t end;
  };

  // The column of each property of the record, kNoColumn for a key that
  // came too late, into place_.
  void PlaceProperties(const PoiRecord& record);
  std::uint32_t AddColumn(std::string_view key, std::uint32_t after);
  // Drops the columns from `keep` on, which a record that failed brought.
  void DropColumns(std::size_t keep);
  void WarnLate(std::string_view key, std::size_t occurrence);
  void AppendFields(std::string& b, const PoiRecord& record, const FormatSettings& settings);
  void WriteHeldRows();
  bool HeldEnough() const {
    return rows_.size() >= kTableHeldRecords ||
           held_.size() + cells_.size() * sizeof(HeldCell) + rows_.size() * sizeof(HeldRow) + columnBytes_ >=
               kTableHeldBytes;
  }

  // Quoted where RFC 4180 needs it: for the separator, a quote or a line
  // end; a quote inside is doubled. encode(out, piece) appends the text
  // between quotes in the file's encoding.
  template <typename Encode>
  void AppendQuoted(std::string& b, std::string_view text, Encode&& encode) {
    const char special[] = {separator_, kQuote, kCr, kLf};
    if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
      encode(b, text);
      return;
    }
    b.push_back(kQuote);
    for (;;) {
      const std::size_t q = text.find(kQuote);
      encode(b, text.substr(0, q));
      if (q == std::string_view::npos) break;
      b += "\"\"";
      text.remove_prefix(q + 1);
    }
    b.push_back(kQuote);
  }

  // A field's text. Line ends are quoted, every other control character
  // is written as it is, with a warning.
  void AppendText(std::string& b, std::string_view text, TextField field) {
    auto encode = [this, field](std::string& out, std::string_view piece) { text_.Append(out, piece, field); };
    if (!HasControlOr(text, separator_, kQuote)) {
      encode(b, text);
      return;
    }
    WarnControlCharacter(text, field, "\r\n", notes_);
    AppendQuoted(b, text, encode);
  }

  // A property's value, the same way; errors and warnings name its key.
  void AppendProperty(std::string& b, std::string_view value, std::string_view key) {
    auto encode = [this, key](std::string& out, std::string_view piece) { AppendPropertyText(out, piece, key); };
    if (!HasControlOr(value, separator_, kQuote)) {
      encode(b, value);
      return;
    }
    for (const char c : value) {
      const auto byte = static_cast<unsigned char>(c);
      if (!IsControlCharacter(byte) || c == kCr || c == kLf) continue;
      notes_.Warn(Warning::ControlCharacter, [&] {
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned>(byte));
        return std::string("Eigenschaft '").append(key).append("' enth\xC3\xA4lt das Steuerzeichen ").append(code)
            .append("; es wird unver\xC3\xA4ndert geschrieben");
      });
      break;
    }
    AppendQuoted(b, value, encode);
  }

  // A text of a property in the file's encoding: as TextOut does it for
  // the fields, with the key where the error names the field.
  void AppendPropertyText(std::string& out, std::string_view text, std::string_view key) {
    if (utf8_) {
      out.append(text);
      return;
    }
    const std::uint64_t before = propertyText_.replaced();
    propertyText_.Append(out, text, TextOrigin{key});
    notes_.CountReplaced(propertyText_.replaced() - before);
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
  CoordForm form_ = CoordForm::LongLat;
  TextOut text_;
  Utf8ToCp1252 propertyText_;
  // The texts of the coordinates of the record being written.
  std::string numbers_[kCoordCount];

  // The records given so far, the one being written included.
  std::uint64_t records_ = 0;
  std::vector<PropertyColumn> columns_;
  std::unordered_map<std::string, std::uint32_t, KeyHash, std::equal_to<>> firstColumn_;
  std::vector<std::uint32_t> place_;
  // Per column: the property (or the held cell) that fills it, or kNone.
  std::vector<std::size_t> slots_;

  // Until the header is written: the rows kept back, encoded and quoted,
  // and the names of the header, folded.
  bool holding_ = false;
  std::string held_;
  std::vector<HeldRow> rows_;
  std::vector<HeldCell> cells_;
  std::size_t columnBytes_ = 0;
  // Spreadsheets and GDAL look columns up by name in any letter case, and
  // so does our reader for the fields: no two names of the header are
  // equal in that way.
  std::unordered_set<std::string> taken_;
  TextFolder folder_;
};

void TableWriter::Write(const PoiRecord& record, const FormatSettings& settings) {
  ++records_;
  std::string& b = holding_ ? held_ : out_.Buffer();
  const std::size_t start = b.size();
  const std::size_t cellsStart = cells_.size();
  const std::size_t columnsBefore = columns_.size();
  std::size_t fieldsEnd = start;
  try {
    PlaceProperties(record);
    AppendFields(b, record, settings);
    fieldsEnd = b.size();
    if (holding_) {
      // Each value in its column's text already, so that an error shows
      // at its record; the row is put together when the header is known.
      for (std::size_t i = 0; i < record.propertyCount(); ++i) {
        const Property p = record.property(i);
        cells_.push_back({place_[i], b.size(), 0});
        AppendProperty(b, p.IsNull() ? std::string_view() : p.value, p.key);
        cells_.back().end = b.size();
      }
    } else {
      slots_.assign(columns_.size(), kNone);
      for (std::size_t i = 0; i < place_.size(); ++i) {
        if (place_[i] != kNoColumn) slots_[place_[i]] = i;
      }
      for (const std::size_t slot : slots_) {
        b.push_back(separator_);
        if (slot == kNone) continue;
        // A JSON value (a number from GeoJSON) is written as its JSON text,
        // a null as an empty cell.
        const Property p = record.property(slot);
        AppendProperty(b, p.IsNull() ? std::string_view() : p.value, p.key);
      }
    }
  } catch (...) {
    // A character without a Windows-1252 form, or a warning under
    // --strict: the record is not written at all, nor are the columns
    // that it brought.
    b.resize(start);
    cells_.resize(cellsStart);
    DropColumns(columnsBefore);
    throw;
  }
  if (holding_) {
    rows_.push_back({fieldsEnd, b.size(), cells_.size()});
    if (HeldEnough()) WriteHeldRows();
    return;
  }
  b += "\r\n";
  out_.RecordDone();
}

void TableWriter::AppendFields(std::string& b, const PoiRecord& record, const FormatSettings& settings) {
  const CoordTextForm form = TextFormOf(settings.outputCoordForm);
  for (const TableColumn& column : WrittenColumns()) {
    if (&column != WrittenColumns().data()) b.push_back(separator_);
    if (column.kind == TableColumn::Kind::Text) {
      AppendText(b, record.text(column.text), column.text);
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
}

void TableWriter::PlaceProperties(const PoiRecord& record) {
  place_.clear();
  for (std::size_t i = 0; i < record.propertyCount(); ++i) {
    const std::string_view key = record.property(i).key;
    // The key's columns in order: the first that this record has not
    // filled yet.
    std::uint32_t column = kNoColumn;
    std::uint32_t last = kNoColumn;
    std::size_t occurrence = 1;
    if (const auto it = firstColumn_.find(key); it != firstColumn_.end()) column = it->second;
    while (column != kNoColumn && columns_[column].record == records_) {
      last = column;
      column = columns_[column].next;
      ++occurrence;
    }
    if (column == kNoColumn && holding_) column = AddColumn(key, last);
    if (column == kNoColumn) {
      WarnLate(key, occurrence);
    } else {
      columns_[column].record = records_;
    }
    place_.push_back(column);
  }
}

std::uint32_t TableWriter::AddColumn(std::string_view key, std::uint32_t after) {
  // The name in the file's encoding, where a character that Windows-1252
  // lacks follows --unmappable as in the values; and as a reader gets it
  // back, to tell it from the others.
  std::string encoded;
  AppendPropertyText(encoded, key, key);
  std::string shown;
  if (utf8_) {
    shown = encoded;
  } else {
    AppendUtf8(shown, encoded);
  }
  // A name that folds like one before it (our "Name" and a property "name",
  // "PLZ" and "plz", "Straße" and "STRASSE") gets the first free number:
  // "name (2)". It reads back under that key; two equal names would read
  // back as one column and a second of that name, or trip up programs
  // that look columns up by name. Blanks around a name do not count, as
  // readers drop them.
  std::string folded;
  const std::size_t encodedBase = encoded.size();
  const std::size_t shownBase = shown.size();
  for (int n = 2;; ++n) {
    std::string_view trimmed = shown;
    trimmed.remove_prefix(std::min(trimmed.find_first_not_of(" \t"), trimmed.size()));
    trimmed = trimmed.substr(0, trimmed.find_last_not_of(" \t") + 1);
    folded.assign(folder_.Fold(trimmed));
    if (folded.empty() || taken_.insert(folded).second) break;
    const std::string suffix = " (" + std::to_string(n) + ")";
    encoded.resize(encodedBase);
    encoded += suffix;
    shown.resize(shownBase);
    shown += suffix;
  }
  PropertyColumn column;
  column.key = key;
  AppendQuoted(column.name, encoded, [](std::string& out, std::string_view piece) { out.append(piece); });
  column.folded = std::move(folded);
  columnBytes_ += sizeof(PropertyColumn) + column.key.size() + column.name.size() + column.folded.size();
  const auto index = static_cast<std::uint32_t>(columns_.size());
  columns_.push_back(std::move(column));
  if (after == kNoColumn) {
    firstColumn_.emplace(key, index);
  } else {
    columns_[after].next = index;
  }
  return index;
}

void TableWriter::DropColumns(std::size_t keep) {
  while (columns_.size() > keep) {
    const auto index = static_cast<std::uint32_t>(columns_.size() - 1);
    const PropertyColumn& column = columns_.back();
    if (!column.folded.empty()) taken_.erase(column.folded);
    columnBytes_ -= sizeof(PropertyColumn) + column.key.size() + column.name.size() + column.folded.size();
    const auto it = firstColumn_.find(column.key);
    if (it->second == index) {
      firstColumn_.erase(it);
    } else {
      std::uint32_t c = it->second;
      while (columns_[c].next != index) c = columns_[c].next;
      columns_[c].next = kNoColumn;
    }
    columns_.pop_back();
  }
}

void TableWriter::WarnLate(std::string_view key, std::size_t occurrence) {
  // Numbered as the records come to the writer: the record's row in the
  // table, were it there.
  notes_.Warn(Warning::LateColumn, [&] {
    std::string text = std::string("Eigenschaft '").append(key).append("' ");
    if (occurrence > 1) text.append("zum ").append(std::to_string(occurrence)).append(". Mal ");
    return text.append("erst in Datensatz ")
        .append(std::to_string(records_))
        .append("; die Kopfzeile hat keine Spalte daf\xC3\xBCr");
  });
}

void TableWriter::WriteHeldRows() {
  holding_ = false;
  std::string& b = out_.Buffer();
  // Spreadsheet programs take a file for UTF-8 by this mark only.
  if (utf8_) b += kUtf8ByteOrderMark;
  // Our header's names hold only letters that Windows-1252 has.
  for (const TableColumn& column : WrittenColumns()) {
    if (&column != WrittenColumns().data()) b.push_back(separator_);
    AppendQuoted(b, WrittenName(column, form_),
                 [this](std::string& out, std::string_view piece) { text_.Append(out, piece, TextField::Name); });
  }
  for (const PropertyColumn& column : columns_) {
    b.push_back(separator_);
    b += column.name;
  }
  b += "\r\n";
  out_.RecordDone();
  std::size_t from = 0;
  std::size_t cell = 0;
  for (const HeldRow& row : rows_) {
    b.append(held_, from, row.fieldsEnd - from);
    slots_.assign(columns_.size(), kNone);
    for (; cell < row.cellsEnd; ++cell) slots_[cells_[cell].column] = cell;
    for (const std::size_t slot : slots_) {
      b.push_back(separator_);
      if (slot != kNone) b.append(held_, cells_[slot].begin, cells_[slot].end - cells_[slot].begin);
    }
    b += "\r\n";
    out_.RecordDone();
    from = row.end;
  }
  // From here on each row goes out as it comes, and nothing is kept.
  std::string().swap(held_);
  std::vector<HeldRow>().swap(rows_);
  std::vector<HeldCell>().swap(cells_);
  std::unordered_set<std::string>().swap(taken_);
}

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
