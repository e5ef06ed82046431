#pragma once
// yajl's push parser, fed block by block. Its callbacks reach a handler's
// methods directly (no virtual call per value: every key and number of a
// file passes here):
//   JsonNull(), JsonBoolean(bool), JsonNumber(text), JsonString(text),
//   JsonKey(text), JsonStartMap(), JsonEndMap(), JsonStartArray(),
//   JsonEndArray().
// A failure, the parser's or a handler's, becomes one exception; the
// parser's own is a PoiError in German with its line and column and a
// reason told from where in the structure the text broke off
// ("Fehlerhaftes JSON in Zeile 3, Spalte 7: …").

#include <yajl/yajl_parse.h>

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace poi {

class JsonPushParser {
 public:
  struct Options {
    // Several texts one after another (a sequence, one object per line).
    bool multipleValues = false;
    // yajl scans a string that spans blocks again from its start with
    // every block, which makes a huge string take quadratic time: a longer
    // one ends the parse. No field of a POI comes near.
    std::size_t maxStringBytes = 16 * 1024 * 1024;
  };

  template <typename Handler>
  JsonPushParser(Handler& handler, Options options) : JsonPushParser(&kCallbacks<Handler>, &handler, options) {}
  ~JsonPushParser();
  JsonPushParser(const JsonPushParser&) = delete;
  JsonPushParser& operator=(const JsonPushParser&) = delete;

  // Parses the next block. Throws PoiError, or whatever a handler threw;
  // the callbacks before the failure have run.
  void Feed(std::string_view block);
  // The end of the input: throws when the text is not complete.
  void Finish();
  // The line the parser has reached, from 1. During a callback: the line
  // of the value being handed over.
  std::uint64_t Line() const;
  // Whether any value has begun.
  bool started() const { return started_; }

 private:
  JsonPushParser(const yajl_callbacks* callbacks, void* handler, Options options);

  // What the parser handed over last, to tell what it expected next.
  enum class Last : std::uint8_t { Nothing, Open, Key, Value };

  // Every callback: notes where the parser is, runs the handler's method,
  // and keeps its failure, which cancels the parse.
  template <typename F>
  static int Call(void* self, Last last, int open, F&& f) {
    auto* p = static_cast<JsonPushParser*>(self);
    try {
      p->Mark(last, open);
      f(*p);
      return 1;
    } catch (...) {
      p->failure_ = std::current_exception();
      return 0;
    }
  }
  template <typename H>
  static H& HandlerOf(JsonPushParser& p) {
    return *static_cast<H*>(p.handler_);
  }
  template <typename H>
  static int OnNull(void* self) {
    return Call(self, Last::Value, 0, [](JsonPushParser& p) { HandlerOf<H>(p).JsonNull(); });
  }
  template <typename H>
  static int OnBoolean(void* self, int value) {
    return Call(self, Last::Value, 0, [=](JsonPushParser& p) { HandlerOf<H>(p).JsonBoolean(value != 0); });
  }
  template <typename H>
  [[gnu::flatten]] static int OnNumber(void* self, const char* text, std::size_t length) {
    return Call(self, Last::Value, 0, [=](JsonPushParser& p) { HandlerOf<H>(p).JsonNumber({text, length}); });
  }
  template <typename H>
  [[gnu::flatten]] static int OnString(void* self, const unsigned char* text, std::size_t length) {
    return Call(self, Last::Value, 0, [=](JsonPushParser& p) {
      HandlerOf<H>(p).JsonString({reinterpret_cast<const char*>(text), length});
    });
  }
  template <typename H>
  [[gnu::flatten]] static int OnKey(void* self, const unsigned char* text, std::size_t length) {
    return Call(self, Last::Key, 0, [=](JsonPushParser& p) {
      HandlerOf<H>(p).JsonKey({reinterpret_cast<const char*>(text), length});
    });
  }
  template <typename H>
  static int OnStartMap(void* self) {
    return Call(self, Last::Open, '{', [](JsonPushParser& p) { HandlerOf<H>(p).JsonStartMap(); });
  }
  template <typename H>
  static int OnEndMap(void* self) {
    return Call(self, Last::Value, -1, [](JsonPushParser& p) { HandlerOf<H>(p).JsonEndMap(); });
  }
  template <typename H>
  static int OnStartArray(void* self) {
    return Call(self, Last::Open, '[', [](JsonPushParser& p) { HandlerOf<H>(p).JsonStartArray(); });
  }
  template <typename H>
  static int OnEndArray(void* self) {
    return Call(self, Last::Value, -1, [](JsonPushParser& p) { HandlerOf<H>(p).JsonEndArray(); });
  }
  template <typename H>
  static constexpr yajl_callbacks kCallbacks = {OnNull<H>,       OnBoolean<H>, nullptr,         nullptr,
                                                OnNumber<H>,     OnString<H>,  OnStartMap<H>,   OnKey<H>,
                                                OnEndMap<H>,     OnStartArray<H>, OnEndArray<H>};

  // Where the value just handed over ends; `open` is '{' or '[' for a
  // container that begins, -1 for one that ends.
  void Mark(Last last, int open) {
    started_ = true;
    last_ = last;
    lastEnd_ = yajl_get_bytes_consumed(handle_);
    lastBlock_ = blocks_;
    if (open > 0) {
      open_.push_back(static_cast<char>(open));
    } else if (open < 0 && !open_.empty()) {
      open_.pop_back();
    }
  }

  void Check(yajl_status status, bool atEnd);
  [[noreturn]] void ThrowSyntax(bool atEnd);
  void LinesUpTo(std::size_t offset) const;
  // Column (in characters, from 1) of an offset of the current block.
  std::uint64_t ColumnAt(std::size_t offset);
  void EndBlock();

  yajl_handle handle_ = nullptr;
  void* handler_;
  const Options options_;
  std::exception_ptr failure_;
  bool started_ = false;

  // The containers open, '{' or '[', and the last value handed over.
  std::vector<char> open_;
  Last last_ = Last::Nothing;
  std::size_t lastEnd_ = 0;
  std::uint64_t lastBlock_ = 0;

  // The block being parsed, and how far its lines are counted.
  std::string_view block_;
  std::uint64_t blocks_ = 0;
  mutable std::size_t counted_ = 0;
  mutable std::uint64_t line_ = 0;
  // Characters since the last line end before the current block.
  std::uint64_t columnCarry_ = 0;

  // The string being measured across blocks.
  bool inString_ = false, escape_ = false;
  std::size_t stringLength_ = 0;
  std::size_t TooLong(std::string_view block);
};

}  // namespace poi
