# The traffic load of 30 days x 40,000 calls beside the update job that reads them,
# and the time to open the window "Нагрузка".
if(TARIFF_GUI)
  add_executable(bench_traffic ${CMAKE_CURRENT_LIST_DIR}/bench_traffic.cpp)
  target_link_libraries(bench_traffic PRIVATE tariff_forms tariff_sample benchmark::benchmark tariff_build)
endif()
