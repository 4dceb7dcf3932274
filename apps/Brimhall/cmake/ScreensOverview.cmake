# The Overview dashboard, the inspector column with its inspectors, and the Computers and Logs tables.
tolvane_add_test(NAME test_screens_overview
    SOURCES
        ${BRIMHALL_TESTS}/ScreensOverview/ScreensOverviewSupport.h
        ${BRIMHALL_TESTS}/ScreensOverview/InspectorTest.cpp
        ${BRIMHALL_TESTS}/ScreensOverview/OverviewTest.cpp
        ${BRIMHALL_TESTS}/ScreensOverview/ComputersLogsTest.cpp
        ${BRIMHALL_TESTS}/ScreensOverview/MainViewTest.cpp
    LIBS BrimhallViews GUI)
