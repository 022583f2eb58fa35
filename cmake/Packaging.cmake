# Install tree, the Debian package and the files of the Windows zip.
include(GNUInstallDirs)

# Installing and packing take what is built: packaging/dist builds only the
# tool and its documents in a tree, and cpack must not build its tests too.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# Folders in the install tree and the package are 0755 whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The version's date (and the check that doc/changelog.in has the version).
include(${PROJECT_SOURCE_DIR}/cmake/Version.cmake)

# The package revision of this version, the same for every package format:
# the Debian revision and the RPM release. packaging/version --revision
# reads it from this line, for the scripts.
set(PELMAR_PACKAGE_REVISION 1)
# The licence by Debian's short name for it (copyright-format 1.0), which
# spells MIT "Expat"; the other formats spell it as LICENSE does.
set(PELMAR_DEBIAN_LICENSE "${PELMAR_LICENSE}")
if(PELMAR_LICENSE STREQUAL "MIT")
  set(PELMAR_DEBIAN_LICENSE Expat)
endif()
# The packages' description: packaging/description, one paragraph wrapped
# for a Debian control file; the summary is project(DESCRIPTION).
file(READ ${PROJECT_SOURCE_DIR}/packaging/description PELMAR_DESCRIPTION)
string(REGEX REPLACE "\n+$" "" PELMAR_DESCRIPTION "${PELMAR_DESCRIPTION}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/description)

# The manual page names whoever releases this build, the version and its date.
set(man_page ${PROJECT_BINARY_DIR}/pelmar.1)
configure_file(${PROJECT_SOURCE_DIR}/doc/pelmar.1 ${man_page} @ONLY)

# The executable users run (cmake/ToolLink.cmake): static-pie where it can
# be, which in a tree with the tests is pelmar_static (src/static/pelmar).
install(TARGETS ${PELMAR_SHIPPED_TARGET} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set(PELMAR_SHIPPED_FILE ${PROJECT_BINARY_DIR}/src/pelmar)
set(PELMAR_SHIPPED_STATIC ${PELMAR_TOOL_IS_STATIC})
if(PELMAR_SHIPPED_TARGET STREQUAL "pelmar_static")
  set(PELMAR_SHIPPED_FILE ${PROJECT_BINARY_DIR}/src/static/pelmar)
  set(PELMAR_SHIPPED_STATIC ON)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian layout: the manual page and the changelogs compressed with
# gzip -9n (no name or time stamp, so the package is reproducible), the
# licence as a machine-readable doc/<package>/copyright, and a binary without
# the compiler's .comment section (src/CMakeLists.txt). A plain install keeps the roff file and
# the licence as it is.
if(PELMAR_DEBIAN_LAYOUT AND NOT WIN32)
  find_program(GZIP_PROGRAM gzip REQUIRED)
  # changelog, changelog.Debian and the RPM's %changelog, from doc/changelog.in.
  include(${PROJECT_SOURCE_DIR}/cmake/Changelog.cmake)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in
                 ${PROJECT_BINARY_DIR}/copyright @ONLY)
  set(compressed)
  foreach(pair "${man_page}|pelmar.1.gz" "${PROJECT_BINARY_DIR}/changelog|changelog.gz"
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
                ${PROJECT_BINARY_DIR}/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # lintian's overrides, with the one the binary's link calls for.
  if(PELMAR_SHIPPED_STATIC)
    set(PELMAR_LINTIAN_LINK_OVERRIDE [=[
# The binary is a static-pie executable, not a shared library: it needs no library at all, so that a run skips the loader, and keeps PIE, read-only relocations and immediate binding.
pelmar: shared-library-lacks-prerequisites [usr/bin/pelmar]]=])
  else()
    set(PELMAR_LINTIAN_LINK_OVERRIDE [=[
# Every read, pread, memcpy and memset writes into a buffer whose size is known only at run time, so the fortified checks have nothing to check; -D_FORTIFY_SOURCE=2 is set.
pelmar: hardening-no-fortify-functions [usr/bin/pelmar]]=])
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides.in
                 ${PROJECT_BINARY_DIR}/lintian-overrides @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME pelmar)
else()
  install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The Windows zip's README, written for Windows users, and the static
# tarball's.
if(WIN32)
  set(PELMAR_WINDOWS_TITLE "pelmar ${PROJECT_VERSION} for Windows x64")
  string(REGEX REPLACE "." "=" PELMAR_WINDOWS_TITLE_RULE "${PELMAR_WINDOWS_TITLE}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${PROJECT_BINARY_DIR}/README.txt @ONLY)
else()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/static/README.in
                 ${PROJECT_BINARY_DIR}/README.static @ONLY)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmar)
set(CPACK_PACKAGE_VENDOR "${PELMAR_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${PELMAR_MAINTAINER} <${PELMAR_CONTACT}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION "${PELMAR_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${PELMAR_PACKAGE_REVISION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PELMAR_HOMEPAGE}")
# The RPM's build recipe, for packaging/rpms: the same summary, capitalised
# as RPM summaries are, and the same description.
if(PELMAR_DEBIAN_LAYOUT AND NOT WIN32)
  string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 0 1 first)
  string(SUBSTRING "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}" 1 -1 rest)
  string(TOUPPER "${first}" first)
  set(PELMAR_RPM_SUMMARY "${first}${rest}")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/rpm/pelmar.rpm.in
                 ${PROJECT_BINARY_DIR}/pelmar.rpmbuild @ONLY)
endif()
# The package's architecture is the one the tree builds for, so that a
# cross-built package is the same as a native one.
if(PELMAR_DEB_HOST_ARCH)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${PELMAR_DEB_HOST_ARCH})
endif()
# Depends: nothing for a static executable. With the C library shared, the
# C library alone where the tool carries its C++ runtime, at the newest
# glibc version the binary asks for, read from it when cpack runs
# (cmake/DebianDepends.cmake); with the shared C++ runtime, dpkg-shlibdeps
# decides.
if(PELMAR_SHIPPED_STATIC)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
elseif(PELMAR_TOOL_LINK_OPTIONS)
  find_program(READELF_PROGRAM readelf)
  mark_as_advanced(READELF_PROGRAM)
  set(CPACK_PELMAR_READELF ${READELF_PROGRAM})
  set(CPACK_PELMAR_BINARY ${PROJECT_BINARY_DIR}/src/pelmar)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/DebianDepends.cmake)
elseif(NOT WIN32)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StagedModes.cmake)
include(CPack)
