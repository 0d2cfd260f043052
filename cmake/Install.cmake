# Installation and the Debian package: the executable, the desktop entry, the
# icon in the desktop's theme, the AppStream metadata and the remark list.
#
#   cmake --install <build> --prefix <prefix>
#   cd <build> && cpack -G DEB
include(GNUInstallDirs)

# The values shared with the version block (TRUNDEL_APP_ID, the icon's name,
# the data folder, ...) are set in cmake/Version.cmake.

# The AppStream metadata holds no paths, so it is made when configuring.
function(trundel_xml_escape out value)
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  string(REPLACE "\"" "&quot;" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
trundel_xml_escape(TRUNDEL_XML_APPLICATION_TITLE "${TRUNDEL_APPLICATION_TITLE}")
trundel_xml_escape(TRUNDEL_XML_COMPANY_NAME "${CompanyName}")
set(TRUNDEL_METAINFO ${CMAKE_BINARY_DIR}/generated/${TRUNDEL_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/resources/trundel.metainfo.xml.in ${TRUNDEL_METAINFO} @ONLY)

install(TARGETS trundel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The module every web process loads (platform/web/page_extension/).
install(TARGETS trundel_page_extension LIBRARY DESTINATION ${TRUNDEL_PAGE_EXTENSIONS_SUBDIR})
# Beside it the engine's texts in Russian, which the module reads there.
install(FILES ${TRUNDEL_ENGINE_TEXTS} DESTINATION ${TRUNDEL_PAGE_EXTENSIONS_SUBDIR}/${TRUNDEL_ENGINE_TEXTS_SUBDIR})
# The icon theme takes the very PNG file the program embeds as its window
# icon at 32 x 32, and the other sizes drawn beside it (resources/icons/,
# written by resources/pictures/draw.py).
install(FILES ${CMAKE_SOURCE_DIR}/resources/pictures/icon.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
        RENAME ${TRUNDEL_ICON_NAME}.png)
foreach(_size IN ITEMS 16 24 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/trundel-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps RENAME ${TRUNDEL_ICON_NAME}.png)
endforeach()

# The manual page, and the copyright file and change log that a Debian
# package carries, compressed as Debian wants them: gzip -9 without a name or
# time stamp, so that the same sources give the same files.
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CompanyName} <${FeedbackEmailAddress}>")
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${TRUNDEL_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE TRUNDEL_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(_doc ${CMAKE_BINARY_DIR}/generated/doc)
configure_file(${CMAKE_SOURCE_DIR}/resources/doc/trundel.1 ${_doc}/trundel.1 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/doc/changelog.in ${_doc}/changelog @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/resources/doc/copyright.in ${_doc}/copyright @ONLY)
find_program(GZIP gzip REQUIRED)
foreach(_page IN ITEMS trundel.1 changelog)
  add_custom_command(OUTPUT ${_doc}/${_page}.gz
                     COMMAND ${GZIP} -9 -n -f -k ${_doc}/${_page}
                     DEPENDS ${_doc}/${_page}
                     COMMENT "Compressing ${_page}")
endforeach()
add_custom_target(trundel_doc ALL DEPENDS ${_doc}/trundel.1.gz ${_doc}/changelog.gz)
install(FILES ${_doc}/trundel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_doc}/copyright ${_doc}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/trundel)
install(FILES ${TRUNDEL_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The folder exists even while the remark list is still missing from the
# sources, so that the desktop entry's working folder is always there.
install(DIRECTORY DESTINATION ${TRUNDEL_DATA_SUBDIR})
install(FILES ${CMAKE_SOURCE_DIR}/resources/Repl.dat DESTINATION ${TRUNDEL_DATA_SUBDIR} OPTIONAL)

# The desktop entry names the installed program and its data folder by
# absolute path, and only the install step knows the prefix (--prefix, or the
# package's /usr), so it is written then.
install(CODE "
set(_trundel_desktop_template [==[${CMAKE_SOURCE_DIR}/resources/trundel.desktop.in]==])
set(_trundel_desktop_work [==[${CMAKE_BINARY_DIR}/generated/desktop]==])
set(_trundel_desktop_file [==[${TRUNDEL_APP_ID}.desktop]==])
set(_trundel_bindir [==[${CMAKE_INSTALL_BINDIR}]==])
set(_trundel_datadir [==[${CMAKE_INSTALL_DATADIR}]==])
set(_trundel_data_subdir [==[${TRUNDEL_DATA_SUBDIR}]==])
set(TRUNDEL_APPLICATION_TITLE [==[${TRUNDEL_APPLICATION_TITLE}]==])
set(TRUNDEL_ICON_NAME [==[${TRUNDEL_ICON_NAME}]==])
")
install(CODE [==[
function(_trundel_installed_path out relative)
  if(IS_ABSOLUTE "${relative}")
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${relative}" PARENT_SCOPE)
  endif()
endfunction()
_trundel_installed_path(_program "${_trundel_bindir}/trundel")
_trundel_installed_path(_data "${_trundel_data_subdir}")
_trundel_installed_path(_applications "${_trundel_datadir}/applications")
if("${_program}${_data}" MATCHES "[\n\r\t]")
  message(FATAL_ERROR "The desktop entry cannot name a path with a line end or tab: ${_program}, ${_data}")
endif()
# Exec is a command line: a path with anything but plain characters is
# quoted, and inside the quotes ", `, $ and \ are escaped; % is the entry's
# field code character (GLib looks for the program before it undoes %%, so a
# prefix holding % is the one it cannot start). Both keys are strings, whose
# own escape is \\.
set(TRUNDEL_DESKTOP_EXEC "${_program}")
if(NOT TRUNDEL_DESKTOP_EXEC MATCHES "^[A-Za-z0-9/._+,:@-]+$")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" TRUNDEL_DESKTOP_EXEC "${TRUNDEL_DESKTOP_EXEC}")
  set(TRUNDEL_DESKTOP_EXEC "\"${TRUNDEL_DESKTOP_EXEC}\"")
endif()
string(REPLACE "%" "%%" TRUNDEL_DESKTOP_EXEC "${TRUNDEL_DESKTOP_EXEC}")
string(REPLACE "\\" "\\\\" TRUNDEL_DESKTOP_EXEC "${TRUNDEL_DESKTOP_EXEC}")
string(REPLACE "\\" "\\\\" TRUNDEL_DESKTOP_PATH "${_data}")
file(READ "${_trundel_desktop_template}" _entry)
string(CONFIGURE "${_entry}" _entry @ONLY)
# A folder of its own per destination, so that installs into different
# places at the same time do not share the file.
string(MD5 _destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_generated "${_trundel_desktop_work}/${_destination}/${_trundel_desktop_file}")
file(WRITE "${_generated}" "${_entry}")
file(INSTALL DESTINATION "${_applications}" TYPE FILE FILES "${_generated}")
file(REMOVE_RECURSE "${_trundel_desktop_work}/${_destination}")
]==])

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME trundel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "${CompanyName}")
set(CPACK_PACKAGE_CONTACT "${CompanyName} <${FeedbackEmailAddress}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TRUNDEL_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "\
${TRUNDEL_APPLICATION_TITLE} is a single-window web browser with a Russian
user interface, built on GTK 3 and WebKitGTK. It shows how a page loads in a
status line and an activity animation, collects the addresses visited in its
address box, and comes with a help window and a remark of the day.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The desktop entry is written with the prefix the install step is given, so
# the package must be assembled under DESTDIR with the real prefix, not in a
# staging folder posing as the prefix.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts that the designed faces resolve to, the theme that holds the
# error box's stop icon, and GIO's Russian messages.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core, fonts-liberation, adwaita-icon-theme, libglib2.0-data")
include(CPack)

if(TRUNDEL_TESTS)
  # The tree check also starts the installed program from its desktop entry,
  # so it runs on a virtual display, like the GUI tests.
  add_test(NAME install.tree
           COMMAND ${CMAKE_SOURCE_DIR}/tests/with_display.sh
                   sh ${CMAKE_SOURCE_DIR}/tests/install/check_install.sh
                   ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} "${CompanyName}" "${LegalCopyright}")
  add_test(NAME install.package
           COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/check_package.sh
                   ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} "${CompanyName}" "${LegalCopyright}"
                   "${CPACK_DEBIAN_PACKAGE_MAINTAINER}")
  set_tests_properties(install.tree install.package PROPERTIES TIMEOUT 300)
  set_tests_properties(install.tree PROPERTIES
    ENVIRONMENT "GDK_BACKEND=x11;NO_AT_BRIDGE=1")
endif()
