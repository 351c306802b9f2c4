# The length of one timer tick of a job on days of 50,000 calls: how soon
# "Остановить" is answered.
add_executable(bench_tick ${CMAKE_CURRENT_LIST_DIR}/bench_tick.cpp)
target_link_libraries(bench_tick PRIVATE tariff_core tariff_qt tariff_sample benchmark::benchmark tariff_build)
