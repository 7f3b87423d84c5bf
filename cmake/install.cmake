# What `cmake --install` puts where, and the Debian package that CPack makes of it.
include(GNUInstallDirs)

install(TARGETS zeltra zeltra-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/zeltra.1 docs/zeltra-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md docs/simulator.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES scenarios/demo.scn DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
# Where the README's images point.
install(DIRECTORY docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.png")

set(CPACK_PACKAGE_NAME zeltra)
set(CPACK_PACKAGE_VENDOR "ZELTRA")
set(CPACK_PACKAGE_CONTACT "ZELTRA maintainers <zeltra@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "monitor-and-control terminal for satellite RF equipment")
# Debian wants the long description in lines of under 80 characters.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "zeltra is the operator's console for a redundancy switch unit with two\n"
  "transceivers on one serial line, or a single transceiver. It polls the units\n"
  "every half second, shows their status, pre-select and comm/util pages in a\n"
  "terminal (ncurses) or a window (SDL2), and logs every new fault.\n"
  "zeltra-sim simulates the equipment on a pseudo-terminal, for training,\n"
  "demonstrations and tests.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The README's recipe for a port served over TCP.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS socat)
# The service for unattended rack PCs, and the package's script that sets it up.
include(${CMAKE_SOURCE_DIR}/cmake/service.cmake)
include(CPack)
