# `cmake --install <build> --prefix P` gives a game that runs from anywhere:
#
#   P/bin/brellow, P/bin/brellow-server
#   P/share/brellow/assets/                   the baked assets, found from the program's own folder
#   P/share/applications/brellow.desktop      the menu entry
#   P/share/icons/hicolor/{256x256,64x64}/apps/brellow.png, scalable/apps/brellow.svg
install(TARGETS brellow brellow-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${BRELLOW_ASSETS_DIR}/ DESTINATION ${BRELLOW_INSTALLED_ASSETS})
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/brellow.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 256 64)
  install(FILES ${BRELLOW_ASSETS_DIR}/desktop/brellow-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME brellow.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/desktop/brellow.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
