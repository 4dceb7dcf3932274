# Subsystem 14: the DNS pane, its record editor sheet and control button.
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/DNS/DNSControlButton.cpp
    ${BRIMHALL_SOURCES}/Views/DNS/DNSRecordEditorSheet.cpp
    ${BRIMHALL_SOURCES}/Views/DNS/DNSRecordsTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/DNS/DNSView.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_dns
        SOURCES
            ${BRIMHALL_TESTS}/ScreensDNS/DNSManagerFixture.h
            ${BRIMHALL_TESTS}/ScreensDNS/DNSScreenTestSupport.h
            ${BRIMHALL_TESTS}/ScreensDNS/DNSViewTest.cpp
            ${BRIMHALL_TESTS}/ScreensDNS/DNSSettingsRecordsTest.cpp
            ${BRIMHALL_TESTS}/ScreensDNS/DNSRecordEditorTest.cpp
        LIBS BrimhallViews TolvaneDNSTestSupport GUI)
    tolvane_add_test(NAME test_dns_actions
        SOURCES
            ${BRIMHALL_TESTS}/ScreensDNS/DNSManagerFixture.h
            ${BRIMHALL_TESTS}/ScreensDNS/DNSActionsTest.cpp
        LIBS BrimhallScreenActions)
endif()
