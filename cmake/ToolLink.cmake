# How the Linux executables link. A run over a small file is almost all
# start-up, and a user's loop over many files (find -exec, xargs -n1) pays
# it each time: the shared C++ runtime doubles it (the loader's symbol
# lookups and relocations for it, its own initialisers), and even with the
# C++ runtime inside the binary, the loader's mapping and set-up of the
# shared C library leave a run a few per cent slower than a C program's.
# Only an executable without the loader is below that, so what users run
# is static-pie wherever the C library has the start file for it
# (rcrt1.o): PIE, read-only relocations and immediate binding stay. Where
# it has none (armel, armhf, s390x, ppc64el and riscv64 on Debian 12), a
# static executable could not be PIE, so the shipped one keeps the C library
# shared.
#
# Sets, for src/CMakeLists.txt, cmake/Packaging.cmake and tests/CMakeLists.txt:
#   PELMAR_TOOL_LINK_OPTIONS  how pelmar links
#   PELMAR_STATIC_KIND        how a static executable links here (-static-pie,
#                             -static, or empty where none links)
#   PELMAR_STATIC_LINK_OPTIONS  the options of a static executable
#   PELMAR_TOOL_IS_STATIC     pelmar itself is static-pie
#   PELMAR_SHIPPED_TARGET     the target that is installed as bin/pelmar
#
# A tree with the tests keeps pelmar's C library shared: the tests' fault
# shims reach the tool through the loader (LD_PRELOAD). There, and in every
# packaged tree (PELMAR_DEBIAN_LAYOUT: the scripts that make the release
# take the static tarball's executable from it), the shipped executable is
# pelmar_static, linked from pelmar's objects. Any other tree (the release
# preset's) links pelmar itself static-pie.
#
# Where the C library stays shared, the tool carries its C++ runtime
# (libstdc++, libgcc; PELMAR_STATIC_CXX_RUNTIME) all the same:
# --as-needed leaves out every library nothing calls (libm, which g++ adds),
# and --gc-sections the runtime's code nothing calls, with the newer C
# library symbols it would ask for (random_device's arc4random, glibc 2.36);
# the unwinder's _dl_find_object (2.35) stays.
# Sanitizer and fuzz builds keep their runtimes as the compiler links them.
option(PELMAR_STATIC_CXX_RUNTIME
       "Where the C library stays shared, link the tool with the C++ runtime inside it" ON)
set(PELMAR_TOOL_LINK_OPTIONS)
set(PELMAR_STATIC_KIND "" CACHE INTERNAL "How a static executable links")
set(PELMAR_TOOL_IS_STATIC OFF)
set(PELMAR_SHIPPED_TARGET pelmar)
if(WIN32 OR PELMAR_SANITIZE OR PELMAR_BUILD_FUZZ OR NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
  return()
endif()

include(CheckCXXSourceCompiles)
set(probe "#include <string>
int main(int argc, char**) { return static_cast<int>(std::string(256, 'x').size()) - argc; }")
if(PELMAR_STATIC_CXX_RUNTIME)
  # Where the static runtime is not installed (Fedora's libstdc++-static),
  # the tool links the shared one, and configure says so.
  set(CMAKE_REQUIRED_LINK_OPTIONS -static-libstdc++ -static-libgcc)
  check_cxx_source_compiles("${probe}" PELMAR_LINKS_STATIC_CXX_RUNTIME)
  if(PELMAR_LINKS_STATIC_CXX_RUNTIME)
    set(PELMAR_TOOL_LINK_OPTIONS -static-libstdc++ -static-libgcc LINKER:--as-needed
        LINKER:--gc-sections)
  else()
    message(STATUS "No static C++ runtime to link: the tool needs the shared one")
  endif()
endif()

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=rcrt1.o
                OUTPUT_VARIABLE rcrt1 OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(kind -static)
set(result PELMAR_LINKS_STATIC)
if(IS_ABSOLUTE "${rcrt1}" AND EXISTS "${rcrt1}")
  set(kind -static-pie)
  set(result PELMAR_LINKS_STATIC_PIE)
endif()
# Where the C library has no static archive (Fedora's glibc-static), no
# static executable links, and configure says so.
set(CMAKE_REQUIRED_LINK_OPTIONS ${kind})
check_cxx_source_compiles("${probe}" ${result})
unset(CMAKE_REQUIRED_LINK_OPTIONS)
if(NOT ${result})
  message(STATUS "No static C library to link: the tool keeps the shared one")
  return()
endif()
set(PELMAR_STATIC_KIND ${kind} CACHE INTERNAL "How a static executable links")
# Not with -static-libstdc++, whose -Bdynamic after the runtime would bring
# the shared C library back. Read-only relocations and immediate binding
# whatever the build's other flags.
set(PELMAR_STATIC_LINK_OPTIONS ${kind} LINKER:--gc-sections LINKER:-z,relro LINKER:-z,now)
if(kind STREQUAL "-static-pie")
  if(PELMAR_BUILD_TESTS OR PELMAR_DEBIAN_LAYOUT)
    set(PELMAR_SHIPPED_TARGET pelmar_static)
  else()
    set(PELMAR_TOOL_IS_STATIC ON)
    set(PELMAR_TOOL_LINK_OPTIONS ${PELMAR_STATIC_LINK_OPTIONS})
  endif()
endif()
