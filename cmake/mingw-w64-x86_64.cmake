# Cross build of the Qt-free part of Korvane (core, report, save, korvane-merge and their
# tests) as 64-bit Windows programs with Debian's MinGW-w64 (posix threads: std::thread and
# std::mutex need them), run under Wine by CTest. scripts/test-windows uses it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_PREFIX}-windres)
# Libraries cross-built for the target outside the MinGW tree (scripts/test-windows puts
# GoogleTest and CLP in build-windows/deps) are searched for there too.
set(KORVANE_WINDOWS_DEPS "" CACHE STRING "Folders of libraries built for Windows (a list)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_PREFIX} ${KORVANE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs that need no DLL beside them: the C++ runtime and winpthread linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Wine's own 64-bit loader: Debian's wine64 package has no "wine" command of its own.
find_program(KORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_WINE})
endif()
