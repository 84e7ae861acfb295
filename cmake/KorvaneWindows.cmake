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
