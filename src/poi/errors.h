#pragma once
// Every failure of the converter is one of these exceptions. what() is the
// exact text the user sees, in UTF-8 like every other text of the core.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace poi {

class PoiError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An I/O failure, identified by the classic DOS-style error number
// (2 file not found, 3 invalid file name, 5 access denied, 101 disk full...).
class IoError : public PoiError {
 public:
  // An error with one of the system's own numbers and its text.
  explicit IoError(int code, std::string path = {});
  // Any other failure: "E/A-Fehler <errnum>".
  static IoError Unmapped(int errnum, std::string path = {});
  // A failure of a file's content rather than of the system: packed data
  // that is damaged or cut short. Its code is 0.
  static IoError OfContent(std::string text, std::string path);

  int code() const noexcept { return code_; }
  // The file the failing operation worked on, when known; empty otherwise.
  const std::string& path() const noexcept { return path_; }

  static std::string TextFor(int code);

 private:
  IoError(int code, std::string text, std::string path);
  int code_;
  std::string path_;
};

// A coordinate text that is no number.
class ConversionError : public PoiError {
 public:
  explicit ConversionError(std::string_view text);
};

class FloatInvalidError : public PoiError {
 public:
  FloatInvalidError();
};

class FloatDivideByZeroError : public PoiError {
 public:
  FloatDivideByZeroError();
};

class FloatOverflowError : public PoiError {
 public:
  FloatOverflowError();
};

class IntOverflowError : public PoiError {
 public:
  IntOverflowError();
};

// A text that cannot become Windows-1252: malformed UTF-8, or under the
// Error policy a character that Windows-1252 lacks. The front end adds the
// record number and, where known, the line and the column.
class EncodingError : public PoiError {
 public:
  // "Zeichen U+1F600 im Feld Name hat keine Entsprechung in Windows-1252 (--unmappable translit oder replace)"
  static EncodingError Unmappable(char32_t codePoint, std::string_view field, std::uint64_t line,
                                  std::uint64_t column);
  // "Ungültiges UTF-8 im Feld Name (Byte 0xC3)", byte being the first of
  // the malformed sequence.
  static EncodingError Malformed(unsigned char byte, std::string_view field, std::uint64_t line,
                                 std::uint64_t column);

  bool malformed() const noexcept { return malformed_; }
  // The character without a Windows-1252 code, or the malformed byte.
  char32_t codePoint() const noexcept { return malformed_ ? 0 : value_; }
  unsigned char byte() const noexcept { return malformed_ ? static_cast<unsigned char>(value_) : 0; }
  // The field as the caller named it; may be empty.
  const std::string& field() const noexcept { return field_; }
  // 0 when unknown; the column counts characters from 1.
  std::uint64_t line() const noexcept { return line_; }
  std::uint64_t column() const noexcept { return column_; }

 private:
  EncodingError(std::string text, bool malformed, char32_t value, std::string_view field, std::uint64_t line,
                std::uint64_t column);
  bool malformed_;
  char32_t value_;
  std::string field_;
  std::uint64_t line_;
  std::uint64_t column_;
};

// The run ended early because it was asked to (Ctrl-C, SIGTERM).
class InterruptedError : public PoiError {
 public:
  InterruptedError();
};

// The run's own message when input and output would be one file.
inline constexpr std::string_view kSameFileMessage = "Eingabefile darf nicht gleich Ausgabefile sein";

}  // namespace poi
