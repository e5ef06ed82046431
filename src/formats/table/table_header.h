#pragma once
// Where a table's header row is. Open data puts notes above it (the source,
// the date, a licence) and sometimes a row that groups its columns; the
// header is the first of the first lines that names both positions. The
// file's name proposes and this decides, for the reader and for telling
// the format by a file's first bytes alike.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "formats/table/table_columns.h"

namespace poi {

// How many lines the search looks at.
inline constexpr std::size_t kHeaderSearchLines = 30;

struct HeaderPlace {
  enum class Kind : std::uint8_t {
    // The first line is data, or the start says nothing.
    None,
    // A line that names both positions, by a name of the alias table or
    // one that --columns gives.
    Positions,
    // No line names both, but the first is plainly a header: names, no
    // data. Its table has no position columns, which the reader says.
    Plain,
  };
  Kind kind = Kind::None;
  // The header's line from 0 (the number of lines before it), and how
  // many of those hold text: blank lines alone are skipped without a word.
  std::size_t line = 0;
  std::size_t notes = 0;
  // The header's separator; for None that of the first line that is not
  // blank.
  char separator = ';';
};

// Looks at the start of a table, without a byte order mark; each line is
// UTF-8 if it is valid UTF-8 and Windows-1252 otherwise. `whole` says
// that the start is the whole file: otherwise its last line, cut short,
// does not count. `separator` is the one given (0 for none, and then each
// line's own is taken). A line that is data (numbers where our CSV has X
// and Y) ends the search: no preamble comes after a record.
HeaderPlace FindHeader(std::string_view start, bool whole, char separator, const std::vector<ChosenColumn>& chosen);

// Whether the cells of a row (UTF-8) are plainly a header: two or more,
// each a short name with a letter, none a number, none empty, none a link
// or an address of mail.
bool PlainlyHeader(const std::vector<std::string>& cells);

// The cells of one line between separators, a quoted cell without its
// quotes and with its doubled quotes made single; blanks around each
// dropped.
std::vector<std::string> LineCells(std::string_view line, char separator);

}  // namespace poi
