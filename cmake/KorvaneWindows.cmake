# Windows resources of a Korvane program: its version block (product "Korvane", the project's
# version) and, for the window (WINDOW), the icon and the manifest that declares per-monitor
# DPI awareness, so the system never stretches a blurred bitmap of the window.
function(korvane_windows_resources target description)
  cmake_parse_arguments(ARG "WINDOW" "" "" ${ARGN})
  set(KORVANE_RC_NAME ${target})
  set(KORVANE_RC_DESCRIPTION "${description}")
  set(KORVANE_RC_EXTRA "")
  if(ARG_WINDOW)
    set(KORVANE_RC_EXTRA "1 ICON \"${PROJECT_SOURCE_DIR}/shell/resources/korvane.ico\"")
    if(MSVC)
      # The linker merges it into the manifest it writes itself.
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/packaging/windows/korvane.manifest)
    else()
      string(APPEND KORVANE_RC_EXTRA
             "\n1 24 \"${PROJECT_SOURCE_DIR}/packaging/windows/korvane.manifest\"")
    endif()
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
endfunction()

# A cross build's programs run under Wine (CTest, the tests that start korvane-merge.exe, the
# Windows stage of scripts/test-windows) through build-windows/wine-run, which puts the
# folders of the DLLs they load on Wine's search path: MinGW's runtime and, with the window,
# Qt's. Wine sees the build machine's files on drive Z:.
function(korvane_wine_runner)
  if(NOT KORVANE_WINE)
    return()
  endif()
  set(dirs ${KORVANE_WINDOWS_RUNTIME_DIRS})
  if(KORVANE_GUI)
    list(APPEND dirs ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS})
  endif()
  list(TRANSFORM dirs PREPEND "Z:")
  list(JOIN dirs ";" wine_path)
  # Wine keeps the build machine's QT_* variables (QT_QPA_PLATFORM, QT_QPA_FONTDIR: meant for
  # its own Qt) from Windows programs and gives them WINEQT_* instead, under their own name.
  file(WRITE ${CMAKE_BINARY_DIR}/wine-run
       "#!/bin/sh\n"
       "# Runs a Windows program of this build under Wine (made by CMake: cmake/KorvaneWindows.cmake).\n"
       "for name in $(env | sed -n 's/^\\(QT_[A-Za-z0-9_]*\\)=.*/\\1/p'); do\n"
       "  eval \"export WINE\$name=\\\"\\\${\$name}\\\"\"\n"
       "done\n"
       "WINEPATH=\"${wine_path}\${WINEPATH:+;\$WINEPATH}\" exec \"${KORVANE_WINE}\" \"$@\"\n")
  file(CHMOD ${CMAKE_BINARY_DIR}/wine-run PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
       GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run PARENT_SCOPE)
endfunction()
