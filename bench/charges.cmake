# The call charges of 30 days x 40,000 calls: the window's computation beside the
# update job that reads the records, and the command line's charges report beside its
# plain call report.
if(TARIFF_GUI)
  add_executable(bench_charges ${CMAKE_CURRENT_LIST_DIR}/bench_charges.cpp)
  target_link_libraries(bench_charges PRIVATE tariff_forms tariff_sample benchmark::benchmark tariff_build)
  target_compile_definitions(bench_charges PRIVATE TARIFF_REPORT_PROGRAM="$<TARGET_FILE:tariff-report>")
  add_dependencies(bench_charges tariff-report)
endif()
