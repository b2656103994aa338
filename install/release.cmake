# The release this build makes, for the metainfo's release entry and the
# Debian package:
#   MAPWEAVE_PACKAGE_VERSION     the program's version (platform/version.h,
#                                as `mapweave --version` says it) written
#                                the way Debian orders versions: "0.82 Beta"
#                                is 0.82~beta, which comes before 0.82
#   MAPWEAVE_RELEASE_DATE        its day, YYYY-MM-DD
#   MAPWEAVE_RELEASE_MAINTAINER  who made it, "Name <address>"
# The day and the maker are those of the newest entry of install/changelog,
# the release history; that entry must be of the program's version, so a
# new version cannot be packaged under the last one's date.

file(STRINGS ${PROJECT_SOURCE_DIR}/platform/version.h version_line REGEX "PROGRAM_VERSION = \"")
if(NOT version_line MATCHES "PROGRAM_VERSION = \"([^\"]+)\"")
  message(FATAL_ERROR "platform/version.h holds no PROGRAM_VERSION = \"...\"")
endif()
string(TOLOWER "${CMAKE_MATCH_1}" lower_version)
string(REPLACE " " "~" MAPWEAVE_PACKAGE_VERSION "${lower_version}")
if(NOT MAPWEAVE_PACKAGE_VERSION MATCHES "^[0-9][0-9a-z.+~]*$")
  message(FATAL_ERROR "the version \"${CMAKE_MATCH_1}\" of platform/version.h makes no Debian version")
endif()

set(changelog ${CMAKE_CURRENT_LIST_DIR}/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${changelog})
file(STRINGS ${changelog} newest_heading LIMIT_COUNT 1 REGEX "^mapweave \\(")
file(STRINGS ${changelog} newest_trailer LIMIT_COUNT 1 REGEX "^ -- ")
if(NOT newest_heading MATCHES "^mapweave \\(([^)]+)\\)")
  message(FATAL_ERROR "install/changelog begins with no \"mapweave (VERSION) ...\" entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL MAPWEAVE_PACKAGE_VERSION)
  message(FATAL_ERROR "install/changelog's newest entry is of ${CMAKE_MATCH_1}, the program is "
                      "${MAPWEAVE_PACKAGE_VERSION} (platform/version.h): add its entry")
endif()
if(NOT newest_trailer MATCHES "^ -- (.+ <[^>]+>)  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "install/changelog's newest entry ends with no \" -- Name <address>  Day, DD Mon YYYY ...\"")
endif()
set(MAPWEAVE_RELEASE_MAINTAINER "${CMAKE_MATCH_1}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_3}" month)
if(month LESS 0)
  message(FATAL_ERROR "install/changelog's newest entry has no month \"${CMAKE_MATCH_3}\"")
endif()
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
set(MAPWEAVE_RELEASE_DATE ${CMAKE_MATCH_4}-${month}-${CMAKE_MATCH_2})
