# Installation where Debian and the desktops look for the program, and the
# Debian package made from it (cpack -G DEB). Included once the program's
# targets exist.
include(GNUInstallDirs)

set(ORVENTILA_APP_ID org.orventila.Orventila)
set(ORVENTILA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orventila)
set(ORVENTILA_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/orventila)
set(ORVENTILA_METAINFO ${CMAKE_SOURCE_DIR}/packaging/${ORVENTILA_APP_ID}.metainfo.xml.in)
set(ORVENTILA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/orventila)
set(generated ${CMAKE_BINARY_DIR}/packaging)

# The package's version and the manual's date are the newest release in the
# AppStream metadata.
file(STRINGS ${ORVENTILA_METAINFO} newest REGEX "<release version=" LIMIT_COUNT 1)
string(REGEX REPLACE ".*<release version=\"([^\"]+)\".*" "\\1" ORVENTILA_VERSION "${newest}")
string(REGEX REPLACE ".* date=\"([^\"]+)\".*" "\\1" ORVENTILA_DATE "${newest}")

set(ORVENTILA_MAINTAINER "Orventila developers <orventila@maintainer.invalid>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <address>\"")
if(NOT ORVENTILA_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+>$")
  message(FATAL_ERROR "ORVENTILA_MAINTAINER is \"${ORVENTILA_MAINTAINER}\"; it must be \"Name <address>\"")
endif()
set(ORVENTILA_SCREENSHOT_URL "" CACHE STRING
    "Where the AppStream metadata's screenshot is published (none when empty)")

# The two options as a file that changes only with them, so that what is
# made from them is made again.
file(CONFIGURE OUTPUT ${generated}/options.txt CONTENT "${ORVENTILA_MAINTAINER}\n${ORVENTILA_SCREENSHOT_URL}\n")

# What is made from the packaging folder: the metadata with or without its
# screenshot, the Debian changelog from the metadata's releases, and the
# manual pages; Debian wants the last two compressed, reproducibly.
add_custom_command(
  OUTPUT ${generated}/${ORVENTILA_APP_ID}.metainfo.xml
  COMMAND ${CMAKE_COMMAND} -DIN=${ORVENTILA_METAINFO} -DOUT=${generated}/${ORVENTILA_APP_ID}.metainfo.xml
          -DSCREENSHOT_URL=${ORVENTILA_SCREENSHOT_URL} -P ${CMAKE_SOURCE_DIR}/cmake/Metainfo.cmake
  DEPENDS ${ORVENTILA_METAINFO} ${CMAKE_SOURCE_DIR}/cmake/Metainfo.cmake ${generated}/options.txt
  VERBATIM)
add_custom_command(
  OUTPUT ${generated}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DMETAINFO=${ORVENTILA_METAINFO} -DMAINTAINER=${ORVENTILA_MAINTAINER}
          -DOUT=${generated}/changelog -P ${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake
  COMMAND gzip -9nf ${generated}/changelog
  DEPENDS ${ORVENTILA_METAINFO} ${CMAKE_SOURCE_DIR}/cmake/Changelog.cmake ${generated}/options.txt
  VERBATIM)
set(packaging_files ${generated}/${ORVENTILA_APP_ID}.metainfo.xml ${generated}/changelog.gz)
# The manual in English, and in Greek where a Greek system looks for it.
set(man_dir_en man1)
set(man_dir_el el/man1)
foreach(language en el)
  set(page ${generated}/man-${language}/orventila.1)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/orventila.${language}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz COMMAND gzip -9nkf ${page} DEPENDS ${page} VERBATIM)
  list(APPEND packaging_files ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/${man_dir_${language}})
endforeach()
add_custom_target(orventila_packaging_files ALL DEPENDS ${packaging_files})

# The host looks for the wave files and the sound library relative to its own executable.
file(RELATIVE_PATH data_from_bin /${CMAKE_INSTALL_BINDIR} /${ORVENTILA_DATA_DIR})
file(RELATIVE_PATH sound_from_bin /${CMAKE_INSTALL_BINDIR} /${ORVENTILA_LIB_DIR})
target_compile_definitions(orventila_qt PRIVATE
  ORVENTILA_DATA_FROM_BIN="${data_from_bin}" ORVENTILA_SOUND_FROM_BIN="${sound_from_bin}"
  ORVENTILA_APP_ID="${ORVENTILA_APP_ID}")

install(TARGETS orventila RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS orventila_sound LIBRARY DESTINATION ${ORVENTILA_LIB_DIR})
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
install(FILES ${generated}/${ORVENTILA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The bench files' type; the desktop entry names it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${ORVENTILA_APP_ID}.mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${ORVENTILA_APP_ID}.xml)
# The licence's full text beside the copyright file that names it.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/COPYING ${generated}/changelog.gz
        DESTINATION ${ORVENTILA_DOC_DIR})
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orventila)
set(CPACK_PACKAGE_VERSION ${ORVENTILA_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "virtual chemistry laboratory about solubility, in Greek")
# Lines of at most 80 columns, as Debian's tools want them.
set(CPACK_PACKAGE_DESCRIPTION [[
Ορβεντίλα is a virtual chemistry laboratory for school pupils, in Greek:
which solids dissolve in which solvents. Test tubes, a graduated cylinder,
a stirring rod, bottles of water and ethanol and boxes of five solids stand
on a white bench; the pupil pours one into another by dragging with the
right mouse button.]])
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
