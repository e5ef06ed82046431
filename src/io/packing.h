#pragma once
// Packed files: gzip, bzip2 and xz streams, and zip archives (KMZ), known by
// their first bytes when read and by their name's ending when written.
// Streams are unpacked and packed block by block: memory does not grow
// with the file.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/byte_stream.h"

namespace poi {

enum class Packing { None, Gzip, Bzip2, Xz, Zip };

// The packing whose magic bytes a file starts with; None for anything else.
Packing PackingOfStart(std::string_view head);
// The packing that a name's ending asks for: .gz, .bz2, .xz, or .kmz and
// .zip; None without one.
Packing PackingOfName(std::string_view path);
// The name without the ending of its packing: "pois.gpx" for
// "pois.gpx.gz". A .kmz is a KML: "karte.kml" for "karte.kmz".
std::string NameWithoutPacking(std::string_view path);
// The endings of the packed forms of a file ending, for the patterns of
// file dialogs: ".gpx" gives ".gpx.gz", ".gpx.bz2", ".gpx.xz", ".gpx.zip",
// and ".kml" also ".kmz". An ending that is packed already has none.
std::vector<std::string> PackedEndings(std::string_view ending);
// "gzip", "bzip2", "xz", "zip": for messages.
std::string_view PackingName(Packing packing);

// A source of the unpacked bytes of `raw`, which starts with `head` (bytes
// already read from it). A zip needs to seek: it is given the whole file,
// the head included, through a scratch copy where `raw` is a pipe. `path`
// names the file in messages.
std::unique_ptr<ByteSource> MakeUnpacker(Packing packing, std::string_view head, ByteSource& raw,
                                         const std::string& path);

// A sink that packs what it is given and writes it to `raw`. For a zip, the
// one entry is named `entryName` ("doc.kml").
std::unique_ptr<ByteSink> MakePacker(Packing packing, ByteSink& raw, const std::string& path,
                                     std::string_view entryName);

}  // namespace poi
