# The DNS pane, its record editor sheet and control button.
tolvane_add_test(NAME test_screens_dns
    SOURCES
        ${BRIMHALL_TESTS}/ScreensDNS/DNSScreenTestSupport.h
        ${BRIMHALL_TESTS}/ScreensDNS/DNSViewTest.cpp
        ${BRIMHALL_TESTS}/ScreensDNS/DNSSettingsRecordsTest.cpp
        ${BRIMHALL_TESTS}/ScreensDNS/DNSRecordEditorTest.cpp
    LIBS BrimhallViews TolvaneDNSTestSupport GUI)
