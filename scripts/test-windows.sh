#!/usr/bin/env bash
# Runs the cross-built core and command-line tests under wine, then checks
# that poiconv.exe converts examples/pois.csv to the same bytes as the Linux
# build, with and without Mercator. With --gui it runs the window's tests
# (tests/app, the tst_*.exe) under wine too, and compares poi-converter.exe's
# batch mode with the Linux window's.
#
#   scripts/test-windows.sh           builds first (scripts/build-windows.sh --test)
#   scripts/test-windows.sh --gui     the window too (scripts/build-windows.sh --test --gui)
#   scripts/test-windows.sh --built   uses build-win/ as it is (the window's
#                                     tests in build-win-gui/ and its zip too
#                                     when POI_WIN_GUI=true)
#
# wine's prefix is initialised once, in the cache of build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

case "${1:-}" in
  --built) ;;
  --gui) exec scripts/build-windows.sh --test --gui ;;
  "") exec scripts/build-windows.sh --test ;;
  *) echo "usage: scripts/test-windows.sh [--gui | --built]" >&2; exit 2 ;;
esac

cache=${POI_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/poi-konverter/win64}
build_dir=$root/build-win
linux_poiconv=${POI_LINUX_POICONV:-$root/build/bin/poiconv}
export WINEPREFIX=$cache/wine WINEDEBUG=-all
# No window for wine's first start, and no search for Mono or Gecko.
export WINEDLLOVERRIDES="mscoree,mshtml="

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Initialising wine in $WINEPREFIX"
  wineboot --init >/dev/null 2>&1
fi
wineserver --persistent=60 >/dev/null 2>&1 || true

passed=0
failed=0
skipped=0
status=0
for suite in core_tests cli_tests; do
  log=$build_dir/$suite-wine.log
  start=$SECONDS
  if wine "$build_dir/bin/$suite.exe" --gtest_color=no >"$log" 2>&1; then :; else status=1; fi
  tr -d '\r' <"$log" | grep -E '^\[  (FAILED  |SKIPPED )\] [A-Za-z]' | grep -v ' ms)$' || true
  p=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\?\..*/\1/p' "$log")
  f=$(sed -n 's/^\[  FAILED  \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log")
  s=$(sed -n 's/^\[  SKIPPED \] \([0-9]*\) tests\?, listed below:.*/\1/p' "$log")
  if [ -z "$p" ]; then
    echo "$suite.exe ended without a result; its log: $log" >&2
    tail -n 20 "$log" >&2
    status=1
  fi
  echo "$suite.exe under wine: ${p:-0} passed, ${f:-0} failed, ${s:-0} skipped ($((SECONDS - start)) s)"
  passed=$((passed + ${p:-0}))
  failed=$((failed + ${f:-0}))
  skipped=$((skipped + ${s:-0}))
done

# The window's tests, with --gui: Qt Test's own counts. wine hands no QT_
# variables to the program, so the platform is named on the command line:
# the minimal one, with the system's fonts (enable_fonts; without it there
# are none, and texts have no size). It needs no display and gives the
# tests Qt's own dialogs, as offscreen does on Linux; offscreen itself is
# not in Qt for Windows, as it needs FreeType, whose font list on Windows
# would moreover be empty. The Windows platform would need an X server for
# wine, and opens Windows' own file dialogs, which no test can answer.
# Qt Test writes its results to the debugger, not to a stdout that is no
# console, so they go to a file (-o). The tests run in their build folder,
# so that the folders they make under /tmp lie on wine's drive Z:, where
# their paths point.
gui_build_dir=$root/build-win-gui
if [ "${POI_WIN_GUI:-false}" = true ]; then
  # The window's fonts as on Windows: Debian's fonts-wine has them, but
  # this wine looks for them in the prefix's Fonts folder only, where
  # nothing puts them; without them Qt takes a font of other widths, and
  # the layout tests measure texts that no Windows shows.
  fonts=$WINEPREFIX/drive_c/windows/Fonts
  mkdir -p "$fonts"
  for font in /usr/share/wine/fonts/*.ttf /usr/share/wine/fonts/*.fon; do
    if [ -e "$font" ] && [ ! -e "$fonts/${font##*/}" ]; then ln -s "$font" "$fonts/"; fi
  done
  window_tests=("$gui_build_dir"/bin/tst_*.exe)
  if [ ! -f "${window_tests[0]}" ]; then
    echo "no window tests in $gui_build_dir/bin (scripts/build-windows.sh --test --gui)" >&2
    status=1
    window_tests=()
  fi
  for exe in "${window_tests[@]}"; do
    suite=$(basename "$exe" .exe)
    log=$gui_build_dir/$suite-wine.log
    rm -f "$log"
    start=$SECONDS
    if (cd "$gui_build_dir" && timeout 900 wine "$exe" -platform minimal:enable_fonts -o "Z:$log,txt") \
      >"$log.err" 2>&1; then :; else
      status=1
    fi
    counts=""
    if [ -f "$log" ]; then
      tr -d '\r' <"$log" | grep -E '^(FAIL!|SKIP) ' || true
      counts=$(tr -d '\r' <"$log" | sed -n 's/^Totals: \([0-9]*\) passed, \([0-9]*\) failed, \([0-9]*\) skipped.*/\1 \2 \3/p')
    fi
    if [ -z "$counts" ]; then
      echo "$suite.exe ended without a result; its log: $log, and $log.err" >&2
      tail -n 20 "$log" "$log.err" >&2 2>/dev/null || true
      status=1
      counts="0 1 0"
    fi
    read -r p f s <<<"$counts"
    echo "$suite.exe under wine: $p passed, $f failed, $s skipped ($((SECONDS - start)) s)"
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
  done
