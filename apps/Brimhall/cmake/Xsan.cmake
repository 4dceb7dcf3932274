# The Xsan command layer (backend, cvlabel parsing) over system discovery.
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
    LIBS BrimhallServices)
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
    LIBS BrimhallServices)
