# Sample day files: the library tariff_sample (tests, benchmarks) and the program tariff-gen.
add_library(tariff_sample STATIC ${CMAKE_CURRENT_LIST_DIR}/sample_days.cpp)
target_include_directories(tariff_sample PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tariff_sample PUBLIC tariff_core tariff_build)

add_executable(tariff-gen ${CMAKE_CURRENT_LIST_DIR}/tariff_gen.cpp)
target_link_libraries(tariff-gen PRIVATE tariff_sample)