fi

# The same bytes as Linux for the example, as a user would convert it with
# the programs from the zips.
# linux_build TARGET: the Linux program to compare with, built if missing.
linux_build() {
  if [ ! -x "$root/build/bin/$1" ]; then
    scripts/install-deps.sh
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build --target "$1"
  fi
}
# fail WHAT, and judge WHAT LINUX_OUT WINDOWS_OUT: count a failed run, or
# compare the two outputs byte for byte.
fail() {
  echo "$1 failed" >&2
  failed=$((failed + 1))
  status=1
}
judge() {
  if cmp -s "$2" "$3"; then
    passed=$((passed + 1))
  else
    echo "$1 differs from Linux:" >&2
    cmp "$2" "$3" >&2 || true
    failed=$((failed + 1))
    status=1
  fi
}
[ -n "${POI_LINUX_POICONV:-}" ] || linux_build poiconv
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/pois.csv "$work/"
version=$(sed -n 's/^project(poi_converter VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
unzip -q "dist/poiconv-$version-win64.zip" -d "$work/zip"
exe=$work/zip/poiconv-$version-win64/poiconv.exe
# compare IN OUT [OPTION...]: both builds convert IN in $work to OUT.
compare() {
  local in=$1 out=$2
  shift 2
  if ! (cd "$work" && "$linux_poiconv" "$@" "$in" "linux-$out" && wine "$exe" "$@" "$in" "win-$out"); then
    fail "poiconv $* $in $out"
  else
    judge "poiconv.exe $* $in $out" "$work/linux-$out" "$work/win-$out"
  fi
}
compare pois.csv pois.dat
compare pois.csv pois.csv --output-coords mercator
compare pois.csv mercator.dat --output-coords mercator
compare linux-mercator.dat back.csv --input-coords mercator
compare pois.csv pois.asc --region germany

# The window's batch mode, likewise, with --gui. Its runs always use
# Long/Lat, so the projection is compared through poiconv.exe above.
gui_zip=dist/poi-converter-$version-win64.zip
if [ "${POI_WIN_GUI:-false}" = true ] && [ -f "$gui_zip" ]; then
  [ -n "${POI_LINUX_WINDOW:-}" ] || linux_build poi-converter
  linux_window=${POI_LINUX_WINDOW:-$root/build/bin/poi-converter}
  unzip -q "$gui_zip" -d "$work/zip"
  gui_exe=$work/zip/poi-converter-$version-win64/poi-converter.exe
  mkdir -m 700 "$work/runtime"
  # compare_window IN OUT: both windows convert IN in $work to OUT in batch
  # mode, on a platform that shows nothing (wine passes no QT_ variables,
  # so the Windows program is told on its command line). What they print
  # is shown when they fail: wine has its say about drive Z: on each start.
  compare_window() {
    local in=$1 out=$2
    if ! (cd "$work" && XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen \
      "$linux_window" "$in" "linux-window-$out" 2>"$work/window.err" &&
      wine "$gui_exe" -platform minimal "$in" "win-window-$out" 2>"$work/window.err"); then
      cat "$work/window.err" >&2
      fail "poi-converter $in $out"
    else
      judge "poi-converter.exe $in $out" "$work/linux-window-$out" "$work/win-window-$out"
    fi
  }
  compare_window pois.csv pois.dat
  compare_window pois.csv pois.asc
  compare_window linux-pois.dat back.csv
else
  echo "poi-converter.exe under wine: skipped, the window was not built" \
    "(scripts/build-windows.sh --gui, about an hour; CI does not build it)"
fi

echo "windows: $passed passed, $failed failed, $skipped skipped"
exit $status
