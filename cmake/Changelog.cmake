# The changelogs of the packaged trees, from one source, doc/changelog.in:
# - changelog, the project's own (changelog.gz in the Debian package, %doc
#   in the RPM);
# - changelog.Debian, each version an entry in Debian's format;
# - PELMAR_RPM_CHANGELOG, the RPM's %changelog.
# The source's @PELMAR_RELEASE_FILES@ becomes the list of what this version
# ships, made from packaging/targets: the Debian architectures, the static
# executables, the RPMs and the Windows targets, so that a target added to
# the list is named in every changelog.
#
# The source: a title, then each version as "VERSION (Www, DD Mmm YYYY)"
# underlined with dashes, then its items, each "- " and its lines indented by
# two blanks (an item may hold items of its own, "  - ").

set(changelog_source ${PROJECT_SOURCE_DIR}/doc/changelog.in)
set(targets_list ${PROJECT_SOURCE_DIR}/packaging/targets)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog_source} ${targets_list}
             ${PROJECT_SOURCE_DIR}/packaging/targets.awk)

# pelmar_wrap(OUT FIRST REST ITEM...): FIRST, then the ITEMs as a list in
# prose ("a, b and c"), in lines of at most 76 characters, each line after
# the first starting with REST; the lines joined by newlines.
function(pelmar_wrap out first rest)
  list(LENGTH ARGN count)
  math(EXPR before_last "${count} - 1")
  set(words "")
  set(index 0)
  foreach(item IN LISTS ARGN)
    math(EXPR index "${index} + 1")
    if(index EQUAL count)
      if(count GREATER 1)
        list(APPEND words and)
      endif()
      list(APPEND words "${item}")
    elseif(index EQUAL before_last)
      list(APPEND words "${item}")
    else()
      list(APPEND words "${item},")
    endif()
  endforeach()
  set(text "")
  set(line "${first}")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 76)
      string(APPEND text "${line}\n")
      set(line "${rest}${word}")
    else()
      set(line "${line} ${word}")
    endif()
  endforeach()
  set(${out} "${text}${line}" PARENT_SCOPE)
endfunction()

# The targets' columns, as the list's one reader gives them: a line a
# target, its columns separated by tabs.
find_program(PELMAR_AWK awk REQUIRED)
execute_process(COMMAND ${PELMAR_AWK} -v "columns=preset deb static rpm toolchain"
                        -f ${PROJECT_SOURCE_DIR}/packaging/targets.awk ${targets_list}
                RESULT_VARIABLE status OUTPUT_VARIABLE target_lines ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "packaging/targets.awk cannot read ${targets_list}: ${error}")
endif()
string(REGEX REPLACE "\n$" "" target_lines "${target_lines}")
string(REPLACE "\n" ";" target_lines "${target_lines}")
set(deb_architectures "")
set(static_architectures "")
set(rpm_architectures "")
set(windows_targets "")
foreach(line IN LISTS target_lines)
  string(REPLACE "\t" ";" fields "${line}")
  list(GET fields 1 deb)
  list(GET fields 2 static)
  list(GET fields 3 rpm)
  list(GET fields 4 toolchain)
  foreach(column deb static rpm)
    if(NOT ${column} STREQUAL "-")
      list(APPEND ${column}_architectures "${${column}}")
    endif()
  endforeach()
  if(toolchain MATCHES "^windows-([^-]+)")
    list(APPEND windows_targets "${CMAKE_MATCH_1}")
  endif()
endforeach()
pelmar_wrap(debs "  - Debian packages for" "    " ${deb_architectures})
pelmar_wrap(statics "  - static executables for Linux on" "    " ${static_architectures})
pelmar_wrap(rpms "  - RPMs for" "    " ${rpm_architectures})
pelmar_wrap(windows "  - pelmar.exe for Windows" "    " ${windows_targets})
set(PELMAR_RELEASE_FILES "- Released as:\n${debs}\n${statics}\n${rpms}\n${windows}")

file(READ ${changelog_source} source)
string(CONFIGURE "${source}" changelog @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/changelog CONTENT "${changelog}" @ONLY)

# Each version's entry, newest first, as Debian and RPM write them.
string(REPLACE ";" "\\;" changelog "${changelog}")
string(REPLACE "\n" ";" changelog_lines "${changelog}")
set(debian "")
set(rpm "")
set(version "")
set(who "${PELMAR_MAINTAINER} <${PELMAR_CONTACT}>")
macro(pelmar_end_entry)
  if(version)
    string(APPEND debian "\n -- ${who}  ${day}, ${date} 12:00:00 +0000\n")
  endif()
endmacro()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^([0-9][^ ]*) \\(([A-Z][a-z][a-z]), ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9]+)\\)$")
    pelmar_end_entry()
    set(version ${CMAKE_MATCH_1})
    set(day ${CMAKE_MATCH_2})
    set(date "${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5}")
    if(debian)
      string(APPEND debian "\n")
      string(APPEND rpm "\n")
    endif()
    string(APPEND debian "pelmar (${version}-${PELMAR_PACKAGE_REVISION}) unstable; urgency=medium\n\n")
    string(APPEND rpm "* ${day} ${CMAKE_MATCH_4} ${CMAKE_MATCH_3} ${CMAKE_MATCH_5} ${who} - ${version}-${PELMAR_PACKAGE_REVISION}\n")
  elseif(version AND line MATCHES "^- (.*)")
    string(APPEND debian "  * ${CMAKE_MATCH_1}\n")
    string(APPEND rpm "${line}\n")
  elseif(version AND line MATCHES "^  ")
    string(APPEND debian "  ${line}\n")
    string(APPEND rpm "${line}\n")
  endif()
endforeach()
pelmar_end_entry()
if(NOT version)
  message(FATAL_ERROR "${changelog_source} holds no version")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/changelog.Debian CONTENT "${debian}" @ONLY)
string(REGEX REPLACE "\n$" "" PELMAR_RPM_CHANGELOG "${rpm}")
