#pragma once
// libxml2's SAX2 push parser, fed block by block and set up for files from
// strangers: no network, no DTD loading, no entity declarations (so neither
// external entities nor entity expansion can reach a file or blow up
// memory), and no substitution of entities. Its callbacks reach a Handler;
// a failure, the parser's or a handler's, becomes one PoiError in German
// with the line where it arose.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace poi {

// The attributes of a start tag.
class XmlAttributes {
 public:
  XmlAttributes(const unsigned char** attributes, int count) : attributes_(attributes), count_(count) {}
  // The value of the attribute with this local name, whatever its
  // namespace; false when there is none.
  bool Find(std::string_view local, std::string& value) const;

 private:
  const unsigned char** attributes_;
  int count_;
};

class XmlPushParser {
 public:
  class Handler {
   public:
    virtual ~Handler() = default;
    // `ns` is the namespace URI, empty when there is none.
    virtual void StartElement(std::string_view local, std::string_view ns, const XmlAttributes& attributes) = 0;
    virtual void EndElement(std::string_view local, std::string_view ns) = 0;
    // Character data, in pieces; CDATA sections included, their line ends
    // made LF as everywhere else.
    virtual void Characters(std::string_view text) = 0;
  };

  explicit XmlPushParser(Handler& handler);
  ~XmlPushParser();
  XmlPushParser(const XmlPushParser&) = delete;
  XmlPushParser& operator=(const XmlPushParser&) = delete;

  // Parses the next block. Throws PoiError, or whatever a handler threw.
  void Feed(std::string_view block);
  // The end of the input: throws when the document is not complete.
  void Finish();
  // The line the parser has reached, or where it failed.
  std::uint64_t Line() const;
  // The namespace prefix of the element whose StartElement runs, as the
  // file writes it ("gpxx"); empty for none. Valid only during that call.
  std::string_view ElementPrefix() const { return prefix_; }

 private:
  static void OnStart(void* self, const unsigned char* local, const unsigned char* prefix, const unsigned char* uri,
                      int nbNamespaces, const unsigned char** namespaces, int nbAttributes, int nbDefaulted,
                      const unsigned char** attributes);
  static void OnEnd(void* self, const unsigned char* local, const unsigned char* prefix, const unsigned char* uri);
  static void OnCharacters(void* self, const unsigned char* text, int length);
  static void OnCdata(void* self, const unsigned char* text, int length);
  void Deliver(std::string_view text);
  bool EndsCdataSection(std::string_view piece) const;
  static void OnEntityDeclaration(void* self, const unsigned char* name, int type, const unsigned char* publicId,
                                  const unsigned char* systemId, unsigned char* content);
  static void OnError(void* self, void* error);
  void Stop(std::exception_ptr failure);
  void Parse(const char* data, int size, bool last);

  Handler& handler_;
  void* context_ = nullptr;  // xmlParserCtxtPtr
  std::exception_ptr failure_;
  std::uint64_t failureLine_ = 0;
  // Elements open; -1 until the first one starts.
  int depth_ = -1;
  std::string_view prefix_;
  // CDATA as the parser hands it on keeps its line ends; they become LF
  // here, into `cdata_`. `cdataCr_`: the last piece ended with a CR, whose
  // LF may open the next piece.
  std::string cdata_;
  bool cdataCr_ = false;
};

// A handler that keeps count of the depth of elements and collects the
// character data of one element at a time, into a string of its choice.
// StartElement calls Enter() first, EndElement calls Leave() last.
class XmlTextCollector : public XmlPushParser::Handler {
 protected:
  void Enter() { ++depth_; }
  void Leave() {
    if (depth_ == collectDepth_) collected_ = nullptr, collectDepth_ = 0;
    --depth_;
  }
  // Collects the text of the element just entered into `slot`, emptied
  // first. Text in elements inside it is no part of it.
  void Collect(std::string& slot) {
    slot.clear();
    collected_ = &slot;
    collectDepth_ = depth_;
  }
  int depth() const { return depth_; }

 private:
  void Characters(std::string_view text) final {
    if (collected_ != nullptr && depth_ == collectDepth_) collected_->append(text);
  }

  int depth_ = 0;
  int collectDepth_ = 0;
  std::string* collected_ = nullptr;
};

}  // namespace poi
