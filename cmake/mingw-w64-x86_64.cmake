# Cross build of Korvane as 64-bit Windows programs with Debian's MinGW-w64 (posix threads:
# std::thread and std::mutex need them), run under Wine by CTest. scripts/test-windows uses it,
# for Qt itself too.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(KORVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KORVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KORVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KORVANE_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP ${KORVANE_MINGW_PREFIX}-objdump CACHE FILEPATH "")

# Libraries cross-built for the target outside the MinGW tree (scripts/test-windows keeps Qt,
# GoogleTest and CLP in the per-machine cache) are searched for there too, and pkg-config
# (through which the optimiser stage finds CLP) looks in their folders only: never in the
# build machine's, whose libraries are Linux ones.
set(KORVANE_WINDOWS_DEPS "" CACHE STRING "Folders of libraries built for Windows (a list)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES KORVANE_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${KORVANE_MINGW_PREFIX} ${KORVANE_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(_korvane_pkg_config_dirs "")
foreach(_korvane_dir IN LISTS KORVANE_WINDOWS_DEPS)
  list(APPEND _korvane_pkg_config_dirs ${_korvane_dir}/lib/pkgconfig)
endforeach()
string(REPLACE ";" ":" _korvane_pkg_config_dirs "${_korvane_pkg_config_dirs}")
set(ENV{PKG_CONFIG_LIBDIR} "${_korvane_pkg_config_dirs}")
set(ENV{PKG_CONFIG_PATH} "")

# The programs load MinGW's C and C++ runtime DLLs, as the Qt DLLs do: one runtime in the
# process. Their folders, for Wine's search path and for the deploy folder.
set(KORVANE_WINDOWS_RUNTIME_DIRS "")
foreach(_korvane_dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_korvane_dll}
                  OUTPUT_VARIABLE _korvane_path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${_korvane_path}")
    get_filename_component(_korvane_path "${_korvane_path}" DIRECTORY)
    get_filename_component(_korvane_path "${_korvane_path}" REALPATH)
    list(APPEND KORVANE_WINDOWS_RUNTIME_DIRS ${_korvane_path})
  endif()
endforeach()
list(REMOVE_DUPLICATES KORVANE_WINDOWS_RUNTIME_DIRS)

# Wine's own 64-bit loader: Debian's wine64 package has no "wine" command of its own.
find_program(KORVANE_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(KORVANE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KORVANE_WINE})
endif()
