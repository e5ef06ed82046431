# Cross-building for 64-bit Windows with Debian's MinGW-w64 (posix threads).
# POI_WIN_PREFIX names a folder of libraries built for Windows
# (scripts/build-windows.sh): find_package and pkg-config look there.
# POI_WIN_QT names Qt built for Windows (scripts/build-qt-windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
if(POI_WIN_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${POI_WIN_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${POI_WIN_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
if(POI_WIN_QT)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${POI_WIN_QT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
