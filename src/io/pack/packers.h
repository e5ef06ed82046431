#pragma once
// The packers and unpackers behind io/packing.h, one pair per packing.

#include <memory>
#include <string>
#include <string_view>

#include "io/byte_stream.h"

namespace poi {

std::unique_ptr<ByteSource> MakeGzipSource(ByteSource& raw, const std::string& path);
std::unique_ptr<ByteSink> MakeGzipSink(ByteSink& raw, const std::string& path);
std::unique_ptr<ByteSource> MakeBzip2Source(ByteSource& raw, const std::string& path);
std::unique_ptr<ByteSink> MakeBzip2Sink(ByteSink& raw, const std::string& path);
std::unique_ptr<ByteSource> MakeXzSource(ByteSource& raw, const std::string& path);
std::unique_ptr<ByteSink> MakeXzSink(ByteSink& raw, const std::string& path);
// The first entry whose name ends in ".kml" (any letter case), else the
// first entry.
std::unique_ptr<ByteSource> MakeZipSource(ByteSource& raw, const std::string& path);
std::unique_ptr<ByteSink> MakeZipSink(ByteSink& raw, const std::string& path, std::string_view entryName);

// The error for packed data that is damaged or ends too early, naming the
// file: "Die gzip-Daten sind beschädigt (…)".
[[noreturn]] void ThrowDamaged(std::string_view packing, const std::string& path, std::string_view detail = {});
[[noreturn]] void ThrowCutShort(std::string_view packing, const std::string& path);

// Blocks in which packed data is read and written.
inline constexpr std::size_t kPackBlock = 64 * 1024;

}  // namespace poi
