#!/usr/bin/env bash
# Cross-builds poiconv for 64-bit Windows with Debian's MinGW-w64 and packs
# dist/poiconv-<version>-win64.zip. Runs as root on a fresh Debian machine.
#
#   scripts/build-windows.sh          build poiconv.exe and the zip
#   scripts/build-windows.sh --test   also build the tests and run them under
#                                     wine (scripts/test-windows.sh)
#   scripts/build-windows.sh --gui    also the window, after building Qt for
#                                     it once (scripts/build-qt-windows.sh)
#
# The third-party libraries are built once from Debian's source packages
# into a cache outside the repository and reused from there:
#   POI_WIN_CACHE   default ${XDG_CACHE_HOME:-$HOME/.cache}/poi-konverter/win64
# Each library has a function build_<name> and its name in `libraries`
# below; its stamp holds a hash of that function, so a changed recipe builds
# the library again. A further library is one more such function.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

run_tests=false
gui=false
for arg in "$@"; do
  case "$arg" in
    --test) run_tests=true ;;
    --gui) gui=true ;;
    *) echo "usage: scripts/build-windows.sh [--test] [--gui]" >&2; exit 2 ;;
  esac
done

cache=${POI_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/poi-konverter/win64}
prefix=$cache/prefix
toolchain=$root/cmake/mingw-w64-x86_64.cmake
host=x86_64-w64-mingw32
build_dir=$root/build-win
jobs=2
mkdir -p "$cache/src" "$cache/build" "$cache/stamps" "$prefix"

# --- Debian packages --------------------------------------------------------

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  cmake ninja-build pkg-config make dpkg-dev zip unzip
  googletest libosmium2-dev libprotozero-dev
  wine wine64
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# `apt-get source` needs source lines for the mirrors the machine already
# uses; they are added beside the binary ones when missing.
ensure_deb_src() {
  if grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then return; fi
  local list=/etc/apt/sources.list.d/poi-konverter-src
  : | $SUDO tee "$list.sources" >/dev/null
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$list.sources" ] && continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" | $SUDO tee -a "$list.sources" >/dev/null
    echo | $SUDO tee -a "$list.sources" >/dev/null
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee "$list.list" >/dev/null
  fi
  $SUDO apt-get update -qq
}

# Unpacks Debian's source package $1 into $cache/src and prints its folder.
debian_source() {
  local name=$1 dir
  dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | sort | tail -n 1)
  if [ -z "$dir" ]; then
    ensure_deb_src
    # The newest version first; a mirror may lack its files, then the others
    # that it lists.
    local version
    for version in "" $(apt-cache showsrc "$name" | sed -n 's/^Version: //p'); do
      (cd "$cache/src" && apt-get source -qq "$name${version:+=$version}" >/dev/null 2>&1) && break
      rm -rf "${cache:?}/src/$name"-*
      version=failed
    done
    if [ "$version" = failed ]; then echo "apt-get source $name failed" >&2; exit 1; fi
    dir=$(find "$cache/src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | sort | tail -n 1)
  fi
  echo "$dir"
}

cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DPOI_WIN_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
}

# --- The libraries, one function each ----------------------------------------

