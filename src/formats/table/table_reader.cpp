#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "formats/lines/line_encoding.h"
#include "formats/lines/text_fields.h"
#include "formats/parse/sniff.h"
#include "formats/table/table_columns.h"
#include "formats/table/table_format.h"
#include "formats/table/table_header.h"
#include "formats/table/table_number.h"
#include "formats/table/table_rows.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"
#include "poi/text_fold.h"

namespace poi {
namespace {

constexpr char kQuote = '"';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

std::string SeparatorName(char separator) {
  return separator == '\t' ? std::string("Tab") : std::string("'") + separator + "'";
}

// The header's names for a message: "Name, Straße, link".
std::string Joined(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) {
    if (!list.empty()) list += ", ";
    list += name.empty() ? std::string("''") : name;
  }
  return list;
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
  // The columns that --columns names.
  std::vector<ChosenColumn> chosen_;
};

void TableReader::Begin() {
  // The look at the start sees as much as the buffer holds.
  std::string_view start = in_.Peek(kEncodingSniffBytes);
  bool bigEndian = false;
  if (const std::string_view mark = Utf16ByteOrderMark(start, &bigEndian); !mark.empty()) {
    // "Unicode text" of spreadsheets: read as UTF-8, whatever --encoding
    // says, since no other reading of it gives text.
    in_.Consume(mark.size());
    in_.DecodeUtf16(bigEndian);
    start = in_.Peek(kEncodingSniffBytes);
    utf8_ = true;
  } else {
    switch (settings_.encoding) {
      case TextEncoding::Utf8: utf8_ = true; break;
      case TextEncoding::Cp1252: utf8_ = false; break;
      case TextEncoding::Unspecified: utf8_ = InputLooksLikeUtf8(in_); break;
    }
  }
  if (!settings_.tableColumns.empty()) chosen_ = ParseColumnChoice(settings_.tableColumns);
  // The start is the whole file where the buffer took less than it holds.
  const bool whole = start.size() < std::min(kEncodingSniffBytes, in_.bufferSize());
  const HeaderPlace place =
      FindHeader(WithoutByteOrderMark(start), whole, settings_.tableDelimiter, chosen_);
  separator_ = settings_.tableDelimiter != 0 ? settings_.tableDelimiter : place.separator;
  rows_.SetSeparator(separator_);
  columns_.assign(WrittenColumns().begin(), WrittenColumns().begin() + kHeaderlessColumnCount);
  keys_.assign(columns_.size(), std::string());
  // The mark goes before the first row is read, so that a quote after it
  // opens a quoted field; a buffer too small to show it leaves it in the
  // first row, which drops it there.
  if (utf8_ && start.starts_with(kUtf8ByteOrderMark)) in_.Consume(kUtf8ByteOrderMark.size());
  bool first = true;
  if (place.kind == HeaderPlace::Kind::Positions && place.line > 0) {
    rows_.SkipLines(place.line);
    first = false;
    if (place.notes > 0) {
      const std::string path = in_.path().empty() ? std::string("stdin") : in_.path();
      notes_.Note(path + ": " + std::to_string(place.line) + (place.line == 1 ? " Zeile" : " Zeilen") +
                  " vor der Kopfzeile übersprungen");
    }
  }
  while (rows_.Next()) {
    if (first && utf8_ && rows_.row().starts_with(kUtf8ByteOrderMark)) rows_.DropPrefix(kUtf8ByteOrderMark.size());
    first = false;
    rows_.Split();
    if (rows_.IsBlank()) continue;
    if (place.kind != HeaderPlace::Kind::None || LooksLikeHeader()) {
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
  if (fields.size() >= 4 && isNumber(2, Axis::Longitude) && isNumber(3, Axis::Latitude)) return false;
  std::vector<std::string> names;
  bool named = false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    names.emplace_back(Utf8Cell(i, {}));
    named |= ColumnNamed(names.back()).kind != TableColumn::Kind::Ignored;
  }
  return named || PlainlyHeader(names);
}

void TableReader::TakeHeader() {
  columns_.clear();
  keys_.clear();
  std::vector<std::string> names;
  for (std::size_t i = 0; i < rows_.fields().size(); ++i) {
    std::string name(Utf8Cell(i, {}));
    const std::size_t first = name.find_first_not_of(" \t");
    name.erase(0, std::min(first, name.size()));
    name.erase(name.find_last_not_of(" \t") + 1);
    names.push_back(std::move(name));
  }
  // The names so far as spreadsheets and GDAL compare them, in any letter
  // case: a property's key differs from each, as the writer keeps its
  // header's names apart, so that a table read and written again keeps
  // its names.
  std::unordered_set<std::string> taken;
  TextFolder folder;
  // The columns that --columns names hold their fields, and a column that
  // names such a field by itself holds a property.
  std::vector<TableColumn> chosenAt(names.size());
  for (const ChosenColumn& c : chosen_) {
    const std::string wanted(folder.Fold(c.name));
    bool found = false;
    for (std::size_t i = 0; i < names.size() && !found; ++i) {
      found = chosenAt[i].kind == TableColumn::Kind::Ignored && folder.Fold(names[i]) == wanted;
      if (found) chosenAt[i] = c.column;
    }
    if (!found) {
      throw PoiError("--columns: Die Kopfzeile hat keine Spalte '" + c.name + "' (Spalten: " + Joined(names) + ")");
    }
  }
  // The columns that get a name other than their own, for the warning. A
  // second column of a field keeps its name without a word: its values are
  // all there under the name that the header gives them, as our writer
  // writes a property "x" or "street" beside our own columns.
  std::string renamed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    TableColumn column = chosenAt[i];
    if (column.kind == TableColumn::Kind::Ignored) {
      column = ColumnNamed(name);
      const bool chosenElsewhere = std::find(chosenAt.begin(), chosenAt.end(), column) != chosenAt.end();
      if (chosenElsewhere) column = {};
    }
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
  bool has[2] = {};
  for (Coord c : {Coord::X, Coord::Y}) {
    const TableColumn wanted{TableColumn::Kind::Number, TextField::Name, c};
    has[static_cast<std::size_t>(c)] = std::find(columns_.begin(), columns_.end(), wanted) != columns_.end();
  }
  // A header of other columns only, as open data has them with a link or
  // an operator where our names expect the position: say what it holds.
  if (!has[0] && !has[1]) {
    throw PoiError("Keine Spalten für die Position gefunden (Spalten: " + Joined(names) +
                   "); --columns lon=SPALTE,lat=SPALTE nennt sie");
  }
  for (Coord c : {Coord::X, Coord::Y}) {
    if (has[static_cast<std::size_t>(c)]) continue;
    throw PoiError(std::string("Die Kopfzeile nennt keine Spalte für ")
                       .append(c == Coord::X ? "die Länge (X)" : "die Breite (Y)")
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
    return counts().append(got < want ? "; die fehlenden bleiben leer" : "; die übrigen werden übergangen");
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

}  // namespace

std::unique_ptr<RecordReader> MakeTableReader(InputFile& in, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<TableReader>(in, settings, notes);
}

}  // namespace poi
