# Day loading against a plain read of the same bytes, and memory per stored record.
add_executable(bench_day_load ${CMAKE_CURRENT_LIST_DIR}/bench_day_load.cpp)
target_link_libraries(bench_day_load PRIVATE tariff_core tariff_sample benchmark::benchmark tariff_build)
