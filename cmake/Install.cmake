# The install tree: both programs in bin/, what they ship under
# share/keysprout/ (the app finds it at ../share/keysprout beside itself), the
# desktop entry, metainfo, icons and man pages where desktops look for them;
# and the Debian package made from it (cpack -G DEB).
include(GNUInstallDirs)

set(KS_SHARE ${CMAKE_INSTALL_DATADIR}/keysprout)
install(TARGETS keysprout keysprout-catalogue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${KS_SHARE}/assets)
install(FILES catalogue/packages.json catalogue/README DESTINATION ${KS_SHARE}/catalogue)
install(DIRECTORY catalogue/music DESTINATION ${KS_SHARE}/catalogue)

install(FILES dist/keysprout.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(dist/org.keysprout.keysprout.metainfo.xml
               ${CMAKE_BINARY_DIR}/dist/org.keysprout.keysprout.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/dist/org.keysprout.keysprout.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256 512)
  install(FILES assets/icons/keysprout-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME keysprout.png)
endforeach()
install(FILES dist/keysprout.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Man pages made from each program's --help and --version, with the folders
# as a user reads them (~ for the home folder).
find_program(KS_HELP2MAN help2man)
if(KS_HELP2MAN)
  foreach(program keysprout keysprout-catalogue)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1)
    add_custom_command(
      OUTPUT ${page}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${CMAKE_COMMAND} -E env --unset=XDG_CONFIG_HOME --unset=XDG_DATA_HOME
              --unset=XDG_STATE_HOME HOME=~ ${KS_HELP2MAN} --no-info --no-discard-stderr
              --section=1 --name=${PROJECT_DESCRIPTION} --output=${page} $<TARGET_FILE:${program}>
      DEPENDS ${program}
      COMMENT "Man page of ${program}"
      VERBATIM)
    list(APPEND KS_MAN_PAGES ${page})
  endforeach()
  add_custom_target(man ALL DEPENDS ${KS_MAN_PAGES})
  install(FILES ${KS_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  message(STATUS "help2man not found: no man pages (scripts/install-deps installs it)")
endif()

set(CPACK_PACKAGE_NAME keysprout)
set(CPACK_PACKAGE_VENDOR "The keysprout developers")
set(CPACK_PACKAGE_CONTACT "hello@keysprout.example")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# The shared libraries' packages, found by dpkg-shlibdeps from what the
# programs link.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text in scripts the bundled font lacks is drawn in an installed font that has it.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-cjk)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Piano lessons, slice by slice
 keysprout plays the current part of a piece with a sampled piano while the
 keys light up, the learner repeats it and every press is judged, and the
 part grows one note at a time while the progress is saved.")
include(CPack)
