# `cpack -G DEB` in a build folder packages what the install puts in place
# (install/CMakeLists.txt), under /usr, as mapweave_<version>_<arch>.deb:
# the version is the program's (release.cmake), the architecture dpkg's.
# The program and the window module are stripped and their library
# dependencies are worked out by dpkg-shlibdeps (Debian's dpkg-dev): SDL2
# is the module's. tests/install/package_test.sh builds,
# checks and runs the package.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mapweave)
set(CPACK_PACKAGE_VENDOR "The Mapweave developers")
set(CPACK_PACKAGE_VERSION ${MAPWEAVE_PACKAGE_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_THREADS 0)

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and command-line tool for the world data of a tile game")
# Lines of at most 80 characters, as dpkg and apt show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Mapweave is a full-screen editor for the world data of a tile-based game:\n"
  "maps, tile sets of 24 x 20 blocks with their game attributes (impassable,\n"
  "jumps, monster domains, events), palettes, and the serial tables through\n"
  "which a map names its tile sets and palette.\n"
  "\n"
  "Its command line is made for build servers: it checks a whole world, draws\n"
  "a map or a tile set as an indexed PNG, exports a map to Tiled and imports\n"
  "it back, and reads a painted sheet back into a tile set.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MAPWEAVE_RELEASE_MAINTAINER}")

include(CPack)
