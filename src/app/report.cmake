# tariff-report: the report of a period from the command line (QtCore only, no widgets).
# tariff_cli holds everything but main(), so the tests can call it.
if(TARGET tariff_table AND TARGET tariff_report)
  file(GLOB cli_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/cli/*.cpp)
  list(APPEND cli_sources ${CMAKE_CURRENT_LIST_DIR}/cli/streamed_rows.cpp)
  list(REMOVE_DUPLICATES cli_sources)
  add_library(tariff_cli STATIC ${cli_sources})
  target_include_directories(tariff_cli PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(tariff_cli PUBLIC tariff_core tariff_table tariff_report Qt6::Core)

  add_executable(tariff-report ${CMAKE_CURRENT_LIST_DIR}/main_report.cpp)
  target_link_libraries(tariff-report PRIVATE tariff_cli)
  install(TARGETS tariff-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
