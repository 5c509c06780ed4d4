# SPDX-License-Identifier: Apache-2.0
# Installation and the Debian package. Binaries go to bin/, the suite's shared libraries and the
# plug-in to lib/<multiarch>/zelmor/ (private: no other program links them, so no ldconfig),
# data to share/zelmor/, the configuration to /etc/zelmor/ and the monthly run's systemd units
# to /lib/systemd/system/. Run paths are relative ($ORIGIN), so the installed programs find their
# libraries in any root, without LD_LIBRARY_PATH, also when a package is unpacked into a
# temporary folder.
include(GNUInstallDirs)
# The stripping of `cmake --install --strip` (and so of the package) also drops the compiler's
# notes and identification, as Debian's own tools do.
set(CMAKE_STRIP ${CMAKE_SOURCE_DIR}/packaging/strip.sh CACHE FILEPATH "strip for installs" FORCE)

set(ZELMOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/zelmor)
set(ZELMOR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/zelmor)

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

# Manual pages and the changelog are installed compressed as Debian policy asks: gzip -9n, no
# name or time stamp in the header, so the same text gives the same bytes.
find_program(ZELMOR_GZIP gzip REQUIRED)
set(ZELMOR_GZ_DIR ${CMAKE_BINARY_DIR}/packaging)
set(ZELMOR_GZ_FILES)
foreach(source man/zelmor.1 man/zelmor-interfaz.1 man/zelmor-demo-db.1 man/zelmor-appserver.1
               changelog)
  get_filename_component(name ${source} NAME)
  set(output ${ZELMOR_GZ_DIR}/${name}.gz)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${ZELMOR_GZ_DIR}
    COMMAND ${ZELMOR_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/packaging/${source} > ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${source} VERBATIM)
  list(APPEND ZELMOR_GZ_FILES ${output})
endforeach()
add_custom_target(zelmor_gz ALL DEPENDS ${ZELMOR_GZ_FILES})
list(FILTER ZELMOR_GZ_FILES INCLUDE REGEX "\\.1\\.gz$")
install(FILES ${ZELMOR_GZ_FILES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zelmor)
install(FILES ${ZELMOR_GZ_DIR}/changelog.gz packaging/copyright
        DESTINATION ${ZELMOR_INSTALL_DOCDIR} COMPONENT zelmor)
install(FILES packaging/zelmor.ini.example packaging/Textos.ini.example
              packaging/zelmor-interfaz.env.example
        DESTINATION ${ZELMOR_INSTALL_DOCDIR}/examples COMPONENT zelmor)

file(GLOB ZELMOR_SCHEMAS ${CMAKE_SOURCE_DIR}/db/schema-*.sql)
install(FILES ${ZELMOR_SCHEMAS} DESTINATION ${ZELMOR_INSTALL_DATADIR} COMPONENT zelmor)
install(FILES packaging/lintian/zelmor DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        COMPONENT zelmor)
install(FILES packaging/zelmor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT zelmor)
install(FILES packaging/zelmor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT zelmor)
# Absolute: the configuration and the units have fixed places whatever the prefix.
install(FILES packaging/zelmor.ini DESTINATION /etc/zelmor COMPONENT zelmor)
install(FILES packaging/systemd/zelmor-interfaz.service packaging/systemd/zelmor-interfaz.timer
              packaging/systemd/zelmor-appserver.service
        DESTINATION /lib/systemd/system COMPONENT zelmor)

# The Debian package. dpkg-shlibdeps finds the libraries the programs link; the Qt plug-ins
# loaded at run time (the SQL drivers; the offscreen and xcb platforms are in libqt6gui6, which
# the programs link), the fonts the report and the windows are laid out for, and adduser for the
# maintainer scripts are named by hand. Qt's Spanish translations are one file of a large
# package: recommended, the programs fall back to their own texts without it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelmor)
set(CPACK_PACKAGE_VENDOR "Zelmor")
set(CPACK_PACKAGE_CONTACT "Equipo Zelmor <nomina@zelmor.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Interfaz contable de nómina (CNmIbrax) de la suite Zelmor")
# One paragraph in lines under 80 columns, as dpkg shows it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "El módulo CNmIbrax genera el archivo plano de ancho fijo que importa el\n"
    "sistema contable, a partir de los movimientos contables de nómina de un\n"
    "rango de fechas de proceso. Incluye la ventana anfitriona zelmor, el\n"
    "proceso sin pantalla zelmor-interfaz con su corrida mensual (servicio y\n"
    "temporizador de systemd, desactivados hasta que el administrador los\n"
    "active), el generador de la base de datos de demostración y la librería\n"
    "general de procesos de la suite. Lee los datos de SQLite, PostgreSQL o\n"
    "SQL Server.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, fonts-liberation2, adduser")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6sql6-odbc, tdsodbc")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Our own maintainer scripts (the system user, its folder, the units' state) and the conffile;
# CPack then adds no ldconfig calls of its own.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/prerm ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
