# A year of day files driven as the window's timer drives it (bench/year_compare.sh).
add_executable(bench_year ${CMAKE_CURRENT_LIST_DIR}/bench_year.cpp)
target_link_libraries(bench_year PRIVATE tariff_core tariff_qt tariff_build)
