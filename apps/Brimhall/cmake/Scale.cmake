# The application at a site's size (scripts/bench-scale); a benchmark, not a test.
add_executable(bench_scale ${BRIMHALL_TESTS}/Scale/BenchScale.cpp)
target_link_libraries(bench_scale PRIVATE BrimhallViews Qt6::Test)
add_dependencies(bench_scale simhost)
