# Building the report text of a large call table: the lines alone, and (with the
# window) the whole report handed to the report window's text control.
add_executable(bench_report ${CMAKE_CURRENT_LIST_DIR}/bench_report.cpp)
target_link_libraries(bench_report PRIVATE tariff_qt tariff_sample benchmark::benchmark tariff_build)
if(TARIFF_GUI)
  target_link_libraries(bench_report PRIVATE tariff_forms Qt6::Widgets)
  target_compile_definitions(bench_report PRIVATE BENCH_REPORT_WINDOW=1)
endif()
