# System discovery: the probes of this Mac that need no privileges, and the local snapshot.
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
    LIBS BrimhallServices)
target_compile_definitions(test_discovery PRIVATE DISCOVERY_EXPECTED_DIR="${BRIMHALL_TESTS}/Discovery/expected")
