# The flags a released binary is built with, for the target architecture of
# this tree: Debian's hardening flags from dpkg-buildflags, the stack-clash and
# control-flow protections that this dpkg-buildflags does not yet add, and the
# build paths mapped away, so that a tree in another folder builds the same
# bytes. A Windows executable is stripped and carries no link time stamp.
# Sets PELMAR_DEB_HOST_ARCH, the Debian name of the target architecture, when
# dpkg-architecture is there to tell it.
include(CheckCXXCompilerFlag)

# The source folder (and with it every build folder inside it) is "." in the
# debug information and in every __FILE__.
add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")

if(MINGW)
  add_link_options(-s -Wl,--no-insert-timestamp)
  return()
endif()

find_program(DPKG_ARCHITECTURE_PROGRAM dpkg-architecture)
find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
mark_as_advanced(DPKG_ARCHITECTURE_PROGRAM DPKG_BUILDFLAGS_PROGRAM)
if(NOT DPKG_ARCHITECTURE_PROGRAM OR NOT DPKG_BUILDFLAGS_PROGRAM)
  return()
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine
                OUTPUT_VARIABLE target_triplet OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR target_triplet STREQUAL "")
  return()
endif()
# -f: the triplet is the cross compiler's, not the one the host's cc names.
execute_process(COMMAND ${DPKG_ARCHITECTURE_PROGRAM} -f -t ${target_triplet} -qDEB_HOST_ARCH
                OUTPUT_VARIABLE PELMAR_DEB_HOST_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0 OR PELMAR_DEB_HOST_ARCH STREQUAL "")
  unset(PELMAR_DEB_HOST_ARCH)
  return()
endif()

function(pelmar_dpkg_buildflags kind out)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_HOST_ARCH=${PELMAR_DEB_HOST_ARCH}
                          DEB_BUILD_MAINT_OPTIONS=hardening=+all
                          ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} ERROR_QUIET)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  # The build type chooses optimisation and debug information; the path map
  # is set above; and -Wdate-time would warn about the build banner, which
  # SOURCE_DATE_EPOCH already makes reproducible.
  list(FILTER flags EXCLUDE REGEX "^(-g|-O[0-9s]?|-ffile-prefix-map=.*|-Wdate-time)$")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

pelmar_dpkg_buildflags(CPPFLAGS cppflags)
pelmar_dpkg_buildflags(CXXFLAGS cxxflags)
pelmar_dpkg_buildflags(LDFLAGS ldflags)
add_compile_options(${cppflags} ${cxxflags})
add_link_options(${ldflags})

# Protections that later dpkg-buildflags add, each where the compiler takes it
# for this architecture.
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "PELMAR_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
