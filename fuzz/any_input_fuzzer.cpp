// Any bytes as a file that nobody names the format of: unpacked by its
// magic bytes (gzip, bzip2, xz, zip), known by its content, and read by the
// format that recognised it, record by record, as a run reads a file given
// without --from. The input's first byte picks the read buffer's size and
// whether lines and areas are read too.

#include <cstdint>
#include <string_view>

#include "formats/format_table.h"
#include "fuzz_input.h"
#include "poi/errors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace poi;
  if (size == 0) return 0;
  static fuzz::MemoryFile file("any-in");
  static fuzz::Readers readers;
  file.Set(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  InputFile& in = readers.For(data[0]);
  try {
    in.Open(file.path());
    const FileFormat* format = in.AtEnd() ? nullptr : FormatOfContent(in.Peek(kIdentifyBytes));
    if (format != nullptr) {
      FormatSettings settings;
      settings.areas = (data[0] & 0x80) != 0;
      RunNotes notes;
      auto reader = format->makeReader(in, settings, notes);
      reader->Begin();
      PoiRecord record;
      while (!reader->AtEnd()) {
        record.Clear();
        if (!reader->Read(record, settings)) break;
      }
      reader->End();
    }
  } catch (const PoiError&) {
    // The run would end here, with its message.
  }
  in.Close();
  return 0;
}
