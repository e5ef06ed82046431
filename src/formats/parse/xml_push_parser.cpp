#include "formats/parse/xml_push_parser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <cstring>
#include <limits>

#include "poi/errors.h"

namespace poi {
namespace {

std::string_view View(const xmlChar* s) {
  return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

// The parser's own words are English; the common faults get German ones.
// `depth` is the number of elements open, -1 before the first.
std::string GermanText(const xmlError& e, int depth) {
  switch (e.code) {
    case XML_ERR_DOCUMENT_EMPTY: return "Die Datei enthält kein XML";
    case XML_ERR_DOCUMENT_END:
      // The push parser says the same when the input ends too early.
      if (depth < 0) return "Die Datei enthält kein XML";
      if (depth > 0) return "Das Dokument endet mitten in einem Element";
      return "Nach dem Ende des Dokuments folgt noch etwas";
    case XML_ERR_TAG_NAME_MISMATCH: return "End-Tag passt nicht zum Start-Tag";
    case XML_ERR_TAG_NOT_FINISHED: return "Das Dokument endet mitten in einem Element";
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_INVALID_CHARREF: return "Ungültiges Zeichen";
    case XML_ERR_INVALID_ENCODING: return "Ungültige Zeichenkodierung";
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY: return "Unbekannte Entität";
    case XML_ERR_LT_IN_ATTRIBUTE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_REDEFINED: return "Fehlerhaftes Attribut";
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_NAME_REQUIRED: return "Fehlerhaftes Tag";
    case XML_NS_ERR_UNDEFINED_NAMESPACE: return "Unbekanntes Namensraum-Präfix";
    default: break;
  }
  std::string text = "Fehlerhaftes XML (";
  std::string_view message = e.message ? std::string_view(e.message) : std::string_view("Fehler");
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.remove_suffix(1);
  return text.append(message).append(")");
}


// Nothing from outside the document is ever loaded.
xmlParserInputPtr NoExternalEntities(const char*, const char*, xmlParserCtxtPtr) { return nullptr; }

}  // namespace

bool XmlAttributes::Find(std::string_view local, std::string& value) const {
  for (int i = 0; i < count_; ++i) {
    const unsigned char* const* a = attributes_ + 5 * i;
    if (View(a[0]) != local) continue;
    // Without entity substitution the parser hands out "&#38;" for each
    // "&amp;" in an attribute value.
    constexpr std::string_view kAmpersand = "&#38;";
    std::string_view rest(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
    value.clear();
    for (std::size_t at = rest.find(kAmpersand); at != std::string_view::npos; at = rest.find(kAmpersand)) {
      value.append(rest.substr(0, at)).push_back('&');
      rest.remove_prefix(at + kAmpersand.size());
    }
    value.append(rest);
    return true;
  }
  return false;
}

XmlPushParser::XmlPushParser(Handler& handler) : handler_(handler) {
  xmlSetExternalEntityLoader(NoExternalEntities);
  xmlSAXHandler sax;
  std::memset(&sax, 0, sizeof sax);
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStart;
  sax.endElementNs = OnEnd;
  sax.characters = OnCharacters;
  sax.cdataBlock = OnCdata;
  sax.entityDecl = OnEntityDeclaration;
  sax.serror = reinterpret_cast<xmlStructuredErrorFunc>(OnError);
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, this, nullptr, 0, nullptr);
  if (ctxt == nullptr) throw std::bad_alloc();
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
  context_ = ctxt;
}

XmlPushParser::~XmlPushParser() {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context_);
  // A document type declaration makes the parser start a document of its
  // own, which it leaves to its caller.
  if (ctxt->myDoc != nullptr) xmlFreeDoc(ctxt->myDoc);
  xmlFreeParserCtxt(ctxt);
}

void XmlPushParser::Stop(std::exception_ptr failure) {
  if (failure_) return;
  failure_ = failure;
  if (failureLine_ == 0) failureLine_ = Line();
  xmlStopParser(static_cast<xmlParserCtxtPtr>(context_));
}

// C code lies between the parser and these callbacks: nothing may be thrown
// through it. A failure is kept and the parser stopped.
void XmlPushParser::OnStart(void* self, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int,
                            const xmlChar**, int nbAttributes, int, const xmlChar** attributes) {
  auto* p = static_cast<XmlPushParser*>(self);
  p->cdataCr_ = false;
  p->depth_ = p->depth_ < 0 ? 1 : p->depth_ + 1;
  if (p->failure_) return;
  p->prefix_ = View(prefix);
  try {
    p->handler_.StartElement(View(local), View(uri), XmlAttributes(attributes, nbAttributes));
  } catch (...) {
    p->Stop(std::current_exception());
  }
  p->prefix_ = {};
}

void XmlPushParser::OnEnd(void* self, const xmlChar* local, const xmlChar*, const xmlChar* uri) {
  auto* p = static_cast<XmlPushParser*>(self);
  p->cdataCr_ = false;
  --p->depth_;
  if (p->failure_) return;
  try {
    p->handler_.EndElement(View(local), View(uri));
  } catch (...) {
    p->Stop(std::current_exception());
  }
}

void XmlPushParser::OnCharacters(void* self, const xmlChar* text, int length) {
  auto* p = static_cast<XmlPushParser*>(self);
  p->cdataCr_ = false;
  p->Deliver({reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)});
}

