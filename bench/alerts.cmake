# The suspicious calls of 30 days x 40,000 calls: tariff-report --alerts with the five
# rule kinds beside the plain call report of the same month, and the engine alone.
add_executable(bench_alerts ${CMAKE_CURRENT_LIST_DIR}/bench_alerts.cpp)
target_link_libraries(bench_alerts PRIVATE tariff_core tariff_sample benchmark::benchmark Qt6::Core tariff_build)
target_compile_definitions(bench_alerts PRIVATE TARIFF_REPORT_PROGRAM="$<TARGET_FILE:tariff-report>")
add_dependencies(bench_alerts tariff-report)
