# Install tree and the Debian package.
include(GNUInstallDirs)

install(TARGETS pelmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Debian policy wants manual pages compressed with gzip -9n (no name or time
# stamp, so the package is reproducible); a plain install keeps the roff file.
option(PELMAR_COMPRESS_MAN "Install the manual page gzip-compressed" OFF)
set(man_page ${PROJECT_SOURCE_DIR}/doc/pelmar.1)
if(PELMAR_COMPRESS_MAN)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  add_custom_command(
    OUTPUT ${PROJECT_BINARY_DIR}/pelmar.1.gz
    COMMAND ${GZIP_PROGRAM} -9n -c ${man_page} > ${PROJECT_BINARY_DIR}/pelmar.1.gz
    DEPENDS ${man_page}
    VERBATIM)
  add_custom_target(man_page ALL DEPENDS ${PROJECT_BINARY_DIR}/pelmar.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/pelmar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Debian also wants the licence as doc/<package>/copyright.
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
          RENAME copyright)
else()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmar)
set(CPACK_PACKAGE_VENDOR "The pelmar developers")
set(CPACK_PACKAGE_CONTACT "The pelmar developers <pelmar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "inspect container files: list items or dump every entry")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "pelmar reads one container file (a 12-byte header, then a directory of\n"
       "32-byte entries pointing to item names and data) and lists the item names\n"
       "or prints every entry's fields, name and a hex dump of its data. It only\n"
       "reads, and stays exact and calm on damaged or hostile files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
include(CPack)
