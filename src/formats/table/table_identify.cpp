#include "formats/parse/sniff.h"
#include "formats/table/table_columns.h"
#include "formats/table/table_format.h"
#include "formats/table/table_rows.h"

namespace poi {

Identified IdentifyTable(std::string_view head) {
  // A header row that names both coordinates, in any of the names that the
  // reader knows; blank lines before it do not count.
  std::string_view s = WithoutByteOrderMark(head);
  while (!s.empty() && (s.front() == '\r' || s.front() == '\n')) s.remove_prefix(1);
  const char separator = DetectSeparator(s);
  const std::string_view line = s.substr(0, s.find_first_of("\r\n"));
  bool x = false, y = false;
  for (std::size_t start = 0;;) {
    const std::size_t end = line.find(separator, start);
    std::string_view cell = line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    const TableColumn column = ColumnNamed(cell);
    if (column.kind == TableColumn::Kind::Number) {
      x |= column.coord == Coord::X;
      y |= column.coord == Coord::Y;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return x && y ? Identified::Yes : Identified::No;
}

}  // namespace poi
