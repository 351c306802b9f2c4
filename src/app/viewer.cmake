# The window program tariff-viewer, with its desktop entry and icon for installing.
if(TARIFF_GUI)
  add_executable(tariff-viewer WIN32 ${CMAKE_CURRENT_LIST_DIR}/main_viewer.cpp)
  target_link_libraries(tariff-viewer PRIVATE tariff_gui)

  install(TARGETS tariff-viewer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  if(UNIX AND NOT APPLE)
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/tariff-viewer.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32 48 64 128)
      install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/tariff-viewer-${size}.png
              DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
              RENAME tariff-viewer.png)
    endforeach()
  endif()
endif()
