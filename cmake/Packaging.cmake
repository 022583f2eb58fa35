# Install tree and the Debian package.
include(GNUInstallDirs)

install(TARGETS pelmar RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian layout: the manual page and the changelogs compressed with
# gzip -9n (no name or time stamp, so the package is reproducible), the
# licence as a machine-readable doc/<package>/copyright, and a binary without
# the compiler's .comment section (src/CMakeLists.txt). A plain install keeps the roff file and
# the licence as it is.
set(PELMAR_DEBIAN_REVISION 1)
set(PELMAR_DEBIAN_VERSION ${PROJECT_VERSION}-${PELMAR_DEBIAN_REVISION})
set(man_page ${PROJECT_SOURCE_DIR}/doc/pelmar.1)
if(PELMAR_DEBIAN_LAYOUT)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/changelog.Debian @ONLY)
  set(compressed)
  foreach(pair "${man_page}|pelmar.1.gz" "${PROJECT_SOURCE_DIR}/doc/changelog|changelog.gz"
               "${PROJECT_BINARY_DIR}/changelog.Debian|changelog.Debian.gz")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 source)
    list(GET pair 1 target)
    add_custom_command(
      OUTPUT ${PROJECT_BINARY_DIR}/${target}
      COMMAND ${GZIP_PROGRAM} -9n -c ${source} > ${PROJECT_BINARY_DIR}/${target}
      DEPENDS ${source}
      VERBATIM)
    list(APPEND compressed ${PROJECT_BINARY_DIR}/${target})
  endforeach()
  add_custom_target(debian_docs ALL DEPENDS ${compressed})
  install(FILES ${PROJECT_BINARY_DIR}/pelmar.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.gz ${PROJECT_BINARY_DIR}/changelog.Debian.gz
                ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelmar)
else()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmar)
set(CPACK_PACKAGE_VENDOR "The pelmar developers")
set(CPACK_PACKAGE_CONTACT "The pelmar developers <pelmar@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "inspect container files: list items or dump every entry")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "This tool reads one container file (a 12-byte header, then a directory of\n"
       "32-byte entries pointing to item names and data) and lists the item names\n"
       "or prints every entry's fields, name and a hex dump of its data. It only\n"
       "reads, and stays exact and calm on damaged or hostile files.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELMAR_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
include(CPack)
