# What "cmake --install" puts where, and the Debian package that "cpack -G DEB" makes of it
# (from a Release build: cmake -DCMAKE_BUILD_TYPE=Release). The programs are installed by
# their own folders (cli/, shell/); the menu entry and icons here.
if(KORVANE_GUI AND UNIX AND NOT APPLE)
  set(KORVANE_APP_ID ca.korvane.Korvane)
  install(FILES packaging/linux/${KORVANE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES shell/resources/korvane.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
          RENAME ${KORVANE_APP_ID}.png)
  install(FILES packaging/linux/korvane-256.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps
          RENAME ${KORVANE_APP_ID}.png)
  install(FILES packaging/korvane.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${KORVANE_APP_ID}.svg)
endif()

set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR Korvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Fusion de fichiers DSTV NC1 d'un même profilé en barres")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane fusionne les fichiers DSTV NC1 de plusieurs pièces d'un même profilé en un fichier NC1 par barre, un trait de scie entre les pièces, vérifie chaque fichier écrit et produit un rapport CSV et un rapport imprimé. Fenêtre korvane et ligne de commande korvane-merge.")
set(CPACK_PACKAGE_CONTACT "Korvane <korvane@korvane.ca>")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries' packages come from the programs themselves (dpkg-shlibdeps); Qt's X11 and
# Wayland platform plugins are loaded at run time, so no library link names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(KORVANE_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-dejavu-core")
endif()
include(CPack)
