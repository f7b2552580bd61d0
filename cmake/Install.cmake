# Installation where Debian and the desktops look for the program, and the
# Debian package made from it (cpack -G DEB). Included once the program's
# targets exist.
include(GNUInstallDirs)

set(ORVENTILA_APP_ID org.orventila.Orventila)
set(ORVENTILA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orventila)
set(ORVENTILA_METAINFO ${CMAKE_SOURCE_DIR}/packaging/${ORVENTILA_APP_ID}.metainfo.xml)

# The package's version is the newest release in the AppStream metadata.
file(STRINGS ${ORVENTILA_METAINFO} newest REGEX "<release version=" LIMIT_COUNT 1)
string(REGEX REPLACE ".*<release version=\"([^\"]+)\".*" "\\1" ORVENTILA_VERSION "${newest}")

# The host looks for the wave files relative to its own executable.
file(RELATIVE_PATH data_from_bin /${CMAKE_INSTALL_BINDIR} /${ORVENTILA_DATA_DIR})
target_compile_definitions(orventila_qt PRIVATE
  ORVENTILA_DATA_FROM_BIN="${data_from_bin}" ORVENTILA_APP_ID="${ORVENTILA_APP_ID}")

install(TARGETS orventila RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${ORVENTILA_WAVES} DESTINATION ${ORVENTILA_DATA_DIR})
file(GLOB icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/icon/orventila_*.png)
foreach(icon ${icons})
  string(REGEX REPLACE ".*_([0-9]+)\\.png$" "\\1" size ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${ORVENTILA_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icon/orventila.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${ORVENTILA_APP_ID}.svg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ORVENTILA_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ORVENTILA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(ORVENTILA_MAINTAINER "Orventila developers" CACHE STRING "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orventila)
set(CPACK_PACKAGE_VERSION ${ORVENTILA_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual chemistry laboratory about solubility, in Greek")
set(CPACK_PACKAGE_DESCRIPTION
  "Ορβεντίλα is a virtual chemistry laboratory for school pupils, in Greek: which solids dissolve in which solvents. Test tubes, a graduated cylinder, a stirring rod, bottles of water and ethanol and boxes of five solids stand on a white bench; the pupil pours one into another by dragging with the right mouse button.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ORVENTILA_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The Qt libraries come from the executable's own links; the platform
# plugins that open a window are loaded at run time, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Greek letters need a font; sound needs a sound server, as on every desktop.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, pulseaudio | pipewire-pulse")
include(CPack)

if(ORVENTILA_TESTS)
  add_subdirectory(tests/install)
endif()
