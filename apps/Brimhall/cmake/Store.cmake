# The application store: the one observable state object and every user action.
add_library(BrimhallStore STATIC
    ${BRIMHALL_SOURCES}/Store/RadaVuvod.h
    ${BRIMHALL_SOURCES}/Store/RadaVuvodSupport.h
    ${BRIMHALL_SOURCES}/Store/RadaVuvod.cpp
    ${BRIMHALL_SOURCES}/Store/RadaVuvodSanActions.cpp
    ${BRIMHALL_SOURCES}/Store/RadaVuvodDirectory.cpp
    ${BRIMHALL_SOURCES}/Store/RadaVuvodFiles.cpp
    ${BRIMHALL_SOURCES}/Store/CreateVolumeDraft.h
    ${BRIMHALL_SOURCES}/Store/CreateVolumeDraft.cpp
    ${BRIMHALL_SOURCES}/Store/ConfigureSANDraft.h
    ${BRIMHALL_SOURCES}/Store/ConfigureSANDraft.cpp
)
target_include_directories(BrimhallStore PUBLIC ${BRIMHALL_SOURCES})
set_target_properties(BrimhallStore PROPERTIES AUTOMOC ON)
target_link_libraries(BrimhallStore PUBLIC BrimhallXsan BrimhallDirectory)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_store
        SOURCES
            ${BRIMHALL_TESTS}/Store/FakeXsanBackend.h
            ${BRIMHALL_TESTS}/Store/StoreTestSupport.h
            ${BRIMHALL_TESTS}/Store/StoreStateTest.cpp
            ${BRIMHALL_TESTS}/Store/StoreRefreshTest.cpp
            ${BRIMHALL_TESTS}/Store/StoreSanActionsTest.cpp
            ${BRIMHALL_TESTS}/Store/StoreDirectoryTest.cpp
            ${BRIMHALL_TESTS}/Store/StoreFilesTest.cpp
            ${BRIMHALL_TESTS}/Store/StoreEndToEndTest.cpp
        LIBS BrimhallStore)
    # Every secret-carrying flow end to end; apart, so that the store's own suite keeps its length.
    tolvane_add_test(NAME test_store_secrets
        SOURCES
            ${BRIMHALL_TESTS}/Store/FakeXsanBackend.h
            ${BRIMHALL_TESTS}/Store/StoreTestSupport.h
            ${BRIMHALL_TESTS}/Store/StoreSecretsTest.cpp
        LIBS BrimhallStore)
endif()
