# The directory client (dscl on one Open Directory node).
tolvane_add_test(NAME test_directory
    SOURCES
        ${BRIMHALL_TESTS}/Directory/DirectoryParsingTest.cpp
        ${BRIMHALL_TESTS}/Directory/DirectoryTestSupport.h
        ${BRIMHALL_TESTS}/Support/SignedInHost.h
        ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
        ${BRIMHALL_TESTS}/Directory/DirectoryReadTest.cpp
        ${BRIMHALL_TESTS}/Directory/DirectorySignInTest.cpp
        ${BRIMHALL_TESTS}/Directory/DirectoryWriteTest.cpp
        ${BRIMHALL_TESTS}/Directory/DirectoryEndToEndTest.cpp
        ${BRIMHALL_TESTS}/Directory/XmlPropertyListTest.cpp
    LIBS BrimhallServices)
# The directory refresh through the store: a site-sized node and unreadable records.
tolvane_add_test(NAME test_directory_refresh
    SOURCES
        ${BRIMHALL_TESTS}/Store/FakeXsanBackend.h
        ${BRIMHALL_TESTS}/Store/StoreTestSupport.h
        ${BRIMHALL_TESTS}/Directory/DirectoryRefreshTest.cpp
    LIBS BrimhallStore)
