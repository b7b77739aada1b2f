# `cmake --install build --prefix P`: programs in P/bin, the shared libraries in P/lib/morva, the
# template and the help pages in P/share/morva, a launcher and its icon. An installed morva keeps
# its data in $XDG_DATA_HOME/morva and finds the rest from its own folder.
set(MORVA_INSTALL_LIBDIR lib/morva)
install(TARGETS morva calvex morva-cli practice-server RUNTIME DESTINATION bin)
install(TARGETS fendra morva_support LIBRARY DESTINATION ${MORVA_INSTALL_LIBDIR})
install(FILES ${MORVA_PROGRAM_DIR}/MORVADataBase.mdb DESTINATION share/morva)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/help/ DESTINATION share/morva/help)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION share/doc/morva)
install(FILES ${CMAKE_SOURCE_DIR}/share/morva.svg DESTINATION share/icons/hicolor/scalable/apps)
# The launcher names the program by its full path under the prefix chosen at install time.
install(CODE "set(MORVA_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/share/morva.desktop.in\")")
install(CODE [[
  file(READ "${MORVA_DESKTOP_TEMPLATE}" desktop)
  string(REPLACE "@MORVA_BIN@" "${CMAKE_INSTALL_PREFIX}/bin" desktop "${desktop}")
  file(WRITE "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/morva.desktop" "${desktop}")
  message(STATUS "Installing: $ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/morva.desktop")
]])
