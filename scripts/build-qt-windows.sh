# The window for 64-bit Windows. Sourced by scripts/build-windows.sh, whose
# cache, toolchain and Debian helpers it uses; does nothing unless that was
# given --gui.
#
# Debian has no Qt for MinGW, so qtbase is cross-built from Debian's own
# source package qt6-base, once, into $cache/qt6: static, and with only what
# the window and its tests need (Core, Gui, Widgets, the Windows platform and
# style, the minimal platform for scripts, Network with the system's TLS,
# Schannel, and Test). Debian's Linux Qt runs as its tools (moc, uic, rcc:
# QT_HOST_PATH). On two cores this takes about an hour.
# Qt's sources need two changes for it, made on a fresh copy each time:
#  - the tablet headers wintab.h and pktdef.h, which Debian's source leaves
#    out because their licence forbids changes, are wine's (libwine-dev),
#    with two of wine's macros defined ahead of wintab.h;
#  - the patches packaging/windows/qt6-base-*.patch: without Direct2D, Qt Gui
#    leaves out the DirectWrite font database, which the Windows platform
#    would otherwise still offer.
# The window is then built against it in build-win-gui/ into one static
# poi-converter.exe and packed into dist/poi-converter-<version>-win64.zip;
# with --test its tests (tests/app) are built there too, which
# scripts/test-windows.sh runs under wine.

qt_dir=$cache/qt6
qt_patches=("$root"/packaging/windows/qt6-base-*.patch)

build_qt6() {
  local src work=$cache/build/qt6 patch
  src=$(debian_source qt6-base)
  rm -rf "$work" "$qt_dir"
  mkdir -p "$work"
  cp -a "$src" "$work/source"
  # wine's wintab.h declares its A and W forms with wine's own macros, and
  # Qt names the calling convention of its pointers into the tablet DLL API,
  # as the tablet maker's header does: both are defined ahead of it.
  local wintab=$work/source/src/3rdparty/wintab
  mkdir -p "$wintab"
  cp /usr/include/wine/wine/windows/pktdef.h "$wintab/"
  {
    cat <<'EOF'
#ifndef DECL_WINELIB_TYPE_AW
# ifdef UNICODE
#  define WINELIB_NAME_AW(name) name##W
#  define DECL_WINELIB_TYPE_AW(type) typedef type##W type;
# else
#  define WINELIB_NAME_AW(name) name##A
#  define DECL_WINELIB_TYPE_AW(type) typedef type##A type;
# endif
#endif
#ifndef API
# define API WINAPI
#endif
EOF
    cat /usr/include/wine/wine/windows/wintab.h
  } >"$wintab/wintab.h"
  for patch in "${qt_patches[@]}"; do
    patch -d "$work/source" -p1 --quiet --forward <"$patch"
  done
  # Bundled zlib and libpng, and no ICU: Windows has what ICU would give.
  # Network's TLS is the system's own (Schannel), so that no OpenSSL DLL
  # has to ship. SQL, XML, printing, OpenGL, Vulkan and the rest are not
  # built.
  mkdir -p "$work/build"
  if ! (cd "$work/build" && nice "$work/source/configure" -prefix "$qt_dir" \
    -static -static-runtime -release -nomake examples -nomake tests -qt-host-path /usr \
    -no-opengl -no-dbus -no-icu -no-zstd -no-freetype -no-libjpeg \
    -qt-zlib -qt-libpng -qt-pcre -qt-harfbuzz -qt-doubleconversion \
    -no-openssl -schannel \
    -no-feature-sql -no-feature-xml -no-feature-concurrent \
    -no-feature-printsupport -no-feature-vulkan -no-feature-direct2d -no-feature-androiddeployqt \
    -no-feature-gif -no-feature-ico \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    >"$work/configure.log" 2>&1); then
    tail -n 30 "$work/configure.log" >&2
    echo "Qt's configure failed; its log: $work/configure.log" >&2
    exit 1
  fi
  if ! nice cmake --build "$work/build" -j "$jobs" >"$work/build.log" 2>&1; then
    grep -A 20 '^FAILED' "$work/build.log" | head -n 60 >&2
    echo "Qt's build failed; its log: $work/build.log" >&2
    exit 1
  fi
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
}

# A changed recipe or patch builds Qt again.
qt_stamp="$cache/stamps/qt6-$({ declare -f build_qt6; cat "${qt_patches[@]}"; } | sha1sum | cut -c1-12)"

if $gui; then
  # Linux Qt for its tools and its German texts, and the tablet headers;
  # for the window's tests under wine, wine's own fonts (MS Sans Serif and
  # Tahoma, as Windows has them).
  "$root/scripts/install-deps.sh" libwine-dev patch fonts-wine

  if [ ! -f "$qt_stamp" ]; then
    echo "Building Qt for Windows into $qt_dir (about an hour on two cores)"
    start=$SECONDS
    rm -f "$cache/stamps/qt6"-*
    build_qt6
    touch "$qt_stamp"
    echo "  qt6: $((SECONDS - start)) s"
  fi

  # With --test, the window's tests as well (the target window_tests):
  # the core's and the command line's are built in build-win/.
  gui_build_dir=$root/build-win-gui
  gui_targets=(poi-converter)
  $run_tests && gui_targets+=(window_tests)
  cmake -S "$root" -B "$gui_build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DPOI_WIN_PREFIX="$prefix" -DPOI_WIN_QT="$qt_dir" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DPOI_BUILD_TESTS=$tests -DCMAKE_EXE_LINKER_FLAGS="-static" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST >/dev/null
  cmake --build "$gui_build_dir" -j "$jobs" --target "${gui_targets[@]}"

  gui_exe=$gui_build_dir/bin/poi-converter.exe
  # Qt's Windows platform uses more of the system than poiconv does, but
  # still only DLLs that every Windows has; Qt Network adds the resolver
  # (dnsapi), the network interfaces (iphlpapi), the system's proxies
  # (winhttp) and Schannel's TLS with its certificates and keys (secur32,
  # crypt32, bcrypt, ncrypt).
  imports=$("$host-objdump" -p "$gui_exe" | sed -n 's/^\s*DLL Name: //p' | tr '[:upper:]' '[:lower:]' | sort -u)
  echo "poi-converter.exe imports: $(echo $imports)"
  for dll in $imports; do
    case "$dll" in
      kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-*.dll | advapi32.dll | authz.dll | user32.dll | \
        gdi32.dll | shell32.dll | shlwapi.dll | shcore.dll | ole32.dll | oleaut32.dll | comdlg32.dll | imm32.dll | \
        uxtheme.dll | dwmapi.dll | d3d9.dll | d3d11.dll | dxgi.dll | winmm.dll | version.dll | netapi32.dll | \
        userenv.dll | ws2_32.dll | wtsapi32.dll | dnsapi.dll | iphlpapi.dll | winhttp.dll | secur32.dll | \
        crypt32.dll | bcrypt.dll | ncrypt.dll) ;;
      *) echo "poi-converter.exe imports $dll, which is no system DLL" >&2; exit 1 ;;
    esac
  done

  gui_zip=$root/dist/poi-converter-$version-win64.zip
  gui_stage=$gui_build_dir/zip/poi-converter-$version-win64
  rm -rf "$gui_build_dir/zip" "$gui_zip"
  mkdir -p "$gui_stage" "$root/dist"
  "$host-strip" -o "$gui_stage/poi-converter.exe" "$gui_exe"
  cp "$root/README.md" "$gui_stage/README.md"
  (cd "$gui_build_dir/zip" && zip -q -r "$gui_zip" "poi-converter-$version-win64")
  echo "Packed $gui_zip"
fi
