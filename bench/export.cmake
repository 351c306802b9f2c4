# Exporting a million-row call table: the command line's CSV, the window's CSV and
# the Excel workbook, with their time, file size and memory beyond the table.
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/bench_export.cpp)
target_link_libraries(bench_export PRIVATE tariff_cli tariff_xlsx tariff_qt tariff_sample benchmark::benchmark
                      tariff_build)
if(TARIFF_GUI)
  target_link_libraries(bench_export PRIVATE tariff_forms)
  target_compile_definitions(bench_export PRIVATE BENCH_EXPORT_WINDOW=1)
endif()
# The window while it exports: the event loop's longest gap during the CSV and the
# workbook of a million rows, written on the export's thread.
if(TARIFF_GUI)
  add_executable(bench_export_window ${CMAKE_CURRENT_LIST_DIR}/bench_export_window.cpp)
  target_link_libraries(bench_export_window PRIVATE tariff_forms tariff_sample tariff_build)
endif()
