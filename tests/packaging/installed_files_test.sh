#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what was installed
# with the desktop's and the system's own tools.
#   installed_files_test.sh BUILD_DIR SOURCE_DIR VERSION APP_ID WITH_WINDOW(0|1)
set -uo pipefail
build=$1 source=$2 version=$3 app_id=$4 window=$5

failures=0
fail() {
  echo "FEHLER: $*" >&2
  failures=$((failures + 1))
}

prefix=$(mktemp -d /tmp/poi-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install schlug fehl" >&2; exit 1; }
share=$prefix/share

# --- the files, where a desktop and man look for them
files=(bin/poiconv share/man/man1/poiconv.1 share/bash-completion/completions/poiconv)
if [ "$window" = 1 ]; then
  files+=(bin/poi-converter share/man/man1/poi-converter.1
    "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml"
    "share/mime/packages/$app_id.xml"
    "share/icons/hicolor/scalable/apps/$app_id.svg" "share/icons/hicolor/128x128/apps/$app_id.png"
    share/doc/poi-konverter/dialog.png share/doc/poi-konverter/map.png)
fi
for f in "${files[@]}"; do
  [ -f "$prefix/$f" ] || fail "$f fehlt"
done
for f in bin/poiconv bin/poi-converter; do
  [ -e "$prefix/$f" ] && { [ -x "$prefix/$f" ] || fail "$f ist nicht ausführbar"; }
done

# --- the version comes from one place
got=$("$prefix/bin/poiconv" --version)
[ "$got" = "poiconv $version" ] || fail "poiconv --version sagt '$got', nicht 'poiconv $version'"
changelog_version=$(dpkg-parsechangelog -l "$source/packaging/debian/changelog" -S Version)
[ "$changelog_version" = "$version" ] || fail "debian/changelog beginnt mit $changelog_version, nicht $version"

# --- man pages: silent under man --warnings, a whatis line, every option
for page in "$share"/man/man1/*.1; do
  warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings $(basename "$page"): $warnings"
  lexgrog "$page" >/dev/null || fail "$(basename "$page") hat keine NAME-Zeile, die lexgrog liest"
done
# Every option of --help has its own entry: the line after a .TP.
entries=$(awk '/^\.TP/ { getline; print }' "$share/man/man1/poiconv.1" | sed 's/\\-/-/g')
for option in $("$prefix/bin/poiconv" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | tr -d ' ,' | sort -u); do
  grep -qE -- "(^|[ \"])$option([ \"]|\$)" <<<"$entries" || fail "poiconv.1 hat keinen Eintrag für $option"
done

# --- bash completion: syntax, then real completions
completion=$share/bash-completion/completions/poiconv
bash -n "$completion" || fail "bash -n $completion"
files_dir=$(mktemp -d "$prefix/files-XXXXXX")
mkdir "$files_dir/ordner"
touch "$files_dir"/{a.csv,b.DAT,c.asc,d.txt,e.gpx,f.json,g.ndjson}
# Each case: the words typed, the last one being completed; and the
# completions expected, sorted.
cases=(
  "poiconv ''|- a.csv b.DAT c.asc e.gpx f.json g.ndjson ordner"
  "poiconv --from csv ''|- a.csv ordner"
  "poiconv --from=dat ''|- b.DAT ordner"
  "poiconv --to asc a.csv ''|- c.asc ordner"
  "poiconv --show a.csv ''|"
  "poiconv a.csv out.dat ''|- a.csv b.DAT c.asc e.gpx f.json g.ndjson ordner"
  "poiconv --from csv a.csv b.csv c.csv ''|- a.csv ordner"
  "poiconv --to asc a.csv b.csv -o ''|- c.asc ordner"
  "poiconv --to asc a.csv b.csv --output ''|- c.asc ordner"
  "poiconv --to=asc a.csv b.csv --output=''|- c.asc ordner"
  "poiconv --from csv -o out.asc a.csv ''|- a.csv ordner"
  "poiconv --from csv --output=out.asc a.csv ''|- a.csv ordner"
  "poiconv e.gpx a.csv -o ''|- a.csv b.DAT c.asc e.gpx f.json g.ndjson ordner"
  "poiconv --outp|--output --output-coords"
  "poiconv --from geojson ''|- f.json ordner"
  "poiconv --unmappable t|translit"
  "poiconv --input-coords ''|longlat mercator"
  "poiconv --output-coords m|mercator"
  "poiconv --region ''|all germany"
  "poiconv --separator ''|/ \\;"
  "poiconv --reg|--region"
  "poiconv --s|--separator --show --sort --strict"
  "poiconv --dedupe ''|0.5km 25 25,alle"
)
for case in "${cases[@]}"; do
  words=${case%%|*} expected=${case#*|}
  got=$(cd "$files_dir" && bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    eval "COMP_WORDS=($2)"
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _poiconv poiconv "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "' _ "$completion" "$words")
  [ "$got" = "$expected" ] || fail "Vervollständigung von [$words]: '$got', erwartet '$expected'"
done
# Every format of --help is offered after --from.
formats=$("$prefix/bin/poiconv" --help | sed -n '/^Formate/,/^$/p' | awk 'NR > 1 && NF { print $1 }' | sort | paste -sd " ")
got=$(cd "$files_dir" && bash --norc --noprofile -c '
  source /usr/share/bash-completion/bash_completion
  source "$1"
  COMP_WORDS=(poiconv --from ""); COMP_CWORD=2; COMP_LINE="poiconv --from "; COMP_POINT=${#COMP_LINE}
  _poiconv poiconv "" --from
  printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd " "' _ "$completion")
[ -n "$formats" ] && [ "$got" = "$formats" ] || fail "Vervollständigung von --from: '$got', Formate laut --help: '$formats'"

if [ "$window" = 1 ]; then
  # --- desktop entry: errors and warnings fail, hints do not
  out=$(desktop-file-validate "$share/applications/$app_id.desktop" 2>&1)
  status=$?
  if [ $status -ne 0 ] || grep -qE ': (error|warning):' <<<"$out"; then fail "desktop-file-validate: $out"; fi

  # --- AppStream: the file, and the tree with the desktop entry it names
  appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate: $(appstreamcli validate --no-net "$share/metainfo/$app_id.metainfo.xml")"
  appstreamcli validate-tree --no-net "$prefix" >/dev/null ||
    fail "appstreamcli validate-tree: $(appstreamcli validate-tree --no-net "$prefix")"
  grep -q "<release version=\"$version\"" "$share/metainfo/$app_id.metainfo.xml" ||
    fail "die Metainfo hat keinen Eintrag <release> für $version"

  # --- MIME types: shared-mime-info compiles them and knows both endings
  update-mime-database "$share/mime" >/dev/null 2>&1 || fail "update-mime-database lehnt die MIME-Datei ab"
  for type in application/x-poi-dat:'*.dat' application/x-poi-asc:'*.asc' application/x-osm+xml:'*.osm'; do
    grep -qxF "50:$type" "$share/mime/globs2" || fail "shared-mime-info kennt $type nicht"
  done
  # Every format that the program reads, opened with --open so that two
  # files chosen together are never taken for input and output.
  mime_types=$(sed -n 's/^MimeType=//p' "$share/applications/$app_id.desktop")
  expected_types="application/x-poi-dat;text/csv;application/x-poi-asc;application/gpx+xml;"
  expected_types+="application/vnd.google-earth.kml+xml;application/vnd.google-earth.kmz;application/geo+json;"
  expected_types+="application/x-osm+xml;"
  [ "$mime_types" = "$expected_types" ] || fail "der Desktop-Eintrag nennt die Dateitypen '$mime_types'"
  exec_line=$(sed -n 's/^Exec=//p' "$share/applications/$app_id.desktop")
  [ "$exec_line" = "poi-converter --open %F" ] || fail "der Desktop-Eintrag ruft '$exec_line' auf"

  # --- icons: a real SVG and a PNG of 128 x 128
  file -b "$share/icons/hicolor/scalable/apps/$app_id.svg" | grep -q 'SVG' || fail "das SVG-Symbol ist kein SVG"
  file -b "$share/icons/hicolor/128x128/apps/$app_id.png" | grep -q 'PNG image data, 128 x 128' ||
    fail "das PNG-Symbol ist kein PNG von 128 x 128"
fi

if [ $failures -gt 0 ]; then
  echo "$failures Prüfungen schlugen fehl" >&2
  exit 1
fi
echo "Installierte Dateien in Ordnung"
