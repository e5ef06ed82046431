#pragma once
// The rows of a table, as RFC 4180 and spreadsheet programs have them:
// fields between separators, quoted fields that hold separators, doubled
// quotes and line ends, and CR, LF or CR LF between rows. Knows nothing of
// what the columns mean.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "io/input_file.h"

namespace poi {

// The separator that the first line holds most often outside quotes; ';'
// where none is more frequent, as German spreadsheets write it, and a tab
// before ','. Decimal commas do not outvote it: a line has more fields
// than coordinates.
char DetectSeparator(std::string_view start);

class TableRows {
 public:
  TableRows(InputFile& in, char separator) : in_(in), separator_(separator) {}

  // Reads the next row, without its line end; false at the end of the
  // input. Throws PoiError for a quoted field that the input ends in.
  bool Next();
  // Cuts the row into fields.
  void Split();
  // Skips n lines as they are, quotes and all, before the first row: the
  // notes above a header. Returns false where the input ends before.
  bool SkipLines(std::uint64_t n);

  // The row as read. It may lie in the input's buffer, which the next call
  // of Next refills; Keep copies it.
  std::string_view row() const { return row_; }
  void Keep();
  // Drops the first n bytes of the row (a byte order mark).
  void DropPrefix(std::size_t n) { row_.remove_prefix(n); }

  // The fields of the row, and where each begins in the row (at a quoted
  // field, its opening quote).
  const std::vector<std::string_view>& fields() const { return fields_; }
  const std::vector<std::size_t>& fieldStarts() const { return fieldStarts_; }
  // Fills with empty fields or cuts to n fields.
  void Resize(std::size_t n);
  // Every field is empty.
  bool IsBlank() const;
  // The row holds a zero byte, at which a text ends; or no byte beyond
  // ASCII, so that no field needs decoding (known only for rows without
  // quotes; false otherwise).
  bool hasZero() const { return hasZero_; }
  bool ascii() const { return ascii_; }

  // The line where the row began: a quoted field may span lines.
  std::uint64_t line() const { return line_; }
  char separator() const { return separator_; }
  void SetSeparator(char separator) { separator_ = separator; }

 private:
  void SplitPlain();

  InputFile& in_;
  char separator_;
  std::string_view row_;
  std::string copy_;  // the row, where the buffer cannot hold it
  bool quoted_ = false;
  std::uint64_t line_ = 0;
  std::uint64_t nextLine_ = 1;

  std::vector<std::string_view> fields_;
  std::vector<std::size_t> fieldStarts_;
  bool hasZero_ = false;
  bool ascii_ = false;
  std::string cells_;  // quoted fields, their doubled quotes made single
};

}  // namespace poi
