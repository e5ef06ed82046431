/*
 * Turns poiconv's argument list into CliOptions and builds its help text and shell completion
 * words. Options live in three tables: the front end's kFrontOptions, the run's RunOptions() and
 * each format's options. OptionNamed searches them in that order and wraps the match in AnyOption,
 * which writes the value into CliOptions, its run settings or their format part. ParseOptions
 * turns any OptionError raised while applying into a UsageError. HelpText and CompletionWords walk
 * the same tables in the same order.
 */
#include "cli/cli_options.h"

#include <optional>
#include <string_view>
#include <variant>

#include "poi/text_encoding.h"
#include "run/run_options.h"

namespace poi {
namespace {

constexpr std::string_view kUsage =
    "Aufruf:\n"
    "  poiconv [OPTIONEN] EINGABE AUSGABE     konvertieren\n"
    "  poiconv [OPTIONEN] EINGABE... -o AUSGABE\n"
    "                                         mehrere Eingaben zu einer Liste konvertieren\n"
    "  poiconv --show [OPTIONEN] EINGABE      jeden Datensatz anzeigen (Ansehen/Blättern)\n"
    "\n"
    "Optionen:\n";

// The help's closing notes; HelpText puts kUsage first, the option and format lists between, and
// these last.
constexpr std::string_view kNotes =
    "\n"
    "'-' als EINGABE steht für stdin, als AUSGABE für stdout und braucht dann --to.\n"
    "Das Format der Eingabe nennt --from, sonst ihr Name; ihr Inhalt entscheidet, wo der Name\n"
    "keines nennt oder der Inhalt deutlich ein anderes ist. Gepackte Dateien (.gz, .bz2, .xz,\n"
    ".kmz) werden am Inhalt erkannt und ausgepackt; eine AUSGABE mit .gz, .bz2, .xz oder .kmz\n"
    "wird gepackt.\n"
    "Pfade werden genau so verwendet, wie sie angegeben sind.\n"
    "\n"
    "Exit-Status: 0 fertig, 1 Fehler im Lauf, nicht erkannte Eingabe oder Eingabe gleich\n"
    "Ausgabe, 2 falscher Aufruf.\n";

// Accepts a format only if FormatNamed finds it and it can be read for --from or written for --to;
// otherwise the error lists the allowed names for that direction.
const FileFormat* ChooseFormat(std::string_view option, std::string_view value, bool forWriting) {
  const FileFormat* f = FormatNamed(value);
  if (f && (forWriting ? f->canWrite() : f->canRead())) return f;
  throw OptionError{"ungültiger Wert für " + std::string(option) + ": '" + std::string(value) +
                    "' (erlaubt: " + FormatNameList(forWriting) + ")"};
}

using FrontOption = OptionSpec<CliOptions>;

// The command line's own options: which files, and what to print. Those
// before kRunOptionsGoHere come before the run's options in the help.
constexpr FrontOption kFrontOptions[] = {
    {"--output", OptionKind::Text, {}, "AUSGABE", "die Ausgabe; alle Pfade davor sind Eingaben",
     [](CliOptions& o, const OptionValue& v) { o.output = std::string(v.text); }},
    {"--from", OptionKind::Text, {}, "FORMAT", "Typ der Eingabe; sonst nach dem Namen von EINGABE",
     [](CliOptions& o, const OptionValue& v) { o.from = ChooseFormat("--from", v.text, false); }},
    {"--to", OptionKind::Text, {}, "FORMAT", "Typ der Ausgabe; sonst nach dem Namen von AUSGABE",
     [](CliOptions& o, const OptionValue& v) { o.to = ChooseFormat("--to", v.text, true); }},
    {"--show", OptionKind::Switch, {}, {}, "jeden Datensatz anzeigen statt konvertieren",
     [](CliOptions& o, const OptionValue&) { o.show = true; }},
    {"--progress", OptionKind::Switch, {}, {}, "Fortschritt und Zusammenfassung auf stderr",
     [](CliOptions& o, const OptionValue&) { o.progress = true; }},
    {"--help", OptionKind::Switch, {}, {}, "diese Hilfe", [](CliOptions& o, const OptionValue&) { o.help = true; }},
    {"--version", OptionKind::Switch, {}, {}, "Version",
     [](CliOptions& o, const OptionValue&) { o.version = true; }},
};
// Index of --show: in the help, the run's options come after --to and before --show.
constexpr std::size_t kRunOptionsGoHere = 3;
constexpr std::string_view kHelpShortName = "-h";
constexpr std::string_view kOutputShortName = "-o";

// An option wherever it is declared: the front end's, the run's, or a
// format's, which set the run's settings.
struct AnyOption {
  // Points at the spec in its own table; Visit calls f on that spec whatever its type.
  std::variant<const FrontOption*, const RunOption*, const FormatOption*> spec;

