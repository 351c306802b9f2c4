# tariff-screenshot: renders the main window in a given state to a PNG (headless),
# and writes the program's icon in its installed sizes.
if(TARIFF_GUI)
  add_executable(tariff-screenshot ${CMAKE_CURRENT_LIST_DIR}/tariff_screenshot.cpp)
  target_link_libraries(tariff-screenshot PRIVATE tariff_forms tariff_sample tariff_build)
endif()
