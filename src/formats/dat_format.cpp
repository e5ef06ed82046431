#include "formats/dat_format.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "formats/little_endian.h"
#include "poi/errors.h"

namespace poi {
namespace {

constexpr std::string_view kBlock8("\x01\0\0\0\0\0\0\0", 8);
constexpr std::string_view kBlock16("\0\0\0\0\x02\0\0\0\x20\0\0\0\0\0\0\0", 16);
// An empty text is written as a single blank: readers of the format expect
// no empty strings.
constexpr std::string_view kEmptyString("\x20\0\0\0", 4);

constexpr TextField kDatOrder[kDatTextCount] = {
    TextField::Header, TextField::Name,   TextField::Remark,   TextField::HouseNumber, TextField::Street,
    TextField::City,   TextField::Extra7, TextField::PostCode, TextField::Extra9};
constexpr Coord kCoordOrder[kCoordCount] = {Coord::X, Coord::Y, Coord::X2, Coord::Y2};

// Reads units up to and including the terminator. Only the first byte of a
// unit counts: a unit whose first byte is zero ends the string whatever its
// second byte. The end of the file ends a string as well.
void ReadString(InputFile& in, std::string& text) {
  text.clear();
  for (;;) {
    if (in.AtEnd()) return;
    std::string_view chunk = in.Available();
    std::size_t i = 0;
    for (; i + 1 < chunk.size(); i += 2) {
      if (chunk[i] == 0) {
        in.Consume(i + 2);
        return;
      }
      text.push_back(chunk[i]);
    }
    in.Consume(i);
    if (i < chunk.size()) {
      // A unit split across two buffer fills, or cut off by the end of the
      // file: its first byte is all that counts.
      char first = chunk[i];
      in.Consume(1);
      if (first == 0) {
        if (!in.AtEnd()) in.Consume(1);
        return;
      }
      text.push_back(first);
      if (!in.AtEnd()) in.Consume(1);
    }
  }
}

bool IsSignalingNaN(double v) {
  constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 51;
  return std::isnan(v) && !(std::bit_cast<std::uint64_t>(v) & kQuietBit);
}

void Skip(InputFile& in, std::size_t n) {
  while (n > 0 && !in.AtEnd()) {
    std::size_t take = std::min(n, in.Available().size());
    in.Consume(take);
    n -= take;
  }
}

}  // namespace

void ReadDatRecord(InputFile& in, PoiRecord& record) {
  thread_local std::string text;
  for (TextField f : kDatOrder) {
    ReadString(in, text);
    record.SetText(f, text);
  }
  Skip(in, kBlock8.size());
  for (Coord c : kCoordOrder) {
    // Bytes missing at the end of the file stay zero.
    unsigned char bytes[8] = {};
    in.Read(bytes, sizeof bytes);
    double v = DoubleFromLE(bytes);
    if (IsSignalingNaN(v)) {
      // The value is there, but it cannot be shown.
      record.SetCoord(c, v);
      throw FloatInvalidError();
    }
    record.SetCoordShown(c, v);
  }
  Skip(in, kBlock16.size());
}

void WriteDatRecord(OutputFile& out, const PoiRecord& record) {
  std::string& b = out.Buffer();
  for (TextField f : kDatOrder) {
    const std::string& text = record.text(f);
    if (text.empty()) {
      b += kEmptyString;
      continue;
    }
    std::size_t at = b.size();
    b.resize(at + 2 * (text.size() + 1));
    char* p = b.data() + at;
    for (char c : text) {
      *p++ = c;
      *p++ = 0;
    }
    p[0] = p[1] = 0;
  }
  b += kBlock8;
  for (Coord c : kCoordOrder) AppendDoubleLE(b, record.coord(c));
  b += kBlock16;
  out.RecordDone();
}

}  // namespace poi
