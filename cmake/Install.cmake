# Installation and the Debian package. Binaries go to bin/, the suite's shared libraries and the
# plug-in to lib/zelmor/ (private: no other program links them), data to share/zelmor/. Run paths
# are relative ($ORIGIN), so the installed programs find their libraries in any root, without
# LD_LIBRARY_PATH, also when a package is unpacked into a temporary folder.
include(GNUInstallDirs)

set(ZELMOR_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/zelmor)
set(ZELMOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zelmor)

# Every shared object of ours that a program loads, the plug-in included; a new shared library
# is added here.
set(ZELMOR_SHARED_LIBRARIES zplatform zsuite zsuite_ui zappserver zappserver_red CNmIbrax)
set(ZELMOR_PROGRAMS zelmor zelmor-interfaz zelmor-demo-db zelmor-appserver)

foreach(lib IN LISTS ZELMOR_SHARED_LIBRARIES)
  if(TARGET ${lib})
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${lib} LIBRARY DESTINATION ${ZELMOR_INSTALL_LIBDIR} COMPONENT zelmor)
  endif()
endforeach()
foreach(program IN LISTS ZELMOR_PROGRAMS)
  if(TARGET ${program})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ZELMOR_INSTALL_LIBDIR}")
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zelmor)
  endif()
endforeach()

file(GLOB ZELMOR_SCHEMAS ${CMAKE_SOURCE_DIR}/db/schema-*.sql)
install(FILES ${ZELMOR_SCHEMAS} packaging/zelmor.ini.example packaging/Textos.ini.example
        DESTINATION ${ZELMOR_INSTALL_DATADIR} COMPONENT zelmor)
install(FILES packaging/man/zelmor.1 packaging/man/zelmor-interfaz.1 packaging/man/zelmor-demo-db.1
              packaging/man/zelmor-appserver.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zelmor)
install(FILES packaging/zelmor-appserver.service DESTINATION lib/systemd/system COMPONENT zelmor)
install(FILES packaging/zelmor-appserver.sysusers DESTINATION lib/sysusers.d
        RENAME zelmor-appserver.conf COMPONENT zelmor)
install(FILES packaging/zelmor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT zelmor)
install(FILES packaging/zelmor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT zelmor)

# The Debian package. dpkg-shlibdeps finds the libraries the programs link; the Qt plug-ins
# loaded at run time (SQL drivers, the offscreen and xcb platforms), the fonts the report and the
# windows are laid out for and Qt's Spanish translations are named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelmor)
set(CPACK_PACKAGE_VENDOR "Zelmor")
set(CPACK_PACKAGE_CONTACT "Equipo Zelmor <nomina@zelmor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interfaz contable de nómina (CNmIbrax) de la suite Zelmor")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "El módulo CNmIbrax genera el archivo plano de ancho fijo que importa el sistema contable, "
    "a partir de los movimientos contables de nómina de un rango de fechas de proceso. Incluye "
    "la ventana anfitriona zelmor, el proceso sin pantalla zelmor-interfaz, el generador de la "
    "base de datos de demostración y la librería general de procesos de la suite.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-odbc, tdsodbc")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