# libxml2 without network, compression, iconv (our XML is UTF-8, which
# libxml2 handles itself), Python, programs, and the modules that our
# readers do not use (they only parse, with SAX2). A static libxml2 needs
# LIBXML_STATIC in its users, or they look for it in a DLL: the .pc file
# says so, and CMake's FindLibXml2 passes it on.
build_libxml2() {
  local src
  src=$(debian_source libxml2)
  cross_cmake -S "$src" -B "$cache/build/libxml2" \
    -DLIBXML2_WITH_ICONV=OFF -DLIBXML2_WITH_ICU=OFF -DLIBXML2_WITH_LZMA=OFF -DLIBXML2_WITH_ZLIB=OFF \
    -DLIBXML2_WITH_HTTP=OFF -DLIBXML2_WITH_FTP=OFF -DLIBXML2_WITH_PYTHON=OFF \
    -DLIBXML2_WITH_PROGRAMS=OFF -DLIBXML2_WITH_TESTS=OFF -DLIBXML2_WITH_C14N=OFF -DLIBXML2_WITH_CATALOG=OFF \
    -DLIBXML2_WITH_DEBUG=OFF -DLIBXML2_WITH_HTML=OFF -DLIBXML2_WITH_MODULES=OFF -DLIBXML2_WITH_SCHEMAS=OFF \
    -DLIBXML2_WITH_SCHEMATRON=OFF -DLIBXML2_WITH_XINCLUDE=OFF -DLIBXML2_WITH_XPATH=OFF -DLIBXML2_WITH_XPTR=OFF \
    -DLIBXML2_WITH_READER=OFF -DLIBXML2_WITH_WRITER=OFF -DLIBXML2_WITH_PATTERN=OFF -DLIBXML2_WITH_LEGACY=OFF
  cmake --build "$cache/build/libxml2" -j "$jobs" >/dev/null
  cmake --install "$cache/build/libxml2" >/dev/null
  # FindLibXml2 takes the flags only when the library lies in the .pc
  # file's libdir, as a plain path.
  sed -i -e "s|^prefix=.*|prefix=$prefix|" -e '/^Cflags:/{/LIBXML_STATIC/!s/$/ -DLIBXML_STATIC/}' \
    "$prefix/lib/pkgconfig/libxml-2.0.pc"
}

