#pragma once
// Texts of the record (UTF-8) written into XML and JSON, with the escapes
// each syntax needs. XML 1.0 cannot hold most control
// characters at all; those are written as '?', and the caller keeps the
// exact text elsewhere (see EscapeControls).

#include <string>
#include <string_view>

namespace poi {

// True when the text holds a character that XML 1.0 cannot carry: a control
// character other than tab, LF and CR.
bool HasXmlForbidden(std::string_view text);

// Whether `name` is an element name without a namespace prefix that every
// XML parser takes, whichever edition of XML 1.0 it follows: ASCII letters,
// digits, '_', '-' and '.', and the letters of Latin-1 (ä, ß, é); starting
// with a letter or '_'. Names starting with "xml" in any case are XML's own.
bool IsPlainXmlName(std::string_view name);

// Appends character data: & < > escaped, CR as a character reference (a
// parser turns a literal CR into LF), forbidden controls as '?'.
void AppendXmlText(std::string& out, std::string_view text);

// The same for an attribute value in double quotes, where " and the blanks
// tab, LF and CR need references too.
void AppendXmlAttribute(std::string& out, std::string_view text);

// Appends <tag>text</tag>, or nothing for an empty text.
void AppendXmlElement(std::string& out, std::string_view tag, std::string_view text);

// Appends a text that must come back exactly: as it is, or where `escape`
// says that XML cannot carry it, with its control characters escaped (see
// AppendEscapedControls). `scratch` only saves allocations.
void AppendXmlExact(std::string& out, std::string_view text, bool escape, std::string& scratch);

// Appends a JSON string, quotes included.
void AppendJsonString(std::string& out, std::string_view text);

// The exact text in a form that XML can carry: each control character and
// each '%' as %XX (two upper-case hex digits). Everything else stays.
void AppendEscapedControls(std::string& out, std::string_view text);

// Undoes AppendEscapedControls in place. A '%' not followed by two hex
// digits stays as it is.
void UnescapeControls(std::string& text);

}  // namespace poi
