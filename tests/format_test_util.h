#pragma once
// Runs the format readers and writers on byte strings.

#include <string>

#include "formats/parse/text_reader.h"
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