# yajl's own CMake files pass MSVC's flags to any Windows compiler, so its
# nine sources are compiled here directly into a static library (without
# warnings: its redefinitions of isnan and isinf for Windows are harmless).
build_yajl() {
  local src b=$cache/build/yajl
  src=$(debian_source yajl)
  local major minor micro
  major=$(sed -n 's/^SET (YAJL_MAJOR \([0-9]*\))/\1/p' "$src/CMakeLists.txt")
  minor=$(sed -n 's/^SET (YAJL_MINOR \([0-9]*\))/\1/p' "$src/CMakeLists.txt")
  micro=$(sed -n 's/^SET (YAJL_MICRO \([0-9]*\))/\1/p' "$src/CMakeLists.txt")
  mkdir -p "$b/obj" "$prefix/include/yajl" "$prefix/lib/pkgconfig"
  cp "$src"/src/api/yajl_{common,gen,parse,tree}.h "$prefix/include/yajl/"
  sed -e "s/\${YAJL_MAJOR}/$major/" -e "s/\${YAJL_MINOR}/$minor/" -e "s/\${YAJL_MICRO}/$micro/" \
    "$src/src/api/yajl_version.h.cmake" >"$prefix/include/yajl/yajl_version.h"
  local c
  for c in yajl yajl_lex yajl_parser yajl_buf yajl_encode yajl_gen yajl_alloc yajl_tree yajl_version; do
    "$host-gcc-posix" -O2 -w -DNDEBUG -DYAJL_BUILD -I"$prefix/include" -c "$src/src/$c.c" -o "$b/obj/$c.o"
  done
  rm -f "$prefix/lib/libyajl.a"
  "$host-ar" rcs "$prefix/lib/libyajl.a" "$b"/obj/*.o
  cat >"$prefix/lib/pkgconfig/yajl.pc" <<EOF
prefix=$prefix
Name: Yet Another JSON Library
Description: A Portable JSON parsing and serialization library in ANSI C
Version: $major.$minor.$micro
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lyajl
EOF
}

# zlib and bzip2: their few sources compiled directly.
compile_into() {
  local lib=$1 src=$2
  shift 2
  local b=$cache/build/$lib c
  mkdir -p "$b/obj" "$prefix/lib" "$prefix/include"
  for c in "$@"; do
    "$host-gcc-posix" -O2 -w -DNDEBUG "${cflags[@]}" -I"$src" -c "$src/$c.c" -o "$b/obj/$c.o"
  done
  rm -f "$prefix/lib/lib$lib.a"
  "$host-ar" rcs "$prefix/lib/lib$lib.a" "$b"/obj/*.o
}

build_zlib() {
  local src cflags=()
  src=$(debian_source zlib)
  compile_into z "$src" adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
}

# bzlib.h declares pointers to functions in a DLL unless BZ_EXPORT is set;
# a static library has no DLL, so the installed header sets it.
build_bzip2() {
  local src cflags=(-DBZ_EXPORT)
  src=$(debian_source bzip2)
  compile_into bz2 "$src" blocksort huffman crctable randtable compress decompress bzlib
  { printf '#ifndef BZ_EXPORT\n#define BZ_EXPORT\n#endif\n'; cat "$src/bzlib.h"; } >"$prefix/include/bzlib.h"
}

# expat's users look for it in a DLL unless XML_STATIC is set: the
# installed header sets it.
build_expat() {
  local src
  src=$(debian_source expat)
  cross_cmake -S "$src/expat" -B "$cache/build/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
  # Debian's patches test `XML_DTD == 1`, as its autotools build defines it.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$cache/build/expat/expat_config.h"
  cmake --build "$cache/build/expat" -j "$jobs" >/dev/null
  cmake --install "$cache/build/expat" >/dev/null
  sed -i '0,/^#if ! defined(XML_STATIC)/s//#ifndef XML_STATIC\n#  define XML_STATIC\n#endif\n&/' \
    "$prefix/include/expat_external.h"
}

# A .pc file for a library installed into the prefix, so that the build
# finds it as it does on Linux, by pkg-config.
write_pc() {
  local name=$1 version=$2 cflags=$3 libs=$4
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: %s\nDescription: %s, built for Windows\nVersion: %s\nCflags: %s\nLibs: %s\n' \
    "$prefix" "$name" "$name" "$version" "$cflags" "$libs" >"$prefix/lib/pkgconfig/$name.pc"
}

# liblzma alone, from xz-utils. Its users look for it in a DLL unless
# LZMA_API_STATIC is set.
build_liblzma() {
  local src
  src=$(debian_source xz-utils)
  cross_cmake -S "$src" -B "$cache/build/liblzma" -DBUILD_TESTING=OFF -DENABLE_NLS=OFF
  cmake --build "$cache/build/liblzma" -j "$jobs" --target liblzma >/dev/null
  cp "$cache/build/liblzma/liblzma.a" "$prefix/lib/"
  cp -r "$src/src/liblzma/api/lzma" "$src/src/liblzma/api/lzma.h" "$prefix/include/"
  write_pc liblzma 5 '-I${prefix}/include -DLZMA_API_STATIC' '-L${prefix}/lib -llzma'
}

# minizip from zlib's contrib folder, as Debian builds libminizip; we give
# it our own I/O functions, so its Windows file functions are left out.
build_minizip() {
  local src cflags=(-I"$prefix/include")
  src=$(debian_source zlib)
  compile_into minizip "$src/contrib/minizip" ioapi unzip zip
  mkdir -p "$prefix/include/minizip"
  cp "$src"/contrib/minizip/{ioapi,unzip,zip,crypt}.h "$prefix/include/minizip/"
  write_pc minizip 1 '-I${prefix}/include/minizip -I${prefix}/include' '-L${prefix}/lib -lminizip -lz'
}

# utf8proc is one source file. Its users look for it in a DLL unless
# UTF8PROC_STATIC is set.
build_utf8proc() {
  local src cflags=(-DUTF8PROC_STATIC)
  src=$(debian_source utf8proc)
  compile_into utf8proc "$src" utf8proc
  cp "$src/utf8proc.h" "$prefix/include/"
  write_pc libutf8proc 2 '-I${prefix}/include -DUTF8PROC_STATIC' '-L${prefix}/lib -lutf8proc'
}

# PCRE2 for the regular expressions of --where: the 8-bit library with
# Unicode, without its programs and without the JIT, whose matching the
# step limits of --where are set for. Its users look for it in a DLL unless
# PCRE2_STATIC is set: the installed header sets it.
build_pcre2() {
  local src
  src=$(debian_source pcre2)
  cross_cmake -S "$src" -B "$cache/build/pcre2" -DPCRE2_BUILD_PCRE2_8=ON -DPCRE2_BUILD_PCRE2_16=OFF \
    -DPCRE2_BUILD_PCRE2_32=OFF -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=OFF -DPCRE2_BUILD_PCRE2GREP=OFF \
    -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SHOW_REPORT=OFF -DBUILD_STATIC_LIBS=ON
  cmake --build "$cache/build/pcre2" -j "$jobs" >/dev/null
  cmake --install "$cache/build/pcre2" >/dev/null
  local header=$prefix/include/pcre2.h
  { printf '#ifndef PCRE2_STATIC\n#define PCRE2_STATIC\n#endif\n'; cat "$header"; } >"$header.new"
  mv "$header.new" "$header"
}

# protozero and libosmium are headers only, the same on every platform:
# those of Debian's -dev packages are used as they are.
build_osmium_headers() {
  rm -rf "$prefix/include/protozero" "$prefix/include/osmium"
  cp -r /usr/include/protozero /usr/include/osmium "$prefix/include/"
}

# GoogleTest from the sources that Debian's googletest package puts in
# /usr/src/googletest.
build_googletest() {
  cross_cmake -S /usr/src/googletest -B "$cache/build/googletest" -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON
  cmake --build "$cache/build/googletest" -j "$jobs" >/dev/null
  cmake --install "$cache/build/googletest" >/dev/null
}

libraries=(libxml2 yajl zlib bzip2 liblzma minizip utf8proc expat pcre2 osmium_headers googletest)

for lib in "${libraries[@]}"; do
  stamp="$cache/stamps/$lib-$(declare -f "build_$lib" | sha1sum | cut -c1-12)"
  if [ ! -f "$stamp" ]; then
    echo "Building $lib for Windows into $prefix"
    start=$SECONDS
    rm -rf "$cache/build/$lib" "$cache/stamps/$lib"-*
    "build_$lib"
    touch "$stamp"
    echo "  $lib: $((SECONDS - start)) s"
  fi
done

# --- poiconv -----------------------------------------------------------------

tests=OFF
$run_tests && tests=ON
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DPOI_WIN_PREFIX="$prefix" -DPOI_BUILD_GUI=OFF -DPOI_BUILD_TESTS=$tests \
    -DCMAKE_EXE_LINKER_FLAGS="-static" -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
targets=(poiconv)
$run_tests && targets+=(core_tests cli_tests)
cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"

exe=$build_dir/bin/poiconv.exe
# Nothing but DLLs that every Windows has: the C runtime and the system's
# own. A libstdc++, libgcc or libwinpthread DLL would have to ship too.
imports=$("$host-objdump" -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
echo "poiconv.exe imports: $(echo $imports)"
for dll in $imports; do
  case "$dll" in
    kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll | shell32.dll | advapi32.dll | \
      user32.dll | ws2_32.dll | bcrypt.dll | ole32.dll) ;;
    *) echo "poiconv.exe imports $dll, which is no system DLL" >&2; exit 1 ;;
  esac
done

version=$(sed -n 's/^project(poi_converter VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
zip_file=$root/dist/poiconv-$version-win64.zip
stage=$build_dir/zip/poiconv-$version-win64
rm -rf "$build_dir/zip" "$zip_file"
mkdir -p "$stage" "$root/dist"
"$host-strip" -o "$stage/poiconv.exe" "$exe"
cp "$root/README.md" "$stage/README.md"
(cd "$build_dir/zip" && zip -q -r "$zip_file" "poiconv-$version-win64")
echo "Packed $zip_file"

# The window: only with --gui, so that the command line's build and tests
# (and CI) do not wait for it.
source "$root/scripts/build-qt-windows.sh"

if $run_tests; then
  POI_WIN_CACHE=$cache POI_WIN_GUI=$gui "$root/scripts/test-windows.sh" --built
fi
