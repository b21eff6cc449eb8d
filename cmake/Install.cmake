# Installing like any desktop program: the player and the workbench, a menu
# entry, an icon, a file type for packages, manual pages and the demo
# character; `cpack -G DEB` wraps the same files into a Debian package.
include(GNUInstallDirs)

set(VZ_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(VZ_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

# Manual pages and the changelog go compressed, without a time stamp so the
# package is the same on every build.
find_program(VZ_GZIP gzip REQUIRED)
set(VZ_COMPRESSED "")
foreach(src vezozadore.1 zpf.1 changelog.Debian)
  add_custom_command(
    OUTPUT ${VZ_PACKAGING_OUT}/${src}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VZ_PACKAGING_OUT}
    COMMAND ${VZ_GZIP} -9nc ${VZ_PACKAGING}/${src} > ${VZ_PACKAGING_OUT}/${src}.gz
    DEPENDS ${VZ_PACKAGING}/${src}
    VERBATIM)
  list(APPEND VZ_COMPRESSED ${VZ_PACKAGING_OUT}/${src}.gz)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${VZ_COMPRESSED})

install(TARGETS zpf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET vezozadore)
  install(TARGETS vezozadore RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${VZ_PACKAGING}/vezozadore.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${VZ_PACKAGING}/vezozadore.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${VZ_PACKAGING}/vezozadore-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages
        RENAME vezozadore.xml)
install(FILES ${VZ_PACKAGING_OUT}/vezozadore.1.gz ${VZ_PACKAGING_OUT}/zpf.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/examples/demo.zpf DESTINATION ${CMAKE_INSTALL_DATADIR}/vezozadore/demo
        RENAME bimble.zpf)
# Named by the package, whatever the project's own name (DOCDIR follows that).
set(VZ_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/vezozadore)
install(FILES ${VZ_PACKAGING}/copyright DESTINATION ${VZ_DOCDIR})
# The package is its own upstream, so its changelog is the plain one.
install(FILES ${VZ_PACKAGING_OUT}/changelog.Debian.gz DESTINATION ${VZ_DOCDIR} RENAME changelog.gz)

set(CPACK_PACKAGE_NAME vezozadore)
set(CPACK_PACKAGE_VENDOR "The Vezozadore developers")
set(CPACK_PACKAGE_CONTACT "Vezozadore developers <developers@vezozadore.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop character player")
set(CPACK_PACKAGE_DESCRIPTION "Vezozadore plays animated desktop characters: a figure in a borderless
window cut to its outline that walks over the desktop, talks in speech
balloons, reacts to clicks, drags and keys, sticks to other windows and runs
the scripts of its character package. The package includes zpf, a workbench
to inspect, build, preview and run character packages, and a demo character.")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Dependencies are Debian's own package names, read off the linked libraries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
include(CPack)
