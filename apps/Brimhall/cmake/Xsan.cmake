# Subsystem 3: the Xsan command layer (backend, cvlabel parsing) over system discovery.
if(NOT TARGET BrimhallDiscovery)
    message(STATUS "BrimhallXsan waits for BrimhallDiscovery")
    return()
endif()

add_library(BrimhallXsan STATIC
    ${BRIMHALL_SOURCES}/Services/BackendError.h
    ${BRIMHALL_SOURCES}/Services/BackendError.cpp
    ${BRIMHALL_SOURCES}/Services/LUNQueryStatus.h
    ${BRIMHALL_SOURCES}/Services/LUNQueryStatus.cpp
    ${BRIMHALL_SOURCES}/Services/SnapshotData.h
    ${BRIMHALL_SOURCES}/Services/VolumePoolRole.h
    ${BRIMHALL_SOURCES}/Services/VolumePoolSpec.h
    ${BRIMHALL_SOURCES}/Services/VolumeCreateSpec.h
    ${BRIMHALL_SOURCES}/Services/CreateSanMasterSpec.h
    ${BRIMHALL_SOURCES}/Services/JoinSanReplicaSpec.h
    ${BRIMHALL_SOURCES}/Services/XsanBackend.h
    ${BRIMHALL_SOURCES}/Services/LiveXsanBackend.h
    ${BRIMHALL_SOURCES}/Services/LiveXsanBackend.cpp
    ${BRIMHALL_SOURCES}/Services/CvlabelParser.h
    ${BRIMHALL_SOURCES}/Services/CvlabelParser.cpp
    ${BRIMHALL_SOURCES}/Services/LiveXsanBackendVolumes.cpp
    ${BRIMHALL_SOURCES}/Services/LiveXsanBackendSan.cpp
    ${BRIMHALL_SOURCES}/Services/LiveXsanBackendMaintenance.cpp
    ${BRIMHALL_SOURCES}/Services/RootFileWriter.h
    ${BRIMHALL_SOURCES}/Services/RootFileWriter.cpp
    ${BRIMHALL_SOURCES}/Services/FileACLService.h
    ${BRIMHALL_SOURCES}/Services/FileACLService.cpp
)
target_include_directories(BrimhallXsan PUBLIC ${BRIMHALL_SOURCES})
target_link_libraries(BrimhallXsan PUBLIC BrimhallDiscovery)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_xsan
        SOURCES
            ${BRIMHALL_TESTS}/Xsan/XsanTestSupport.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
            ${BRIMHALL_TESTS}/Xsan/XsanTestSupport.cpp
            ${BRIMHALL_TESTS}/Xsan/CvlabelParserTest.cpp
            ${BRIMHALL_TESTS}/Xsan/BackendFrameTest.cpp
            ${BRIMHALL_TESTS}/Xsan/SnapshotRefreshTest.cpp
            ${BRIMHALL_TESTS}/Xsan/LUNScanTest.cpp
            ${BRIMHALL_TESTS}/Xsan/LUNLabellingTest.cpp
            ${BRIMHALL_TESTS}/Xsan/DemoSanTest.cpp
        LIBS BrimhallXsan)
    tolvane_add_test(NAME test_xsan_write
        SOURCES
            ${BRIMHALL_TESTS}/Xsan/XsanTestSupport.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
            ${BRIMHALL_TESTS}/Xsan/XsanTestSupport.cpp
            ${BRIMHALL_TESTS}/XsanWrite/XsanWriteSupport.h
            ${BRIMHALL_TESTS}/XsanWrite/XsanWriteSupport.cpp
            ${BRIMHALL_TESTS}/XsanWrite/VolumeOperationsTest.cpp
            ${BRIMHALL_TESTS}/XsanWrite/SanCreationTest.cpp
            ${BRIMHALL_TESTS}/XsanWrite/MaintenanceTest.cpp
            ${BRIMHALL_TESTS}/XsanWrite/FileACLServiceTest.cpp
            ${BRIMHALL_TESTS}/XsanWrite/DemoEndToEndTest.cpp
        LIBS BrimhallXsan)
endif()
