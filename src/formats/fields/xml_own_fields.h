#pragma once
// The block of our own fields that the XML writers (GPX <extensions>, KML
// <ExtendedData>) put into each element.

#include <string>
#include <string_view>

#include "formats/fields/map_fields.h"
#include "formats/parse/markup_text.h"
#include "poi/poi_record.h"

namespace poi {

// Appends `open`, each of our fields through `appendField(b, info, text)`,
// and `close`; nothing at all where the record needs none. A name or remark
// that holds characters XML forbids gets '?' for them in its standard
// element, so its exact text comes first among our fields.
template <typename AppendField>
void AppendXmlOwnFields(std::string& b, const MapFieldList& fields, const PoiRecord& record, std::string_view open,
                        std::string_view close, AppendField appendField) {
  const std::string& name = record.text(TextField::Name);
  const std::string& remark = record.text(TextField::Remark);
  const bool nameHasForbidden = HasXmlForbidden(name);
  const bool remarkHasForbidden = HasXmlForbidden(remark);
  if (fields.begin() == fields.end() && !nameHasForbidden && !remarkHasForbidden) return;
  b += open;
  if (nameHasForbidden) appendField(b, InfoOf(MapField::Name), name);
  if (remarkHasForbidden) appendField(b, InfoOf(MapField::Remark), remark);
  for (const MapFieldValue& v : fields) appendField(b, *v.info, v.text);
  b += close;
}

}  // namespace poi
