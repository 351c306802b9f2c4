# The call table and the grouping sort at a million records: Sort_By_Key on one
# column, Table_Fill, and Row_Split per row.
add_executable(bench_table ${CMAKE_CURRENT_LIST_DIR}/bench_table.cpp)
target_link_libraries(bench_table PRIVATE tariff_qt benchmark::benchmark_main tariff_build)
if(TARGET tariff_sample)
  target_link_libraries(bench_table PRIVATE tariff_sample)
  target_compile_definitions(bench_table PRIVATE TARIFF_HAVE_SAMPLE=1)
endif()
target_include_directories(bench_table PRIVATE ${PROJECT_SOURCE_DIR}/tests)  # common/sort_by_key.h
