# The release's version and date. project(VERSION) in CMakeLists.txt owns the
# version; doc/changelog.in's newest entry, "VERSION (Www, DD Mmm YYYY)", must
# be that version, and its date is the release's: the manual page's date and
# every changelog's. Sets PELMAR_RELEASE_MONTH, the manual page's date
# ("December 2026").

set(version_source ${PROJECT_SOURCE_DIR}/doc/changelog.in)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${version_source})
file(STRINGS ${version_source} newest REGEX "^[0-9][^ ]* \\(" LIMIT_COUNT 1)
if(NOT newest MATCHES "^([0-9][^ ]*) \\([A-Z][a-z][a-z], [0-9][0-9] ([A-Z][a-z][a-z]) ([0-9]+)\\)$")
  message(FATAL_ERROR "doc/changelog.in holds no entry \"VERSION (Www, DD Mmm YYYY)\"")
endif()
set(newest_version ${CMAKE_MATCH_1})
set(newest_month ${CMAKE_MATCH_2})
set(newest_year ${CMAKE_MATCH_3})
if(NOT newest_version STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR
    "The project's version is ${PROJECT_VERSION} (project() in CMakeLists.txt), but the newest entry "
    "of doc/changelog.in is ${newest_version}: give ${PROJECT_VERSION} its entry there, or set the "
    "version back to ${newest_version}.")
endif()
set(month_names Jan January Feb February Mar March Apr April May May Jun June
                Jul July Aug August Sep September Oct October Nov November Dec December)
list(FIND month_names ${newest_month} month_index)
if(month_index LESS 0 OR month_index GREATER 22)
  message(FATAL_ERROR "doc/changelog.in: ${newest_month} in \"${newest}\" is not a month")
endif()
math(EXPR month_index "${month_index} + 1")
list(GET month_names ${month_index} month_name)
set(PELMAR_RELEASE_MONTH "${month_name} ${newest_year}")
