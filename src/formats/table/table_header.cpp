/*
 * Finds where a table's header row is and splits lines into cells. FindHeader walks the first
 * lines of a file and splits each one with LineCells, using the given separator or the one
 * DetectSeparator picks for that line. A line that names both positions ends the search as the
 * header. A line that IsDataLine takes for a record ends it with no header. Otherwise
 * PlainlyHeader judges the first line that is not blank.
 */
#include "formats/table/table_header.h"

#include <algorithm>

#include "formats/table/table_number.h"
#include "formats/table/table_rows.h"
#include "poi/errors.h"
#include "poi/text_encoding.h"
#include "poi/text_fold.h"

namespace poi {
namespace {

constexpr std::size_t kLongestName = 64;

// An all-blank string comes out empty: the npos from find_first_not_of is clamped to the size, and
// npos + 1 from find_last_not_of wraps to 0.
std::string_view Trimmed(std::string_view s) {
  s.remove_prefix(std::min(s.find_first_not_of(" \t"), s.size()));
  return s.substr(0, s.find_last_not_of(" \t") + 1);
}

// A cell is a number exactly when ParseCellNumber does not throw PoiError. The first flag is false
// only for a comma separator.
bool IsNumber(std::string_view cell, char separator, Axis axis) {
  try {
    ParseCellNumber(cell, {separator != ',', true}, axis);
    return true;
  } catch (const PoiError&) {
    return false;
  }
}

// Numbers where our CSV has X and Y: a record of a table without header
// or of the classic CSV, split by its commas.
bool IsDataLine(std::string_view line, char separator) {
  // The comma is tried after the line's own separator, so a classic comma CSV record counts as
  // data even when another separator was detected for the line.
  for (const char s : {separator, ','}) {
    const std::vector<std::string> cells = LineCells(line, s);
    if (cells.size() >= 4 && IsNumber(cells[2], s, Axis::Longitude) && IsNumber(cells[3], s, Axis::Latitude)) {
      return true;
    }
  }
  return false;
}

// Both X and Y must be named. A line naming only one of them is no header. A cell names a
// coordinate by the alias table or by folding equal to a --columns name.
bool NamesPositions(const std::vector<std::string>& cells, const std::vector<ChosenColumn>& chosen,
                    TextFolder& folder) {
  bool x = false, y = false;
  for (const std::string& cell : cells) {
    const TableColumn column = ColumnNamed(cell);
    if (column.kind == TableColumn::Kind::Number) {
      x |= column.coord == Coord::X;
      y |= column.coord == Coord::Y;
    }
  }
  for (const ChosenColumn& c : chosen) {
    if (c.column.kind != TableColumn::Kind::Number) continue;
    const std::string name(folder.Fold(c.name));
    for (const std::string& cell : cells) {
      if (folder.Fold(cell) != name) continue;
      x |= c.column.coord == Coord::X;
      y |= c.column.coord == Coord::Y;
    }
  }
  return x && y;
}

}  // namespace

std::vector<std::string> LineCells(std::string_view line, char separator) {
  std::vector<std::string> cells;
  std::string cell;
  bool quoted = false;
  bool atStart = true;
  // Only a quote at atStart opens a field, and any character clears atStart. So in ` "a"` the
  // quotes stay. Text after a closing quote joins the same cell. An empty line gives one empty
  // cell, and "a;" gives two.
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        cell.push_back(c);
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        cell.push_back('"');
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == separator) {
      cells.emplace_back(Trimmed(cell));
      cell.clear();
      atStart = true;
      continue;
    } else if (c == '"' && atStart) {
      // As RFC 4180 has it: a quote opens a field only at its start.
      quoted = true;
    } else {
      cell.push_back(c);
    }
    atStart = false;
  }
  cells.emplace_back(Trimmed(cell));
  return cells;
}

bool PlainlyHeader(const std::vector<std::string>& cells) {
  if (cells.size() < 2) return false;
  for (const std::string& whole : cells) {
    const std::string_view cell = Trimmed(whole);
    if (cell.empty() || cell.size() > kLongestName) return false;
    if (cell.find("://") != std::string_view::npos || cell.find('@') != std::string_view::npos) return false;
    // Markup and JSON are no column names: an XML or JSON file of another
    // format's name is that format's to refuse.
    if (cell.find_first_of("<>{}") != std::string_view::npos) return false;
    bool letter = false;
    for (const char c : cell) {
      letter |= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || static_cast<unsigned char>(c) >= 0x80;
    }
    // A cell with a letter still rules the row out when it parses as a longitude or a latitude.
    if (!letter || IsNumber(cell, ';', Axis::Longitude) || IsNumber(cell, ';', Axis::Latitude)) return false;
  }
  return true;
}

HeaderPlace FindHeader(std::string_view start, bool whole, char separator, const std::vector<ChosenColumn>& chosen) {
  HeaderPlace place;
  TextFolder folder;
  bool first = true;
  std::vector<std::string> firstCells;
  std::string utf8;
  for (std::size_t line = 0; line < kHeaderSearchLines && !start.empty(); ++line) {
    const std::size_t end = start.find_first_of("\r\n");
    // Without `whole`, an unterminated last line may be cut short, so it is not judged.
    if (end == std::string_view::npos && !whole) break;
    std::string_view text = start.substr(0, end);
    const bool crlf = end != std::string_view::npos && start.substr(end).starts_with("\r\n");
    start.remove_prefix(end == std::string_view::npos ? start.size() : end + (crlf ? 2 : 1));
    // `text` then points into `utf8`. LineCells copies the cells before the next line overwrites
    // it.
    if (!IsValidUtf8(text)) {
      utf8 = Cp1252ToUtf8(text);
      text = utf8;
    }
    const char s = separator != 0 ? separator : DetectSeparator(text);
    const std::vector<std::string> cells = LineCells(text, s);
    bool blank = true;
    for (const std::string& cell : cells) blank &= cell.empty();
    // Blank lines add no note.
    if (blank) continue;
    if (first) {
      first = false;
      firstCells = cells;
      place.line = line;
      place.separator = s;
    }
    if (NamesPositions(cells, chosen, folder)) {
      place.kind = HeaderPlace::Kind::Positions;
      place.line = line;
      place.separator = s;
      return place;
    }
    // Each line that is neither header nor data counts as a note above the header.
    if (IsDataLine(text, s)) break;
    ++place.notes;
  }
  // For None and Plain the header, if any, is the first non-blank line, so nothing above it is a
  // note.
  place.notes = 0;
  if (!first && PlainlyHeader(firstCells)) place.kind = HeaderPlace::Kind::Plain;
  return place;
}

}  // namespace poi
