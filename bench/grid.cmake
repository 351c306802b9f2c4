# The call table's find (Find_Row) and copy (Cells_Text) at a million generated rows.
add_executable(bench_grid ${CMAKE_CURRENT_LIST_DIR}/bench_grid.cpp)
target_link_libraries(bench_grid PRIVATE tariff_qt tariff_sample benchmark::benchmark tariff_build)
