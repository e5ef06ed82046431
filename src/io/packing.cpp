/*
 * Recognises a packing by a file's leading bytes or by its name's ending, converts names between
 * packed and unpacked forms, and builds the matching unpacking source or packing sink. kEndings is
 * the one table behind the name functions, and they scan it in its order. Unpacker copies the
 * head, joins it with the raw source in a PrefixedSource, and forwards every Read to the format's
 * source built on that.
 */
#include "io/packing.h"

#include <cstring>

#include "io/pack/packers.h"
#include "poi/ascii_case.h"
#include "poi/errors.h"

namespace poi {
namespace {

struct Ending {
  std::string_view ending;
  Packing packing;
};
constexpr Ending kEndings[] = {
    {".gz", Packing::Gzip}, {".bz2", Packing::Bzip2}, {".xz", Packing::Xz}, {".kmz", Packing::Zip}, {".zip", Packing::Zip},
};

// An unpacker together with the source of its packed bytes.
class Unpacker final : public ByteSource {
 public:
  // head_ is declared before packed_, so the copy already exists when packed_ is built from it,
  // and it outlives the caller's view.
  Unpacker(Packing packing, std::string_view head, ByteSource& raw, const std::string& path)
      : head_(head), packed_(head_, raw) {
    switch (packing) {
      case Packing::Gzip: unpacked_ = MakeGzipSource(packed_, path); break;
      case Packing::Bzip2: unpacked_ = MakeBzip2Source(packed_, path); break;
      case Packing::Xz: unpacked_ = MakeXzSource(packed_, path); break;
      case Packing::Zip: unpacked_ = MakeZipSource(packed_, path); break;
      case Packing::None: break;
    }
  }
  std::size_t Read(char* buffer, std::size_t n) override { return unpacked_->Read(buffer, n); }

 private:
  std::string head_;
  PrefixedSource packed_;
  std::unique_ptr<ByteSource> unpacked_;
};

}  // namespace

Packing PackingOfStart(std::string_view head) {
  // Enough of each header that a text file cannot start so by chance.
  if (head.starts_with("\x1F\x8B\x08")) return Packing::Gzip;
  // The size check comes first so that substr(4, 6) has six bytes to compare; a head shorter than
  // 10 bytes is never taken for bzip2.
  if (head.size() >= 10 && head.starts_with("BZh") && head[3] >= '1' && head[3] <= '9' &&
      (head.substr(4, 6) == "1AY&SY" || head.substr(4, 6) == "\x17\x72\x45\x38\x50\x90")) {
    return Packing::Bzip2;
  }
  // The length is given explicitly because the signature holds a NUL, at which a string_view made
  // from the plain literal would stop.
  if (head.starts_with(std::string_view("\xFD" "7zXZ\0", 6))) return Packing::Xz;
  if (head.starts_with(std::string_view("PK\x03\x04", 4))) return Packing::Zip;
  return Packing::None;
}

Packing PackingOfName(std::string_view path) {
  for (const Ending& e : kEndings) {
    // The first match in table order wins, and case is folded, so "POIS.GPX.GZ" gives Gzip.
    if (EndsWithFoldingAscii(path, e.ending)) return e.packing;
  }
  return Packing::None;
}

std::string NameWithoutPacking(std::string_view path) {
  // This is checked before the loop, which would only strip the ending: "Karte.KMZ" gives
  // "Karte.kml" here, not "Karte".
  if (EndsWithFoldingAscii(path, ".kmz")) return std::string(path.substr(0, path.size() - 4)) + ".kml";
  for (const Ending& e : kEndings) {
    if (EndsWithFoldingAscii(path, e.ending)) return std::string(path.substr(0, path.size() - e.ending.size()));
  }
  return std::string(path);
}

std::vector<std::string> PackedEndings(std::string_view ending) {
  std::vector<std::string> packed;
  // The check goes through PackingOfName, so a packed ending such as ".gpx.gz" also yields none.
  if (PackingOfName(ending) != Packing::None) return packed;
  for (const Ending& e : kEndings) {
    // A .kmz is a packed .kml by its own name, not by one added.
    if (e.ending == ".kmz") {
      if (EqualFoldingAscii(ending, ".kml")) packed.emplace_back(e.ending);
      continue;
    }
    // Table order decides the list: ".kml" gives ".kml.gz", ".kml.bz2", ".kml.xz", ".kmz",
    // ".kml.zip".
    packed.push_back(std::string(ending) + std::string(e.ending));
  }
  return packed;
}

std::string_view PackingName(Packing packing) {
  switch (packing) {
    case Packing::Gzip: return "gzip";
    case Packing::Bzip2: return "bzip2";
    case Packing::Xz: return "xz";
    case Packing::Zip: return "zip";
    case Packing::None: break;
  }
  // None gives an empty view.
  return {};
}

std::unique_ptr<ByteSource> MakeUnpacker(Packing packing, std::string_view head, ByteSource& raw,
                                         const std::string& path) {
  return std::make_unique<Unpacker>(packing, head, raw, path);
}

std::unique_ptr<ByteSink> MakePacker(Packing packing, ByteSink& raw, const std::string& path,
                                     std::string_view entryName) {
  switch (packing) {
    case Packing::Gzip: return MakeGzipSink(raw, path);
    case Packing::Bzip2: return MakeBzip2Sink(raw, path);
    case Packing::Xz: return MakeXzSink(raw, path);
    case Packing::Zip: return MakeZipSink(raw, path, entryName);
    case Packing::None: break;
  }
  // None gives a null pointer, so a caller must check before writing through the result.
  return nullptr;
}

void ThrowDamaged(std::string_view packing, const std::string& path, std::string_view detail) {
  std::string text = "Die " + std::string(packing) + "-Daten sind beschädigt";
  // A detail appears in parentheses only when one is given; an empty one leaves the sentence bare.
  if (!detail.empty()) text.append(" (").append(detail).append(")");
  throw IoError::OfContent(std::move(text), path);
}

void ThrowCutShort(std::string_view packing, const std::string& path) {
  throw IoError::OfContent("Die " + std::string(packing) + "-Daten enden zu früh; die Datei ist abgeschnitten",
                           path);
}

}  // namespace poi
