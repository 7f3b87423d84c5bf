# What `cmake --install` puts where, and the Debian packages that CPack makes of it: one per
# install component. `zeltra`: the programs, their manual pages and documents, needing
# ncurses and the C++ runtime only; `zeltra-window`: the window presenter's module, which
# brings SDL2.
include(GNUInstallDirs)

# Debian keeps manual pages and the changelog compressed, without a time stamp in the gzip
# header, so the same sources give the same package.
find_program(GZIP gzip REQUIRED)
set(zeltra_packaging ${CMAKE_BINARY_DIR}/packaging)
set(zeltra_compressed)
foreach(source docs/zeltra.1 docs/zeltra-sim.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(out ${zeltra_packaging}/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${zeltra_packaging}
    COMMAND ${GZIP} -9n -c ${CMAKE_SOURCE_DIR}/${source} > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND zeltra_compressed ${out})
endforeach()
add_custom_target(zeltra_compressed_docs ALL DEPENDS ${zeltra_compressed})

install(TARGETS zeltra zeltra-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zeltra)
# The program finds the module relative to its own folder (src/CMakeLists.txt).
install(TARGETS zeltra-window LIBRARY DESTINATION ${ZELTRA_MODULE_DIR} COMPONENT zeltra-window)

# A stripped install (the package's) also drops the compilers' version notes, as Debian's
# own packages do.
find_program(OBJCOPY NAMES ${CMAKE_OBJCOPY} objcopy)
function(zeltra_drop_comment component)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      foreach(file ${ARGN})
        execute_process(COMMAND \"${OBJCOPY}\" --remove-section=.comment
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${file}\")
      endforeach()
    endif()" COMPONENT ${component})
endfunction()
zeltra_drop_comment(zeltra ${CMAKE_INSTALL_BINDIR}/zeltra ${CMAKE_INSTALL_BINDIR}/zeltra-sim)
zeltra_drop_comment(zeltra-window ${ZELTRA_MODULE_DIR}/zeltra-window.so)
install(FILES ${zeltra_packaging}/zeltra.1.gz ${zeltra_packaging}/zeltra-sim.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zeltra)
install(FILES README.md docs/simulator.md packaging/copyright ${zeltra_packaging}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT zeltra)
# Every package has its own copyright file and changelog.
install(FILES packaging/copyright ${zeltra_packaging}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/zeltra-window COMPONENT zeltra-window)
install(FILES scenarios/demo.scn DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT zeltra)
# Where the README's links and images point: the operator's guide and the screenshots.
install(FILES docs/operator.md DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT zeltra)
install(DIRECTORY docs/screenshots DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT zeltra
        FILES_MATCHING PATTERN "*.png")

set(CPACK_PACKAGE_NAME zeltra)
set(CPACK_PACKAGE_VENDOR "the ZELTRA developers")
set(CPACK_PACKAGE_CONTACT "ZELTRA developers <zeltra@example.org>")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://zeltra.example.org/")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "monitor-and-control terminal for satellite RF equipment")
# A component's package takes its long description from here (under the project's summary);
# Debian wants the lines under 80 characters.
string(CONCAT CPACK_COMPONENT_ZELTRA_DESCRIPTION
  "The operator's console for a redundancy switch unit with two transceivers\n"
  "on one serial line, or a single transceiver. It polls the units every half\n"
  "second, shows their status, pre-select and comm/util pages in a terminal\n"
  "(ncurses), and logs every new fault.\n"
  "zeltra-sim simulates the equipment on a pseudo-terminal, for training,\n"
  "demonstrations and tests. The window (SDL2) is in the package zeltra-window.")
set(CPACK_COMPONENT_ZELTRA-WINDOW_DISPLAY_NAME "zeltra window")
set(CPACK_DEBIAN_ZELTRA-WINDOW_DESCRIPTION
  "window for the zeltra monitor-and-control terminal\n"
  "The module that shows zeltra in a window on a desktop (SDL2): the true\n"
  "640 x 480 16-colour picture with its VGA font, scaled to the screen. zeltra\n"
  "loads it when the window is chosen (ZELTRA_DISPLAY=window, or no terminal).")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL zeltra zeltra-window)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ZELTRA_PACKAGE_NAME zeltra)
set(CPACK_DEBIAN_ZELTRA-WINDOW_PACKAGE_NAME zeltra-window)
set(CPACK_DEBIAN_ZELTRA-WINDOW_PACKAGE_DEPENDS "zeltra (= ${PROJECT_VERSION})")
# The window for a desktop; socat for the README's recipe of a port served over TCP.
set(CPACK_DEBIAN_ZELTRA_PACKAGE_SUGGESTS "zeltra-window, socat")
# The service for unattended rack PCs, and the package's script that sets it up.
include(${CMAKE_SOURCE_DIR}/cmake/service.cmake)
# That script is the zeltra package's own: zeltra-window would take the default one too.
unset(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA)
include(CPack)
