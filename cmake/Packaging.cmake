# The Debian package (cpack -G DEB, through scripts/package): one package with the three programs
# and everything packaging/ installs. Its dependencies come from the binaries (dpkg-shlibdeps), plus
# what the programs load at run time, which no binary names.

set(VT_PACKAGE_MAINTAINER "VT28C71-DS test tool maintainers <maintainers@users.noreply.c-seed-e81e0945.example>"
    CACHE STRING "The package's maintainer, as \"Name <address>\"")
set(VT_HOMEPAGE "https://vt28c71-tester.example.org"
    CACHE STRING "Where the project is published; the AppStream screenshot is its docs/screenshot.png")
# The AppStream component's id, a reverse domain name that stays the same from release to release.
set(VT_APP_ID org.example.vt28c71_tester)
set(VT_DEVELOPER_NAME "VT28C71-DS test tool maintainers")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${VT_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test tool for the VT28C71-DS dust sensor module (Modbus RTU)")
# Debian's extended description: lines of at most 79 characters, "." for an empty line.
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop Modbus RTU master for the VT28C71-DS dust sensor module on a
serial line, such as a USB-RS485 adapter: pick a port and a baud rate, read
PM2.5 and PM10 once or cyclically, read and change the module's bus address,
and see every request and reply as hex text. A record window shows the
trend, statistics and checks of the readings and records every exchange to a
file as it happens.
.
The package holds the window (vt28c71-tester, with a menu entry), the
command-line program vt28c71 (read, log, address, set-address, scan) for
scripts, production lines and long unattended runs, vt28c71-viewer, which
shows record files as past runs (the default application of their own MIME
type), and vt28c71-sim, a simulated sensor module on a pseudo-terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VT_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its platform plugins (the X11 one among them) at run time. The window's fonts: WenQuanYi
# Micro Hei for the Chinese texts, Liberation Sans Narrow (fonts-liberation) for their letters and
# digits, Liberation Sans (fonts-liberation2) for the Arial of the unit labels.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, fonts-liberation, fonts-liberation2")
# Qt's own texts in Chinese (the message boxes' buttons, the text boxes' menus); without them they
# stay English and the tool works on.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StripPackage.cmake)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
