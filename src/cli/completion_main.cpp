// Writes poiconv's bash completion at build time: the template with the
// lists of options, their values and the formats' endings filled in from
// the option and format tables, so that the completion never lags behind
// them.
//   poiconv-completion TEMPLATE OUTPUT

#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "formats/format_table.h"

namespace {

// A word for compgen -W inside single quotes: the shell needs ';' escaped.
std::string Word(std::string_view value) { return value == ";" ? std::string("\\\\;") : std::string(value); }

// "dat" from ".dat", "pbf" from ".osm.pbf": what _filedir matches.
std::string LastPart(std::string_view ending) { return std::string(ending.substr(ending.rfind('.') + 1)); }

std::string Pattern(const std::set<std::string>& parts) {
  std::string p = "'@(";
  for (const std::string& part : parts) p.append(p.size() > 3 ? "|" : "").append(part);
  return p + ")'";
}

std::string FormatFiles() {
  std::string arms;
  std::set<std::string> all;
  for (const poi::FileFormat& f : poi::FileFormats()) {
    std::set<std::string> own;
    if (!f.typeKey.empty()) own.insert(std::string(f.key));
    for (std::string_view e : f.endings) own.insert(LastPart(e));
    all.insert(own.begin(), own.end());
    for (std::string_view e : f.usualEndings) own.insert(LastPart(e));
    if (own.empty()) continue;
    arms.append("        ").append(f.key).append(") _filedir ").append(Pattern(own)).append(" ;;\n");
  }
  // Without a type only the endings that choose a format: a .txt is no
  // table until --from says so.
  return arms + "        *) _filedir " + Pattern(all) + " ;;\n";
}

std::string Formats() {
  std::string list;
  for (const poi::FileFormat& f : poi::FileFormats()) list.append(list.empty() ? "" : " ").append(f.key);
  return list;
}

std::string ValueCases(const std::vector<poi::OptionWords>& options) {
  std::string cases;
  for (const poi::OptionWords& o : options) {
    if (o.kind == poi::OptionKind::Switch || o.values.empty()) continue;
    std::string words, joined;
    for (std::string_view v : o.values) {
      words.append(words.empty() ? "" : " ").append(Word(v));
      joined.append(joined.empty() ? "" : ",").append(v);
    }
    if (o.kind == poi::OptionKind::ListOf) words.append(" ").append(joined);
    cases.append("        ").append(o.name).append(")\n");
    cases.append("            COMPREPLY=($(compgen -W '").append(words).append("' -- \"$cur\"))\n");
    cases.append("            return\n            ;;\n");
  }
  return cases;
}

// The names of an option as a case pattern: "-o | --output".
std::string CaseNames(const poi::OptionWords& o) {
  return o.shortName.empty() ? o.name : o.shortName + " | " + o.name;
}

// The option that names the output, whose value is a file of --to's type
// and after which every path is an input.
constexpr std::string_view kOutput = "--output";

std::string OutputNames(const std::vector<poi::OptionWords>& options) {
  for (const poi::OptionWords& o : options) {
    if (o.name == kOutput) return CaseNames(o);
  }
  return std::string(kOutput);
}

// The options that take a value, but --from, --to and --output, which the
// template reads itself.
std::string ValueOptions(const std::vector<poi::OptionWords>& options) {
  std::string list;
  for (const poi::OptionWords& o : options) {
    if (o.kind == poi::OptionKind::Switch || o.name == "--from" || o.name == "--to" || o.name == kOutput) continue;
    // One name per line, for a readable script.
    list.append(list.empty() ? "" : " | \\\n                ").append(CaseNames(o));
  }
  return list;
}

// Five to a line; compgen splits the words at line ends too.
std::string Options(const std::vector<poi::OptionWords>& options) {
  std::vector<std::string_view> names;
  for (const poi::OptionWords& o : options) {
    if (!o.shortName.empty()) names.push_back(o.shortName);
    names.push_back(o.name);
  }
  std::string list;
  for (std::size_t i = 0; i < names.size(); ++i) {
    list.append(i == 0 ? "" : i % 5 == 0 ? "\n            " : " ").append(names[i]);
  }
  return list;
}

void Replace(std::string& text, std::string_view mark, const std::string& by) {
  for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size())) {
    text.replace(at, mark.size(), by);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "Aufruf: poiconv-completion VORLAGE AUSGABE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && !in.eof()) {
    std::cerr << argv[1] << ": nicht lesbar\n";
    return 1;
  }
  const std::vector<poi::OptionWords> options = poi::CompletionWords();
  Replace(text, "@FORMAT_FILES@", FormatFiles());
  Replace(text, "@FORMATS@", Formats());
  Replace(text, "@VALUE_CASES@", ValueCases(options));
  Replace(text, "@OUTPUT_NAMES@", OutputNames(options));
  Replace(text, "@OUTPUT_LONG@", std::string(kOutput));
  Replace(text, "@VALUE_OPTIONS@", ValueOptions(options));
  Replace(text, "@OPTIONS@", Options(options));
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": nicht schreibbar\n";
    return 1;
  }
  return 0;
}
