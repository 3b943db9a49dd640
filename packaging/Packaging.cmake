# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built by `cpack -G DEB` in a build folder
# (scripts/package.sh): quorvel_<version>_<architecture>.deb with what the
# install rules put under /usr (the program, the desktop entry, the icons,
# the AppStream description and the manual page). Its dependencies are
# read from the program's shared libraries by dpkg-shlibdeps (dpkg-dev).

set(QUORVEL_PACKAGE_MAINTAINER "Quorvel maintainers <maintainers@quorvel.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

# What Debian asks of every package besides the program: the copyright
# file (machine-readable) and the package's changelog, compressed, in the
# package's documentation folder. The package is built from this tree
# itself, a native package in Debian's terms (its version has no Debian
# revision), whose changelog is named changelog.gz.
set(QUORVEL_PACKAGE_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quorvel)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${QUORVEL_PACKAGE_DOCDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9 -n -k -f ${CMAKE_BINARY_DIR}/packaging/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(quorvel_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${QUORVEL_PACKAGE_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUORVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small address book")
# The long description, in lines as the package's control file keeps them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Quorvel shows a table of addresses (name, first name, street, postcode"
  "and town, telephone, mobile, birthday, e-mail), sorted by any column."
  "Entries are added, edited and deleted in a dialog; the list is kept in"
  "comma-separated Windows-1252 text files and printed on the default"
  "printer. Its own texts are German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs in the user's language; the program runs without.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)

include(CPack)
