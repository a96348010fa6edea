# The .deb that scripts/package builds with CPack: the files the install rules
# name (the program and packaging/), never the stand-in library or the tests.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvelan-dravik)
set(CPACK_PACKAGE_VENDOR "The Torvelan Dravik developers")
set(CPACK_PACKAGE_CONTACT "${TORVELAN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop monitor of an Oracle database's space and sessions")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Torvelan Dravik shows, for the Oracle database named in its connection"
    "panel, the tablespace space per data file, the data files, the sessions"
    "by program and every session, read from the server's data dictionary."
    "It reaches the server either way: through the Oracle client library"
    "(Instant Client or a full client), loaded at run time and not part of"
    "the package, or in thin mode over Oracle Net directly, which needs no"
    "Oracle client at all.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Runtime dependencies come from the shared libraries the program links
# (Qt, the C++ runtime) through dpkg-shlibdeps; listed here are what no link
# names: the libraries loaded at the first connect, ODPI-C from contrib (the
# client library's way) and OpenSSL's libcrypto (the thin logon), and Qt's
# translations, without which the file dialog and the text boxes' menus
# speak English in a Spanish window.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libodpic4 (>= ${ODPIC_VERSION}), libssl3, qt6-translations-l10n")
# Directories 0755 and files 0644 whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
