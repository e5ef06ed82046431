// Zip archives (KMZ) through zlib's minizip, given our own I/O functions
// over a scratch file: a zip is read from its directory at its end and
// written with its sizes patched in behind each entry, so both sides need
// to seek, which a pipe cannot. The scratch file takes the archive on its
// way in, and on its way out until the archive is complete; then it is
// copied to the output, so that standard output, the write errors and a
// failed run's partial output behave as for every other format.

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "io/io_error.h"
#include "io/pack/packers.h"
#include "io/scratch_file.h"
#include "poi/ascii_case.h"

#if defined(_WIN32)
#include <io.h>
#include <stdlib.h>
#else
#include <unistd.h>
#endif

namespace poi {
namespace {

// ---- The scratch file as minizip's stream --------------------------------

// The system's error number of the last failed call on a descriptor.
int LastError() {
#if defined(_WIN32)
  return static_cast<int>(_doserrno);
#else
  return errno;
#endif
}

std::int64_t SeekFd(int fd, std::int64_t offset, int origin) {
#if defined(_WIN32)
  return _lseeki64(fd, offset, origin);
#else
  return ::lseek(fd, static_cast<off_t>(offset), origin);
#endif
}

long ReadFd(int fd, void* buffer, unsigned n) {
#if defined(_WIN32)
  return ::_read(fd, buffer, n);
#else
  return static_cast<long>(::read(fd, buffer, n));
#endif
}

long WriteFd(int fd, const void* data, unsigned n) {
#if defined(_WIN32)
  return ::_write(fd, data, n);
#else
  return static_cast<long>(::write(fd, data, n));
#endif
}

struct ScratchStream {
  int fd;
  bool failed = false;
};

voidpf ZCALLBACK OpenScratch(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadScratch(voidpf, voidpf stream, void* buffer, uLong n) {
  auto* s = static_cast<ScratchStream*>(stream);
  uLong done = 0;
  while (done < n) {
    const long got = ReadFd(s->fd, static_cast<char*>(buffer) + done, static_cast<unsigned>(n - done));
    if (got <= 0) {
      s->failed |= got < 0;
      break;
    }
    done += static_cast<uLong>(got);
  }
  return done;
}

uLong ZCALLBACK WriteScratch(voidpf, voidpf stream, const void* data, uLong n) {
  auto* s = static_cast<ScratchStream*>(stream);
  uLong done = 0;
  while (done < n) {
    const long put = WriteFd(s->fd, static_cast<const char*>(data) + done, static_cast<unsigned>(n - done));
    if (put <= 0) {
      s->failed = true;
      break;
    }
    done += static_cast<uLong>(put);
  }
  return done;
}

ZPOS64_T ZCALLBACK TellScratch(voidpf, voidpf stream) {
  const std::int64_t at = SeekFd(static_cast<ScratchStream*>(stream)->fd, 0, SEEK_CUR);
  return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

long ZCALLBACK SeekScratch(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR ? SEEK_CUR : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                                                                   : SEEK_SET;
  return SeekFd(static_cast<ScratchStream*>(stream)->fd, static_cast<std::int64_t>(offset), whence) < 0 ? -1 : 0;
}

int ZCALLBACK CloseScratch(voidpf, voidpf) { return 0; }

int ZCALLBACK ErrorOfScratch(voidpf, voidpf stream) { return static_cast<ScratchStream*>(stream)->failed ? 1 : 0; }

zlib_filefunc64_def FunctionsFor(ScratchStream& stream) {
  zlib_filefunc64_def f{};
  f.zopen64_file = OpenScratch;
  f.zread_file = ReadScratch;
  f.zwrite_file = WriteScratch;
  f.ztell64_file = TellScratch;
  f.zseek64_file = SeekScratch;
  f.zclose_file = CloseScratch;
  f.zerror_file = ErrorOfScratch;
  f.opaque = &stream;
  return f;
}

// ---- Reading ---------------------------------------------------------------

class ZipSource final : public ByteSource {
 public:
  ZipSource(ByteSource& raw, const std::string& path) : path_(path), stream_{scratch_.fd()} {
    // The whole archive into the scratch file first.
    std::unique_ptr<char[]> block(new char[kPackBlock]);
    for (;;) {
      const std::size_t got = raw.Read(block.get(), kPackBlock);
      if (got == 0) break;
      if (WriteScratch(nullptr, &stream_, block.get(), got) != got) ThrowIoError(LastError(), path_);
    }
    SeekFd(stream_.fd, 0, SEEK_SET);
    zlib_filefunc64_def functions = FunctionsFor(stream_);
    zip_ = unzOpen2_64(path_.c_str(), &functions);
    if (zip_ == nullptr) ThrowDamaged("zip", path_, "kein Verzeichnis am Ende");
    // A constructor that throws runs no destructor: the archive is closed
    // here.
    try {
      if (!FindEntry()) ThrowDamaged("zip", path_, "keine Datei darin");
      if (unzOpenCurrentFile(zip_) != UNZ_OK) ThrowDamaged("zip", path_, "Eintrag nicht lesbar");
    } catch (...) {
      unzClose(zip_);
      zip_ = nullptr;
      throw;
    }
  }

  ~ZipSource() override {
    if (zip_ == nullptr) return;
    unzCloseCurrentFile(zip_);
    unzClose(zip_);
  }

  std::size_t Read(char* buffer, std::size_t n) override {
    if (ended_) return 0;
    const int got = unzReadCurrentFile(zip_, buffer, static_cast<unsigned>(n < kPackBlock ? n : kPackBlock));
    if (got < 0) ThrowDamaged("zip", path_);
    if (got == 0) {
      ended_ = true;
      if (unzCloseCurrentFile(zip_) == UNZ_CRCERROR) ThrowDamaged("zip", path_, "Prüfsumme");
    }
    return static_cast<std::size_t>(got);
  }

 private:
  // The first entry that is a KML file, else the first entry at all.
  bool FindEntry() {
    if (unzGoToFirstFile(zip_) != UNZ_OK) return false;
    unz_file_pos first{};
    unzGetFilePos(zip_, &first);
    do {
      char name[1024];
      if (unzGetCurrentFileInfo64(zip_, nullptr, name, sizeof name, nullptr, 0, nullptr, 0) == UNZ_OK &&
          EndsWithFoldingAscii(name, ".kml")) {
        return true;
      }
    } while (unzGoToNextFile(zip_) == UNZ_OK);
    return unzGoToFilePos(zip_, &first) == UNZ_OK;
  }

  const std::string& path_;
  ScratchFile scratch_;
  ScratchStream stream_;
  unzFile zip_ = nullptr;
  bool ended_ = false;
};

// ---- Writing ---------------------------------------------------------------

class ZipSink final : public ByteSink {
 public:
  ZipSink(ByteSink& raw, const std::string& path, std::string_view entryName)
      : raw_(raw), path_(path), stream_{scratch_.fd()} {
    zlib_filefunc64_def functions = FunctionsFor(stream_);
    zip_ = zipOpen2_64(path_.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
    if (zip_ == nullptr) ThrowIoError(LastError(), path_);
    // No time of its own: the same records give the same archive.
    zip_fileinfo info{};
    info.tmz_date.tm_mday = 1;
    const std::string name(entryName);
    if (zipOpenNewFileInZip64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 1) != ZIP_OK) {
      Check(false);
    }
  }

  ~ZipSink() override {
    if (zip_ != nullptr) zipClose(zip_, nullptr);
  }

  void Write(const char* data, std::size_t n) override {
    Check(zipWriteInFileInZip(zip_, data, static_cast<unsigned>(n)) == ZIP_OK);
  }

  void Finish() override {
    if (zip_ == nullptr) return;
    zipFile zip = zip_;
    zip_ = nullptr;
    Check(zipCloseFileInZip(zip) == ZIP_OK);
    Check(zipClose(zip, nullptr) == ZIP_OK);
    // The complete archive goes to the output.
    SeekFd(stream_.fd, 0, SEEK_SET);
    std::unique_ptr<char[]> block(new char[kPackBlock]);
    for (;;) {
      const uLong got = ReadScratch(nullptr, &stream_, block.get(), kPackBlock);
      Check(!stream_.failed);
      if (got == 0) break;
      raw_.Write(block.get(), got);
    }
  }

 private:
  // A failure of the scratch file is a write error of the output.
  void Check(bool ok) const {
    if (!ok) ThrowIoError(LastError(), path_);
  }

  ByteSink& raw_;
  const std::string& path_;
  ScratchFile scratch_;
  ScratchStream stream_;
  zipFile zip_ = nullptr;
};

}  // namespace

std::unique_ptr<ByteSource> MakeZipSource(ByteSource& raw, const std::string& path) {
  return std::make_unique<ZipSource>(raw, path);
}

std::unique_ptr<ByteSink> MakeZipSink(ByteSink& raw, const std::string& path, std::string_view entryName) {
  return std::make_unique<ZipSink>(raw, path, entryName);
}

}  // namespace poi