// XML's line ends hold in CDATA sections too: CR LF and a lone CR are LF
// (a CR wanted in the text is written as &#13; outside CDATA).
void XmlPushParser::OnCdata(void* self, const xmlChar* text, int length) {
  auto* p = static_cast<XmlPushParser*>(self);
  std::string_view piece(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
  if (p->cdataCr_ && piece.starts_with('\n')) piece.remove_prefix(1);
  p->cdataCr_ = false;
  if (piece.empty()) return;
  if (piece.find('\r') == std::string_view::npos) {
    p->Deliver(piece);
    return;
  }
  p->cdata_.clear();
  bool cr = false;
  for (char c : piece) {
    if (c == '\n' && cr) {
      cr = false;
      continue;
    }
    cr = c == '\r';
    p->cdata_.push_back(cr ? '\n' : c);
  }
  p->cdataCr_ = cr && !p->EndsCdataSection(piece);
  p->Deliver(p->cdata_);
}

// Whether the parser's input goes on with "]]>" after this piece: then the
// next piece is another section's, which a CR here has no part in. A piece
// that is no view into the input is taken to go on.
bool XmlPushParser::EndsCdataSection(std::string_view piece) const {
  const xmlParserInput* in = static_cast<const xmlParserCtxt*>(context_)->input;
  if (in == nullptr || in->base == nullptr) return false;
  const auto* at = reinterpret_cast<const xmlChar*>(piece.data() + piece.size());
  return reinterpret_cast<const xmlChar*>(piece.data()) >= in->base && at <= in->end && in->end - at >= 3 &&
         std::memcmp(at, "]]>", 3) == 0;
}

void XmlPushParser::Deliver(std::string_view text) {
  if (failure_) return;
  try {
    handler_.Characters(text);
  } catch (...) {
    Stop(std::current_exception());
  }
}

void XmlPushParser::OnEntityDeclaration(void* self, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
  auto* p = static_cast<XmlPushParser*>(self);
  p->Stop(std::make_exception_ptr(PoiError("Entitätsdeklarationen sind nicht erlaubt")));
}

void XmlPushParser::OnError(void* self, void* error) {
  auto* p = static_cast<XmlPushParser*>(self);
  const auto* e = static_cast<const xmlError*>(error);
  if (e->level < XML_ERR_ERROR || p->failure_) return;
  // A name with two colons ("ogr:name:de", as GDAL writes a field
  // "name:de") breaks only the rules of namespaces; the parser goes on
  // with the whole name after the prefix as the local name.
  if (e->domain == XML_FROM_NAMESPACE && e->code == XML_NS_ERR_QNAME) return;
  if (e->line > 0) p->failureLine_ = static_cast<std::uint64_t>(e->line);
  p->Stop(std::make_exception_ptr(PoiError(GermanText(*e, p->depth_))));
}

void XmlPushParser::Parse(const char* data, int size, bool last) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context_);
  const int status = xmlParseChunk(ctxt, data, size, last ? 1 : 0);
  if (failure_) std::rethrow_exception(failure_);
  if (status != 0) {
    const xmlError* e = xmlCtxtGetLastError(ctxt);
    failureLine_ = e != nullptr && e->line > 0 ? static_cast<std::uint64_t>(e->line) : Line();
    if (e != nullptr && e->code != XML_ERR_OK) throw PoiError(GermanText(*e, depth_));
    throw PoiError("Fehlerhaftes XML");
  }
}

void XmlPushParser::Feed(std::string_view block) {
  constexpr std::size_t kMaxChunk = std::numeric_limits<int>::max();
  while (!block.empty()) {
    const std::size_t n = block.size() < kMaxChunk ? block.size() : kMaxChunk;
    Parse(block.data(), static_cast<int>(n), false);
    block.remove_prefix(n);
  }
}

void XmlPushParser::Finish() { Parse(nullptr, 0, true); }

std::uint64_t XmlPushParser::Line() const {
  if (failureLine_ != 0) return failureLine_;
  const auto* ctxt = static_cast<const xmlParserCtxt*>(context_);
  return ctxt->input != nullptr && ctxt->input->line > 0 ? static_cast<std::uint64_t>(ctxt->input->line) : 0;
}

}  // namespace poi
