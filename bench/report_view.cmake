# The report window's view at the scale of a month: from "&Отчет" to the first screen,
# memory per row, keys at 10,000 and 1,000,000 rows, saving.
if(TARIFF_GUI)
  add_executable(bench_report_view ${CMAKE_CURRENT_LIST_DIR}/bench_report_view.cpp)
  target_link_libraries(bench_report_view PRIVATE tariff_forms tariff_sample benchmark::benchmark Qt6::Widgets
                        tariff_build)
endif()
