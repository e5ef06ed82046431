#include "formats/dat/dat_format.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "formats/dat/little_endian.h"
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
// second byte. The end of the file ends a string as well. Returns the first
// unit whose second byte is not zero, or 0.
std::uint16_t ReadString(InputFile& in, std::string& text) {
  text.clear();
  std::uint16_t high = 0;
  auto unit = [](char first, char second) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(first) | static_cast<unsigned char>(second) << 8);
  };
  // The first unit above 0xFF among whole units in the buffer: the second
  // bytes are only gathered in the loop, and looked at again when one of
  // them was not zero.
  auto noteFirst = [&](std::string_view chunk, std::size_t end, char seconds) {
    if (seconds == 0 || high != 0) return;
    for (std::size_t j = 0; j < end; j += 2) {
      if (chunk[j + 1] != 0) {
        high = unit(chunk[j], chunk[j + 1]);
        return;
      }
    }
  };
  for (;;) {
    if (in.AtEnd()) return high;
    std::string_view chunk = in.Available();
    std::size_t i = 0;
    char seconds = 0;
#if defined(__SSE2__)
    // Eight units at a time: their first bytes, packed, and where the first
    // unit whose first byte is zero stands. Second bytes are only gathered;
    // units past the terminator may add to them, which costs noteFirst a
    // look but never finds a unit that is not part of the string.
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i zero = _mm_setzero_si128();
    __m128i highs = zero;
    for (; i + 16 <= chunk.size(); i += 16) {
      const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk.data() + i));
      highs = _mm_or_si128(highs, _mm_andnot_si128(lowBytes, raw));
      const __m128i units = _mm_and_si128(raw, lowBytes);
      const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
      const std::size_t count = ends ? std::countr_zero(ends) / 2 : 8;
      const std::size_t at = text.size();
      text.resize(at + 8);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(text.data() + at), _mm_packus_epi16(units, units));
      text.resize(at + count);
      if (ends) {
        const std::size_t end = i + 2 * count + 2;
        noteFirst(chunk, end, _mm_movemask_epi8(_mm_cmpeq_epi8(highs, zero)) != 0xFFFF);
        in.Consume(end);
        return high;
      }
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(highs, zero)) != 0xFFFF) seconds = 1;
#endif
    for (; i + 1 < chunk.size(); i += 2) {
      seconds |= chunk[i + 1];
      if (chunk[i] == 0) {
        noteFirst(chunk, i + 2, seconds);
        in.Consume(i + 2);
        return high;
      }
      text.push_back(chunk[i]);
    }
    noteFirst(chunk, i, seconds);
    in.Consume(i);
    if (i < chunk.size()) {
      // A unit split across two buffer fills, or cut off by the end of the
      // file: its first byte is all that counts.
      char first = chunk[i];
      in.Consume(1);
      if (!in.AtEnd()) {
        const char second = in.Available().front();
        if (second != 0 && high == 0) high = unit(first, second);
        in.Consume(1);
      }
      if (first == 0) return high;
      text.push_back(first);
    }
  }
}

// Writes each byte of text followed by a zero byte; returns the end.
char* WidenInto(std::string_view text, char* out) {
  const char* p = text.data();
  const std::size_t n = text.size();
#if defined(__SSE2__)
  // Blocks of 16 and 8 characters interleaved with zero bytes. The last
  // block is taken flush with the end of the text and may overlap the one
  // before it: the overlap is written twice with the same bytes, and
  // nothing outside the text is read.
  const __m128i zero = _mm_setzero_si128();
  auto widen8 = [&](std::size_t at) {
    const __m128i chars = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + at));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at), _mm_unpacklo_epi8(chars, zero));
  };
  if (n >= 16) {
    auto widen16 = [&](std::size_t at) {
      const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at), _mm_unpacklo_epi8(chars, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * at + 16), _mm_unpackhi_epi8(chars, zero));
    };
    for (std::size_t at = 0; at + 16 <= n; at += 16) widen16(at);
    widen16(n - 16);
    return out + 2 * n;
  }
  if (n >= 8) {
    widen8(0);
    widen8(n - 8);
    return out + 2 * n;
  }
