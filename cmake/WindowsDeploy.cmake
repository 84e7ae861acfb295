# What "cmake --install" puts beside the Windows programs so that korvane.exe starts with
# nothing else on the path: the DLLs the programs and plugins load, worked out from the
# executables themselves (Qt's and MinGW's runtime, found in the folders they were linked
# from), the windows platform and windowsvista style plugins, and Qt's French texts.
#   bin/           korvane.exe, korvane-merge.exe, the DLLs
#   plugins/       platforms/qwindows.dll, styles/qwindowsvistastyle.dll
#   translations/  qtbase_fr.qm
#   bin/qt.conf    the folder above bin/ as Qt's prefix: without it the windows platform
#                  plugin is not found (Qt looks where it was built), with it Qt finds
#                  plugins/ and translations/ there
file(WRITE ${CMAKE_BINARY_DIR}/qt.conf "[Paths]\nPrefix=..\n")
install(FILES ${CMAKE_BINARY_DIR}/qt.conf DESTINATION bin)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION plugins/platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION plugins/styles)

set(KORVANE_QT_FR ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_fr.qm)
if(NOT EXISTS ${KORVANE_QT_FR})
  message(FATAL_ERROR "${KORVANE_QT_FR} manque : les dialogues de Qt ne seraient pas en français")
endif()
install(FILES ${KORVANE_QT_FR} DESTINATION translations)

# A DLL found in none of these folders must be the system's: MinGW has an import library
# for each of them (kernel32 → libkernel32.a). Any other is missing and the install fails.
set(KORVANE_DLL_DIRS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS} ${KORVANE_WINDOWS_RUNTIME_DIRS})
set(KORVANE_SYSTEM_IMPORT_LIBS /usr/${KORVANE_MINGW_PREFIX}/lib)
install(CODE "set(KORVANE_DLL_DIRS \"${KORVANE_DLL_DIRS}\")
set(KORVANE_DLL_NAMES \"${CMAKE_BINARY_DIR}/dll-names\")
set(KORVANE_SYSTEM_IMPORT_LIBS \"${KORVANE_SYSTEM_IMPORT_LIBS}\")
set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM windows+pe)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND \"${CMAKE_OBJDUMP}\")")
install(CODE [[
  # CMake gives a PE file's DLL names in lower case (qt6core.dll), as Windows, whose names
  # ignore case, would find them; this file system does not: the DLLs are looked for in a
  # folder of links named in lower case, each to the first DLL of that name in the folders.
  file(REMOVE_RECURSE "${KORVANE_DLL_NAMES}")
  file(MAKE_DIRECTORY "${KORVANE_DLL_NAMES}")
  foreach(dir IN LISTS KORVANE_DLL_DIRS)
    file(GLOB dlls "${dir}/*.dll")
    foreach(dll IN LISTS dlls)
      get_filename_component(name "${dll}" NAME)
      string(TOLOWER "${name}" name)
      if(NOT EXISTS "${KORVANE_DLL_NAMES}/${name}")
        file(CREATE_LINK "${dll}" "${KORVANE_DLL_NAMES}/${name}" SYMBOLIC)
      endif()
    endforeach()
  endforeach()
  file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES $<TARGET_FILE:korvane> $<TARGET_FILE:korvane-merge>
    MODULES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin>
    DIRECTORIES "${KORVANE_DLL_NAMES}"
    PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-"
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved)
  foreach(dll IN LISTS unresolved)
    string(TOLOWER "${dll}" name)
    string(REGEX REPLACE "\\.dll$" "" name "${name}")
    if(NOT EXISTS "${KORVANE_SYSTEM_IMPORT_LIBS}/lib${name}.a")
      message(FATAL_ERROR "${dll} : bibliothèque introuvable, ni de Qt, ni de MinGW, ni du système")
    endif()
  endforeach()
  list(SORT resolved)
  foreach(link IN LISTS resolved)
    file(REAL_PATH "${link}" dll)
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/bin" TYPE SHARED_LIBRARY FILES "${dll}")
  endforeach()
]])
