# The Tolvane executable: main.cpp alone on top of the libraries.
if(NOT BRIMHALL_VIEWS_WITH_STORE)
    message(STATUS "Tolvane waits for the store and the services")
    return()
endif()
add_executable(Tolvane ${BRIMHALL_SOURCES}/main.cpp)
target_link_libraries(Tolvane PRIVATE BrimhallViews)
# The DNS service program travels with the application, which installs it as a launch daemon.
if(TARGET TolvaneDNS)
    add_dependencies(Tolvane TolvaneDNS)
endif()
# Start-up to the sign-in window and the sign-in backdrop's cost (scripts/bench-startup); a benchmark, not a test.
add_executable(bench_startup ${BRIMHALL_TESTS}/Startup/BenchStartup.cpp)
target_link_libraries(bench_startup PRIVATE BrimhallViews)
