#pragma once
// The one current record of a run: nine texts in DAT order, the raw input
// line, four coordinates, and the properties that have no field of their
// own. Every text is UTF-8. The window mirrors it field by field.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace poi {

enum class TextField : std::uint8_t {
  Header, Name, Remark, HouseNumber, Street, City, Extra7, PostCode, Extra9,
  Line,  // the raw CSV or ASC line, for display only; no writer uses it
};
inline constexpr std::size_t kTextFieldCount = 10;
// The nine texts that a DAT record carries, in file order.
inline constexpr std::size_t kDatTextCount = 9;

// The German name of a text field, for messages.
std::string_view TextFieldName(TextField f);

enum class Coord : std::uint8_t { X, Y, X2, Y2 };
inline constexpr std::size_t kCoordCount = 4;

// The text form of shown coordinates: 9 significant digits, 5 decimals.
inline constexpr int kShownPrecision = 9;
inline constexpr int kShownDecimals = 5;

// What a property's value is: text, or a JSON value other than a string
// (a number, true, false, null, an array or an object) as its JSON text, so
// that GeoJSON gives it back as it was. Every other format takes it as text.
enum class PropertyKind : std::uint8_t { Text, Json };

// A property: a key and a value, both UTF-8 and of any text ("addr:street",
// "name:de", "@id", "Feld 7"). The views stay valid until the record
// changes its properties.
struct Property {
  std::string_view key;
  std::string_view value;
  PropertyKind kind = PropertyKind::Text;

  // A JSON null: the value is absent. Formats without null leave it out.
  bool IsNull() const { return kind == PropertyKind::Json && value == "null"; }
};

class PoiRecord {
 public:
  // Empties every text, the properties and the coordinate display, and
  // sets the four coordinates to +0.0.
  void Clear();

  const std::string& text(TextField f) const { return texts_[Index(f)]; }
  // Like an edit field, a text ends at its first zero byte.
  void SetText(TextField f, std::string_view value);
  // The same for a value known to hold no zero byte, without looking.
  void AssignText(TextField f, std::string_view value) {
    // clear() and append() keep the capacity and skip assign()'s overlap
    // handling, which a record's own strings never need.
    std::string& text = texts_[Index(f)];
    text.clear();
    text.append(value);
    ++revision_;
  }

  // Replaces a text with what `fill` appends to it, emptied; the string
  // keeps its capacity.
  template <typename Fill>
  void BuildText(TextField f, Fill&& fill) {
    std::string& text = texts_[Index(f)];
    text.clear();
    fill(text);
    ++revision_;
  }

  double coord(Coord c) const { return coords_[Index(c)]; }
  // Sets the value only; what the panel shows is left alone.
  void SetCoord(Coord c, double value) { coords_[Index(c)] = value; }
  // Sets the value and shows it. The panel keeps showing this value even
  // when a projection later replaces the coordinate.
  void SetCoordShown(Coord c, double value);
  // The panel text of a coordinate, formatted on demand: empty unless a
  // reader has shown a value since the last Clear().
  std::string CoordText(Coord c) const;

  double x() const { return coords_[0]; }
  double y() const { return coords_[1]; }

  // ---- Properties, in the order the reader found them. Their storage is
  // kept from one record to the next, so that adding them costs no
  // allocation once the run has seen its largest record.
  void AddProperty(std::string_view key, std::string_view value, PropertyKind kind = PropertyKind::Text);
  std::size_t propertyCount() const { return properties_.size(); }
  Property property(std::size_t i) const {
    const PropertySpan& p = properties_[i];
    return {std::string_view(propertyText_).substr(p.key, p.keySize),
            std::string_view(propertyText_).substr(p.key + p.keySize, p.valueSize), p.kind};
  }
  // The value of the first property of that key; nullopt where there is none.
  std::optional<std::string_view> FindProperty(std::string_view key) const;
  // Drops property i; the others keep their order.
  void RemoveProperty(std::size_t i);

  // Exchanges the whole content with another record, texts with their
  // capacity; for handing on records that a parser filled in advance.
  void Swap(PoiRecord& other) noexcept {
    texts_.swap(other.texts_);
    propertyText_.swap(other.propertyText_);
    properties_.swap(other.properties_);
    std::swap(coords_, other.coords_);
    std::swap(shown_, other.shown_);
    std::swap(shownMask_, other.shownMask_);
    ++revision_;
    ++other.revision_;
  }

  // Raised by every change; an observer compares it to see whether it must
  // refresh its view.
  std::uint64_t revision() const { return revision_; }

 private:
  static constexpr std::size_t Index(TextField f) { return static_cast<std::size_t>(f); }
  static constexpr std::size_t Index(Coord c) { return static_cast<std::size_t>(c); }

  struct PropertySpan {
    std::uint32_t key;  // where the key begins in propertyText_; the value follows it
    std::uint32_t keySize;
    std::uint32_t valueSize;
    PropertyKind kind;
  };

  std::array<std::string, kTextFieldCount> texts_;
  std::string propertyText_;
  std::vector<PropertySpan> properties_;
  std::array<double, kCoordCount> coords_{};
  std::array<double, kCoordCount> shown_{};
  std::uint8_t shownMask_ = 0;
  std::uint64_t revision_ = 0;
};

}  // namespace poi
