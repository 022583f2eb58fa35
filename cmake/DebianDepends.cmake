# Read by cpack: the package's Depends, computed for its architecture by
# packaging/deb-depends from the binary the tree built.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_DEPENDS)
  if(CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(arch ${CPACK_DEBIAN_PACKAGE_ARCHITECTURE})
  else()
    execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  execute_process(COMMAND ${CPACK_PELMAR_DEPENDS_SCRIPT} ${CPACK_PELMAR_BINARY} ${arch}
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_DEPENDS OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "packaging/deb-depends failed for ${CPACK_PELMAR_BINARY}")
  endif()
endif()
