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
#include "formats/parse/exact_number.h"
#include "formats/table/table_columns.h"
#include "formats/text_out.h"
#include "poi/coord_text.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"
#include "poi/text_fold.h"

namespace poi {
namespace {

constexpr char kQuote = '"';
constexpr char kCr = '\r';
constexpr char kLf = '\n';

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
        return std::string("Eigenschaft '").append(key).append("' enthält das Steuerzeichen ").append(code)
            .append("; es wird unverändert geschrieben");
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
        .append("; die Kopfzeile hat keine Spalte dafür");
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

std::unique_ptr<RecordWriter> MakeTableWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<TableWriter>(out, settings, notes);
}

}  // namespace poi
