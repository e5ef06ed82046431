#pragma once
// Every failure of the converter is one of these exceptions. what() is the
// exact text the user sees, in Windows-1252 like every other text of the
// core; the front ends convert it for display.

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

// The run's own message when input and output would be one file.
inline constexpr std::string_view kSameFileMessage = "Eingabefile darf nicht gleich Ausgabefile sein";

}  // namespace poi
