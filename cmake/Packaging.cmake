# Installation and the Debian package.
#
#   cmake --install build [--prefix /usr]     the programs, desktop files, units, manuals, docs
#   cmake --build build --target package      build/zevoro_<version>_<arch>.deb (CPack)
#
# The system unit runs the hub as its own dynamic user with its data folder in
# /var/lib/zevoro; it is installed disabled. The user unit runs zevoro-report.
if(ZEVORO_FUZZ)
  return()
endif()

include(GNUInstallDirs)

set(ZEVORO_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(ZEVORO_ICON_DIR ${CMAKE_BINARY_DIR}/packaging/icons/hicolor)
add_subdirectory(${ZEVORO_PACKAGING_DIR} ${CMAKE_BINARY_DIR}/packaging)

# Unit folders below the prefix: systemd reads both /usr/lib/systemd and
# /usr/local/lib/systemd. Not CMAKE_INSTALL_LIBDIR, which holds the multiarch
# triplet on Debian.
set(ZEVORO_SYSTEMD_SYSTEM_UNIT_DIR "lib/systemd/system" CACHE STRING
    "Folder of system units, relative to the install prefix or absolute")
set(ZEVORO_SYSTEMD_USER_UNIT_DIR "lib/systemd/user" CACHE STRING
    "Folder of user units, relative to the install prefix or absolute")

# --- the programs
install(TARGETS zevoro zevoro-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# --- desktop integration
install(FILES ${ZEVORO_PACKAGING_DIR}/zevoro.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${ZEVORO_PACKAGING_DIR}/org.example.zevoro.hub.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${ZEVORO_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${PROJECT_SOURCE_DIR}/src/resources/icons/app.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME zevoro.svg)

# --- manual pages, compressed as Debian wants them
set(man_outputs)
foreach(page zevoro.1 zevoro-report.1)
  set(out ${CMAKE_BINARY_DIR}/packaging/man/${page}.gz)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/man
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" sh ${ZEVORO_PACKAGING_DIR}/man/${page} ${out}
    DEPENDS ${ZEVORO_PACKAGING_DIR}/man/${page}
    VERBATIM)
  list(APPEND man_outputs ${out})
endforeach()
add_custom_target(zevoro_manpages ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# --- systemd units: ExecStart names the installed program, so the units are
# written when they are installed, under the prefix of that installation
# (cpack installs under /usr, a plain cmake --install under /usr/local).
set(unit_dir ${CMAKE_BINARY_DIR}/packaging/systemd)
install(CODE "
  set(ZEVORO_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  configure_file(\"${ZEVORO_PACKAGING_DIR}/systemd/zevoro.service.in\" \"${unit_dir}/zevoro.service\" @ONLY)
  configure_file(\"${ZEVORO_PACKAGING_DIR}/systemd/zevoro-report.service.in\" \"${unit_dir}/zevoro-report.service\" @ONLY)
")
install(FILES ${unit_dir}/zevoro.service DESTINATION ${ZEVORO_SYSTEMD_SYSTEM_UNIT_DIR})
install(FILES ${unit_dir}/zevoro-report.service DESTINATION ${ZEVORO_SYSTEMD_USER_UNIT_DIR})

# --- licence and documentation
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png" PATTERN "README-proposal.md" EXCLUDE)
install(FILES ${ZEVORO_PACKAGING_DIR}/systemd/zevoro-report.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# --- the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zevoro)
set(CPACK_PACKAGE_VENDOR "ZEVoro developers")
set(CPACK_PACKAGE_CONTACT "ZEVoro developers <zevoro@example.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "network monitoring hub: collects status reports of client computers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "ZEVoro developers <zevoro@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://zevoro.example.org/hub")
# The long description: CPack puts the summary above it and indents its lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "ZEVoro is the information hub of a small network-monitoring system. Client
services on the monitored computers send it short status reports over UDP;
the hub keeps one record per client, shows the clients in a grouped list
with their liveness and resource state, stores them in INI files, and can
forward every report to another hub.

The hub runs on the desktop with a tray icon, or headless as a system
service (zevoro.service, installed disabled). The package also holds
zevoro-report, the client service for Linux computers, with a systemd user
unit.")
# The libraries the programs link come from dpkg-shlibdeps when it is there
# (dpkg-dev); otherwise from the list below, the Qt 6 runtime of Debian 12.
# The Qt platform plugins for X11 are part of libqt6gui6.
find_program(ZEVORO_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ZEVORO_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6svg6 (>= 6.4), libc6, libgcc-s1, libstdc++6")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${ZEVORO_PACKAGING_DIR}/debian/postinst
    ${ZEVORO_PACKAGING_DIR}/debian/prerm
    ${ZEVORO_PACKAGING_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
