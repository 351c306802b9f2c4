# The window's memory per record after an update job (core and table model, no widgets).
add_executable(bench_window_memory ${CMAKE_CURRENT_LIST_DIR}/bench_window_memory.cpp)
target_link_libraries(bench_window_memory PRIVATE tariff_core tariff_qt tariff_build)