  template <typename F>
  decltype(auto) Visit(F&& f) const {
    return std::visit([&f](auto* s) -> decltype(auto) { return f(*s); }, spec);
  }
  std::string_view name() const {
    return Visit([](const auto& s) { return s.name; });
  }
  OptionKind kind() const {
    return Visit([](const auto& s) { return s.kind; });
  }
  void Apply(CliOptions& o, std::string_view value) const {
    std::visit(
        [&](auto* s) {
          // Each kind's apply gets its own target: front options the CliOptions, run options the
          // run settings, format options the FormatSettings part of those settings.
          const OptionValue v = CheckedValue(*s, value);
          using Spec = std::remove_cvref_t<decltype(*s)>;
          if constexpr (std::is_same_v<Spec, FrontOption>) {
            s->apply(o, v);
          } else if constexpr (std::is_same_v<Spec, RunOption>) {
            s->apply(o.settings, v);
          } else {
            s->apply(static_cast<FormatSettings&>(o.settings), v);
          }
        },
        spec);
  }
};

// Short names are mapped to long ones first; the first table holding the name wins, and a format
// option name shared by several formats resolves to the first such format in FileFormats().
std::optional<AnyOption> OptionNamed(std::string_view name) {
  if (name == kHelpShortName) name = "--help";
  if (name == kOutputShortName) name = "--output";
  for (const FrontOption& o : kFrontOptions) {
    if (o.name == name) return AnyOption{&o};
  }
  for (const RunOption& o : RunOptions()) {
    if (o.name == name) return AnyOption{&o};
  }
  for (const FileFormat& f : FileFormats()) {
    for (const FormatOption& o : f.options) {
      if (o.name == name) return AnyOption{&o};
    }
  }
  return std::nullopt;
}

// A line of the help: the option and its value, then the text in a column
// of its own.
void AppendHelpLine(std::string& help, std::string_view left, std::string_view text) {
  constexpr std::size_t kTextColumn = 35;
  help.append("  ").append(left);
  // Characters, not bytes: an umlaut takes one place in the terminal.
  std::size_t width = 2;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so "ä", two bytes, counts
  // once.
  for (char c : left) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  // The text starts at column 35: "--show" gives width 8 and 27 spaces; a left part of width 35 or
  // more gets one space.
  help.append(width < kTextColumn ? kTextColumn - width : 1, ' ').append(text).append("\n");
}

template <typename Settings>
void AppendOptionHelp(std::string& help, const OptionSpec<Settings>& o) {
  std::string left;
  // Short names precede their long name, as "-h, --help"; options taking a value append their
  // ValueShape.
  if (o.name == "--help") left.append(kHelpShortName).append(", ");
  if (o.name == "--output") left.append(kOutputShortName).append(", ");
  left += o.name;
  if (o.kind != OptionKind::Switch) left.append(" ").append(ValueShape(o));
  AppendHelpLine(help, left, o.help);
}

}  // namespace

CliOptions ParseOptions(const std::vector<std::string>& args) {
  CliOptions o;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Plain paths are a lone "-", anything shorter than two characters, anything not starting with
    // '-', and every argument after "--"; options and paths may be mixed in any order.
    if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
      o.paths.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inlineValue;
    // Only long options take "=value": "--to=VALUE" splits at the first '=', while "-o=x" stays
    // whole and is rejected as unknown.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = arg.substr(eq + 1);
    }
    const std::optional<AnyOption> option = OptionNamed(name);
    if (!option) throw UsageError{"unbekannte Option: " + std::string(arg)};
    std::string_view value;
    if (option->kind() == OptionKind::Switch) {
      if (inlineValue) throw UsageError{"Option " + std::string(name) + " erwartet keinen Wert"};
    } else if (inlineValue) {
      value = *inlineValue;
    } else if (i + 1 < args.size()) {
      // A separate value is taken as it stands, even if it begins with '-': "-o -" makes stdout
      // the output.
      value = args[++i];
    } else {
      throw UsageError{"Option " + std::string(name) + " erwartet einen Wert"};
    }
    try {
      option->Apply(o, value);
    } catch (const OptionError& e) {
      throw UsageError{e.message};
    }
  }
  return o;
}

std::string HelpText() {
  std::string help(kUsage);
  for (std::size_t i = 0; i < std::size(kFrontOptions); ++i) {
    // Run options are inserted once, just before the front option at kRunOptionsGoHere.
    if (i == kRunOptionsGoHere) {
      for (const RunOption& o : RunOptions()) AppendOptionHelp(help, o);
    }
    AppendOptionHelp(help, kFrontOptions[i]);
  }
  help += "\nOptionen einzelner Formate:\n";
  for (const FileFormat& f : FileFormats()) {
    if (f.options.empty()) continue;
    help.append(" ").append(f.key).append(":\n");
    for (const FormatOption& o : f.options) AppendOptionHelp(help, o);
  }
  help += "\nFormate (FORMAT):\n";
  for (const FileFormat& f : FileFormats()) {
    std::string left(f.key);
    std::string text(f.description);
    text += " (";
    // A format with neither a type key nor endings is reachable only by name; one with endings
    // lists each ending after a '*'; otherwise its key gives "*.key".
    if (f.typeKey.empty() && f.endings.empty()) {
      text.append("nur mit --from/--to");
    } else if (f.typeKey.empty()) {
      for (std::size_t i = 0; i < f.endings.size(); ++i) text.append(i ? ", *" : "*").append(f.endings[i]);
    } else {
      text.append("*.").append(f.key);
    }
    text.append(f.canRead() && f.canWrite() ? "; lesen und schreiben)" : f.canRead() ? "; nur lesen)" : "; nur schreiben)");
    AppendHelpLine(help, left, text);
  }
  return help.append(kNotes);
}

std::vector<OptionWords> CompletionWords() {
  std::vector<OptionWords> words;
  auto add = [&words](const auto& o) {
    const std::string_view shortName = o.name == "--help"     ? std::string_view(kHelpShortName)
                                       : o.name == "--output" ? std::string_view(kOutputShortName)
                                                              : std::string_view();
    // Each word carries the long name, the short name or an empty one, the kind, and a copy of the
    // choices.
    words.push_back({std::string(o.name), std::string(shortName), o.kind, {o.choices.begin(), o.choices.end()}});
  };
  for (const FrontOption& o : kFrontOptions) add(o);
  for (const RunOption& o : RunOptions()) add(o);
  for (const FileFormat& f : FileFormats()) {
    for (const FormatOption& o : f.options) add(o);
  }
  return words;
}

}  // namespace poi
