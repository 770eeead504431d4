# The Debian package (cpack -G DEB from a Release build; scripts/package makes it). Its version is
# the project's version, the one place it is set. It installs programs only: settings and data stay
# in the user's XDG folders, and the package has no maintainer script (below).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brovan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Point-of-sale back office: Brovan (kelmo) and the report program Mirvex")
# Each line of the description within 79 characters: the control file indents it by one.
set(CPACK_PACKAGE_DESCRIPTION
  "The back office of a point-of-sale installation for catering, retail trade,
food production and bakeries, on SQLite or PostgreSQL: the registers' master
data, material and stock accounts, wholesale documents and the reports.
Includes the SQLite extension brovan.so, which gives the sqlite3 shell and
database browsers the text collation and SQL functions of the programs.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BROVAN_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link (Qt, ICU, ...) are found by dpkg-shlibdeps. Added here: what they
# open at run time (SQLite, libpq, libodbc), the Qt platform plugins, and the outside programs
# and fonts they use (the runtime half of scripts/install-deps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qt6-qpa-plugins, libsqlite3-0, libpq5, libodbc2, unixodbc, postgresql-client, p7zip-full, cups-client, fonts-liberation, fonts-dejavu-core, xdg-utils")
# Started only when asked for (the on-screen keyboard, the calculator); the sqlite3 shell for the
# extension.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "matchbox-keyboard, gnome-calculator, sqlite3")
# CPack gives a package with a shared object below /usr/lib maintainer scripts that run ldconfig;
# the SQLite extension is loaded by name and lies outside the linker's path, so the package wants
# no maintainer script at all. Naming our own postinst and postrm, which are not there, leaves
# both out (CPack passes over a missing file).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  "${CMAKE_BINARY_DIR}/no-maintainer-scripts/postinst;${CMAKE_BINARY_DIR}/no-maintainer-scripts/postrm")
include(CPack)
