#pragma once
// Every file format the converter knows, in one table: its name on the
// command line, the file names that select it, what it can do, which record
// fields it carries, and how to make its reader and writer. Nothing outside
// the table lists the formats.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "formats/format_settings.h"
#include "formats/parse/sniff.h"
#include "formats/record_io.h"
#include "formats/run_notes.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/poi_record.h"

namespace poi {

// A set of record fields: the texts, the raw line and the coordinates.
class FieldSet {
 public:
  constexpr FieldSet(std::initializer_list<TextField> texts, std::initializer_list<Coord> coords) {
    for (TextField f : texts) texts_ |= static_cast<std::uint16_t>(1u << static_cast<unsigned>(f));
    for (Coord c : coords) coords_ |= static_cast<std::uint8_t>(1u << static_cast<unsigned>(c));
  }
  constexpr bool Has(TextField f) const { return (texts_ >> static_cast<unsigned>(f)) & 1u; }
  constexpr bool Has(Coord c) const { return (coords_ >> static_cast<unsigned>(c)) & 1u; }

 private:
  std::uint16_t texts_ = 0;
  std::uint8_t coords_ = 0;
};

using ReaderFactory = std::unique_ptr<RecordReader> (*)(InputFile&, const FormatSettings&, RunNotes&);
using WriterFactory = std::unique_ptr<RecordWriter> (*)(OutputFile&, const FormatSettings&, RunNotes&);

struct FileFormat {
  // The name on the command line, lower case.
  std::string_view key;
  // What it is, in a few words for the help.
  std::string_view description;
  // Its name in messages: "GPX", "Tabelle".
  std::string_view title;
  // The window's formats are chosen by the last three characters of a path
  // in any letter case, whatever stands before them; empty for the others.
  std::string_view typeKey = {};
  // Endings of a file name that choose the format, in any letter case.
  std::span<const std::string_view> endings = {};
  // Endings that files of the format often have without choosing it (a
  // table saved as .csv): file dialogs and the completion offer them too.
  std::span<const std::string_view> usualEndings = {};
  // The fields a record read from this format shows; the rest stay empty.
  FieldSet shownFields;
  // Whether its writer keeps a record's properties; where not, the run
  // counts them and names them in a warning.
  bool holdsProperties;
  // Whether it keeps a property whose value is JSON null as null (an empty
  // cell of a table is one); where not, the run leaves such properties out.
  bool holdsNull = false;
  // Null where the format cannot be read or written.
  ReaderFactory makeReader;
  WriterFactory makeWriter;
  // Whether the first bytes of a file (unpacked, as much as 64 KiB) are this
  // format's.
  Identified (*identify)(std::string_view head) = nullptr;
  // The options that only this format reads.
  std::span<const FormatOption> options = {};

  bool canRead() const { return makeReader != nullptr; }
  bool canWrite() const { return makeWriter != nullptr; }
};

std::span<const FileFormat> FileFormats();

// The format of a command-line name, in any letter case; null if none.
const FileFormat* FormatNamed(std::string_view key);

// The format chosen by a path's last three characters (the whole path when
// it is shorter), as the window's batch mode chooses; null if none.
const FileFormat* FormatOfTypeKey(std::string_view path);

// The format of a path: by its last three characters, else by its ending.
const FileFormat* FormatOfPath(std::string_view path);

// The format whose content the first bytes of a file are: the one most sure
// of it, the first of the table among equals; null when none is.
const FileFormat* FormatOfContent(std::string_view head);
// How many bytes of a file FormatOfContent looks at.
inline constexpr std::size_t kIdentifyBytes = 64 * 1024;

// "dat, csv, asc": the names of the formats that can be read, or written.
std::string FormatNameList(bool forWriting);

}  // namespace poi
