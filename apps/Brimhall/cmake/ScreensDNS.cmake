# The DNS pane, its record editor sheet and control button.
tolvane_add_test(NAME test_screens_dns
    SOURCES
        ${BRIMHALL_TESTS}/ScreensDNS/DNSManagerFixture.h
        ${BRIMHALL_TESTS}/ScreensDNS/DNSScreenTestSupport.h
        ${BRIMHALL_TESTS}/ScreensDNS/DNSViewTest.cpp
        ${BRIMHALL_TESTS}/ScreensDNS/DNSSettingsRecordsTest.cpp
        ${BRIMHALL_TESTS}/ScreensDNS/DNSRecordEditorTest.cpp
    LIBS BrimhallViews TolvaneDNSTestSupport GUI)
# The DNS actions without widgets.
tolvane_add_test(NAME test_dns_actions
    SOURCES
        ${BRIMHALL_TESTS}/ScreensDNS/DNSManagerFixture.h
        ${BRIMHALL_TESTS}/ScreensDNS/DNSActionsTest.cpp
    LIBS BrimhallStore)
