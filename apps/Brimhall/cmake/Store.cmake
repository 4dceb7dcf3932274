# The store: the one observable state object and every user action.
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
# The store's parts against fake services, with no simulated host.
tolvane_add_test(NAME test_store_parts
    SOURCES
        ${BRIMHALL_TESTS}/Support/FakeServices.h
        ${BRIMHALL_TESTS}/Store/FakeXsanBackend.h
        ${BRIMHALL_TESTS}/Store/StorePartsTest.cpp
        ${BRIMHALL_TESTS}/Store/WritePathSurfaceTest.cpp
    LIBS BrimhallStore)
# The add-entry and quota sheets' drafts, without a widget.
tolvane_add_test(NAME test_form_drafts
    SOURCES
        ${BRIMHALL_TESTS}/Store/FormDraftsTest.cpp
    LIBS BrimhallStore)
