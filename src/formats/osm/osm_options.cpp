/*
 * Declares the two OSM options: --osm-tags stores its filter text only after it parses, and
 * --osm-areas sets the same areas flag as --areas.
 */
#include "formats/osm/osm_format.h"
#include "formats/osm/osm_tag_filter.h"
#include "poi/errors.h"

namespace poi {
namespace {

constexpr std::string_view kTagExamples[] = {"amenity=fuel", "shop=*", "tourism=museum|hotel"};
constexpr FormatOption kOsmOptions[] = {
    {"--osm-tags", OptionKind::Text, kTagExamples, "TAG=WERT,...",
     "OSM-Objekte mit einem dieser Tags (* jeder Wert, | oder); Vorgabe: alle mit name",
     [](FormatSettings& s, const OptionValue& v) {
       try {
         // The parsed filter is thrown away; this only checks the text and rethrows its PoiError
         // as the OptionError the option parser reports.
         OsmTagFilter::Parse(v.text);
       } catch (const PoiError& e) {
         throw OptionError{e.what()};
       }
       // Kept as text; the readers build their filter from it with OsmTagFilter::ForSetting.
       s.osmTags = v.text;
     }},
    {"--osm-areas", OptionKind::Switch, {}, {}, "wie --areas: auch geschlossene OSM-Wege und Multipolygone",
     [](FormatSettings& s, const OptionValue&) { s.areas = true; }},
};

}  // namespace

std::span<const FormatOption> OsmOptions() { return kOsmOptions; }

}  // namespace poi