#endif
  for (std::size_t i = 0; i < n; ++i) {
    out[2 * i] = p[i];
    out[2 * i + 1] = 0;
  }
  return out + 2 * n;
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

DatHighUnit ReadDatRecord(InputFile& in, PoiRecord& record) {
  thread_local std::string text;
  DatHighUnit high;
  for (TextField f : kDatOrder) {
    const std::uint16_t unit = ReadString(in, text);  // ends before any zero byte
    if (unit != 0 && high.unit == 0) high = {f, unit};
    AssignCp1252(record, f, text);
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
  return high;
}

void WriteDatRecord(OutputFile& out, const PoiRecord& record, TextOut& textOut) {
  // The texts in Windows-1252: most are ASCII and are used as they are.
  thread_local std::string scratch[kDatTextCount];
  std::string_view texts[kDatTextCount];
  // The whole record is sized first and built in place in one go.
  std::size_t size = kBlock8.size() + kCoordCount * 8 + kBlock16.size();
  for (std::size_t i = 0; i < kDatTextCount; ++i) {
    texts[i] = textOut.Cp1252(record.text(kDatOrder[i]), kDatOrder[i], scratch[i]);
    const std::size_t n = texts[i].size();
    size += n == 0 ? kEmptyString.size() : 2 * (n + 1);
  }
  std::string& b = out.Buffer();
  const std::size_t at = b.size();
  b.resize(at + size);
  char* p = b.data() + at;
  for (std::string_view text : texts) {
    if (text.empty()) {
      p = std::copy(kEmptyString.begin(), kEmptyString.end(), p);
      continue;
    }
    p = WidenInto(text, p);
    *p++ = 0;
    *p++ = 0;
  }
  p = std::copy(kBlock8.begin(), kBlock8.end(), p);
  for (Coord c : kCoordOrder) p = StoreDoubleLE(p, record.coord(c));
  std::copy(kBlock16.begin(), kBlock16.end(), p);
  out.RecordDone();
}

namespace {

class DatReader final : public RecordReader {
 public:
  DatReader(InputFile& in, RunNotes& notes) : in_(in), notes_(notes) {}
  bool Read(PoiRecord& record, const FormatSettings&) override {
    const DatHighUnit high = ReadDatRecord(in_, record);
    if (high.unit != 0) {
      notes_.Warn(Warning::DatHighByte, [&high] {
        char text[120];
        const std::string_view field = TextFieldName(high.field);
        std::snprintf(text, sizeof text, "Feld %.*s enthält die Einheit 0x%04X; ", static_cast<int>(field.size()),
                      field.data(), static_cast<unsigned>(high.unit));
        return std::string(text).append((high.unit & 0xFF) == 0
                                            ? "sie beendet den Text, der Rest rückt ins nächste Feld"
                                            : "nur ihr unteres Byte wird gelesen");
      });
    }
    return true;
  }
  bool AtEnd() override { return in_.AtEnd(); }

 private:
  InputFile& in_;
  RunNotes& notes_;
};

class DatWriter final : public RecordWriter {
 public:
  DatWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes)
      : out_(out), text_(false, settings.unmappable, notes) {}
  void Write(const PoiRecord& record, const FormatSettings&) override { WriteDatRecord(out_, record, text_); }

 private:
  OutputFile& out_;
  TextOut text_;
};

}  // namespace

std::unique_ptr<RecordReader> MakeDatReader(InputFile& in, const FormatSettings&, RunNotes& notes) {
  return std::make_unique<DatReader>(in, notes);
}

std::unique_ptr<RecordWriter> MakeDatWriter(OutputFile& out, const FormatSettings& settings, RunNotes& notes) {
  return std::make_unique<DatWriter>(out, settings, notes);
}

}  // namespace poi
