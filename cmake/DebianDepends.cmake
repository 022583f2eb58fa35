# Read by cpack: the package's Depends. The tool needs the C library alone
# (it carries its C++ runtime), so Depends is libc6 at the newest glibc
# symbol version the binary asks for, which is what dpkg-shlibdeps says on
# the build machine's architecture, for a cross-built binary too.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  execute_process(COMMAND ${CPACK_PELMAR_READELF} -dVW ${CPACK_PELMAR_BINARY}
                  OUTPUT_VARIABLE elf RESULT_VARIABLE status)
  string(REGEX MATCHALL "\\(NEEDED\\)[^[]*\\[[^]]*\\]" needed "${elf}")
  list(TRANSFORM needed REPLACE ".*\\[(.*)\\]" "\\1")
  list(FILTER needed EXCLUDE REGEX "^(libc\\.so\\.6|ld-linux.*|ld64\\.so\\..*|ld\\.so\\..*)$")
  string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" versions "${elf}")
  if(NOT status EQUAL 0 OR needed OR NOT versions)
    message(FATAL_ERROR "${CPACK_PELMAR_BINARY}: not a binary that needs glibc alone (${needed})")
  endif()
  set(newest 0)
  foreach(version IN LISTS versions)
    string(REPLACE "Name: GLIBC_" "" version "${version}")
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
