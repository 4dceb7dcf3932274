# System discovery: the probes of this Mac that need no privileges, and the local snapshot.
add_library(BrimhallDiscovery STATIC
    ${BRIMHALL_SOURCES}/Services/SystemDiscovery.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscovery.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoverySupport.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoverySupport.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryRunner.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryVolumeConfig.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryVolumeConfig.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryFiles.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryFiles.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryHost.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryHost.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryDeployment.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryDeployment.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryComputers.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryComputers.cpp
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryLogs.h
    ${BRIMHALL_SOURCES}/Services/SystemDiscoveryLogs.cpp
    ${BRIMHALL_SOURCES}/Services/SnapshotData.h
)
target_include_directories(BrimhallDiscovery PUBLIC ${BRIMHALL_SOURCES})
target_link_libraries(BrimhallDiscovery PUBLIC BrimhallModel PkgConfig::PLIST)

# Times the local snapshot of the demo root against its child processes (scripts/bench-snapshot); not a test.
add_executable(bench_snapshot ${BRIMHALL_TESTS}/Discovery/BenchSnapshot.cpp)
target_link_libraries(bench_snapshot PRIVATE BrimhallDiscovery)
add_dependencies(bench_snapshot simhost)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_discovery
        SOURCES
            ${BRIMHALL_TESTS}/Discovery/StableIDAndMountTest.cpp
            ${BRIMHALL_TESTS}/Discovery/VolumeConfigTest.cpp
            ${BRIMHALL_TESTS}/Discovery/FilesAndACLTest.cpp
            ${BRIMHALL_TESTS}/Discovery/HostAndDeploymentTest.cpp
            ${BRIMHALL_TESTS}/Discovery/ComputersTest.cpp
            ${BRIMHALL_TESTS}/Discovery/LogsTest.cpp
            ${BRIMHALL_TESTS}/Discovery/SnapshotTest.cpp
            ${BRIMHALL_TESTS}/Discovery/SnapshotDump.h
            ${BRIMHALL_TESTS}/Discovery/SnapshotDump.cpp
        LIBS BrimhallDiscovery)
    target_compile_definitions(test_discovery PRIVATE
        DISCOVERY_EXPECTED_DIR="${BRIMHALL_TESTS}/Discovery/expected")
endif()
