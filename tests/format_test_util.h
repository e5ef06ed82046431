#pragma once
// Runs the format readers and writers on byte strings.

#include <string>

#include "formats/parse/text_reader.h"
#include "formats/run_notes.h"
#include "formats/text_out.h"
#include "io/input_file.h"
#include "io/output_file.h"
#include "poi/poi_record.h"
#include "test_util.h"

namespace poi::test {

// An input file holding the given bytes, opened for reading.
class InputOf {
 public:
  explicit InputOf(std::string_view bytes) {
    WriteFile(dir_ / "in", bytes);
    file.Open(dir_ / "in");
  }
  TempDir dir_;
  InputFile file;
  TextReader text{file};
};

// The record's texts as the classic formats write them: Windows-1252, with
// an error for a character that it lacks.
inline TextOut& Cp1252Text() {
  static RunNotes notes;
  static TextOut out(false, Unmappable::Error, notes);
  return out;
}

// Collects what a writer writes; bytes() closes the file and returns them.
class OutputCollector {
 public:
  OutputCollector() { file.Create(dir_ / "out"); }
  std::string bytes() {
    file.Close();
    return ReadFile(dir_ / "out");
  }
  TempDir dir_;
  OutputFile file;
};

}  // namespace poi::test
