# The service for unattended rack PCs (docs/operations.md): the template unit zeltra@.service,
# its runner, the system user and an example environment file; in the package `zeltra`.
include(GNUInstallDirs)

# The unit names its runner and the documentation by absolute paths, which only the install
# knows (a Debian package installs under /usr whatever the build's prefix): it is made then.
install(CODE "
  set(ZELTRA_SERVICE_RUNNER \"\${CMAKE_INSTALL_PREFIX}/lib/zeltra/zeltra-service\")
  set(ZELTRA_DOC_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}\")
  configure_file(\"${CMAKE_SOURCE_DIR}/service/zeltra@.service.in\"
                 \"${CMAKE_BINARY_DIR}/service/zeltra@.service\" @ONLY)
" COMPONENT zeltra)
install(FILES ${CMAKE_BINARY_DIR}/service/zeltra@.service
        DESTINATION lib/systemd/system COMPONENT zeltra)
install(PROGRAMS service/zeltra-service.sh
        DESTINATION lib/zeltra RENAME zeltra-service COMPONENT zeltra)
install(FILES service/zeltra.sysusers
        DESTINATION lib/sysusers.d RENAME zeltra.conf COMPONENT zeltra)
install(FILES service/station.env.example
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT zeltra)
install(FILES docs/operations.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT zeltra)

# The package creates the user (systemd-sysusers) and tells systemd of the unit.
set(ZELTRA_POSTINST ${CMAKE_SOURCE_DIR}/service/postinst)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${ZELTRA_POSTINST})
set(CPACK_DEBIAN_ZELTRA_PACKAGE_CONTROL_EXTRA ${ZELTRA_POSTINST})
