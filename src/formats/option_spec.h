#pragma once
// An option of a format or of the run, declared once where it belongs: its
// name, the values it takes, its help and what it sets. The command line's
// parser and help, the bash completion and the window's dialog are all made
// from these declarations.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace poi {

// A wrong value of an option. The message is UTF-8 and names the option.
struct OptionError {
  std::string message;
};

enum class OptionKind : std::uint8_t {
  Switch,  // no value
  OneOf,   // one of the choices
  ListOf,  // choices separated by commas
  Text,    // any text; the choices are examples
};

// A value as given, checked against the choices: for OneOf and ListOf, bit
// i of `chosen` stands for choices[i].
struct OptionValue {
  std::string_view text;
  std::uint32_t chosen = 0;

  // The index of the one choice of a OneOf option.
  std::size_t choice() const { return static_cast<std::size_t>(std::countr_zero(chosen)); }
};

template <typename Settings>
struct OptionSpec {
  // "--gpx-points"
  std::string_view name;
  OptionKind kind;
  // The values, or for Text a few examples.
  std::span<const std::string_view> choices;
  // How a Text value looks in the help ("TAG=WERT,..."); the others show
  // their choices.
  std::string_view placeholder;
  // One line of help, UTF-8.
  std::string_view help;
  // Sets the value. Throws OptionError where a Text value is wrong.
  void (*apply)(Settings& settings, const OptionValue& value);
};

// A choice as the help and messages show it: a punctuation mark quoted
// (';'), a word as it is.
inline std::string ShownChoice(std::string_view choice) {
  const bool word = !choice.empty() && ((choice[0] >= 'a' && choice[0] <= 'z') || (choice[0] >= '0' && choice[0] <= '9'));
  if (word) return std::string(choice);
  // Appended rather than added up: GCC 12 takes "'" + string for an
  // overlapping copy (-Wrestrict) where it inlines it.
  std::string quoted(1, '\'');
  quoted.append(choice).push_back('\'');
  return quoted;
}

// How the value looks in the help: "longlat|mercator", "wpt,rtept,trkpt".
template <typename Settings>
std::string ValueShape(const OptionSpec<Settings>& o) {
  if (o.kind == OptionKind::Text || o.kind == OptionKind::Switch) return std::string(o.placeholder);
  std::string shape;
  for (std::string_view c : o.choices) {
    if (!shape.empty()) shape += o.kind == OptionKind::ListOf ? "," : "|";
    shape += ShownChoice(c);
  }
  return shape;
}

// Checks a value against the option's choices. Throws OptionError with
// the message that lists what is allowed.
template <typename Settings>
OptionValue CheckedValue(const OptionSpec<Settings>& o, std::string_view text) {
  OptionValue v{text, 0};
  if (o.kind != OptionKind::OneOf && o.kind != OptionKind::ListOf) return v;
  auto bitOf = [&o](std::string_view item) -> std::uint32_t {
    for (std::size_t i = 0; i < o.choices.size(); ++i) {
      if (o.choices[i] == item) return std::uint32_t{1} << i;
    }
    return 0;
  };
  // The value, or the first item of a list, that is no choice.
  std::optional<std::string_view> wrong;
  if (o.kind == OptionKind::OneOf) {
    v.chosen = bitOf(text);
    if (v.chosen == 0) wrong = text;
  } else {
    for (std::string_view rest = text;;) {
      const std::size_t comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      const std::uint32_t bit = bitOf(item);
      if (bit == 0 && !wrong) wrong = item;
      v.chosen |= bit;
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }
  if (!wrong) return v;
  std::string allowed;
  for (std::string_view c : o.choices) {
    if (!allowed.empty()) allowed += ", ";
    allowed += ShownChoice(c);
  }
  if (o.kind == OptionKind::ListOf) allowed += ", durch Kommas getrennt";
  throw OptionError{"ungültiger Wert für " + std::string(o.name) + ": '" + std::string(*wrong) +
                    "' (erlaubt: " + allowed + ")"};
}

}  // namespace poi
