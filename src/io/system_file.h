#pragma once
// The little that the converter asks of the operating system about files:
// open, read, write and close them, turn a failure into the user's message,
// and tell whether two paths name one file. There is one side for POSIX and
// one for Windows; both behave alike, and paths are UTF-8 on both.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace poi {

class SystemFile {
 public:
  SystemFile() = default;
  ~SystemFile() { Release(); }
  SystemFile(const SystemFile&) = delete;
  SystemFile& operator=(const SystemFile&) = delete;

  // Opens an existing file for reading, sharing it with other readers.
  // Throws IoError; a folder is refused as access denied.
  void OpenForReading(const std::string& path);
  // Creates a file for writing, or empties an existing one, sharing it with
  // readers. Throws IoError.
  void CreateForWriting(const std::string& path);
  // Standard input or output, in binary mode, named "-" in messages. They
  // stay open when this object lets go of them.
  void UseStandardInput();
  void UseStandardOutput();

  bool IsOpen() const { return handle_ != kNoHandle; }
  // The path given when opening, for messages.
  const std::string& path() const { return path_; }

  // Reads up to n bytes; 0 only at the end of the file. Throws IoError.
  std::size_t Read(char* buffer, std::size_t n);
  // Writes up to n bytes and returns how many were written, at least one.
  // Throws IoError.
  std::size_t Write(const char* data, std::size_t n);
  // Closes the file. Throws IoError when the system reports a failure that
  // surfaced only now.
  void Close();
  // Closes the file, ignoring any failure.
  void Release() noexcept;

 private:
  // A file descriptor on POSIX, a HANDLE on Windows.
  using Handle = std::intptr_t;
  static constexpr Handle kNoHandle = -1;

  Handle handle_ = kNoHandle;
  bool owned_ = false;
  std::string path_;
};

// What makes a file the same file under any name: its volume (device) and
// its number there (inode, or file index).
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  // A plain file on disk, as opposed to a pipe, a terminal or a device.
  bool regular = false;

  bool SameFileAs(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};

// The identity of the file a path names; none when it cannot be found.
std::optional<FileIdentity> IdentityOf(const std::string& path);
// The identity of what standard input, or output, is connected to.
std::optional<FileIdentity> IdentityOfStandardStream(bool output);

}  // namespace poi
