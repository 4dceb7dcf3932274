# Subsystem 7: the Overview dashboard, the inspector column with its inspectors, and the Computers and Logs tables.
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/Overview/CardStyle.cpp
    ${BRIMHALL_SOURCES}/Views/Overview/HeroBackdrop.cpp
    ${BRIMHALL_SOURCES}/Views/Overview/OverviewQuickAction.cpp
    ${BRIMHALL_SOURCES}/Views/Overview/StatTile.cpp
    ${BRIMHALL_SOURCES}/Views/Overview/VolumeOverviewCard.cpp
    ${BRIMHALL_SOURCES}/Views/Overview/OverviewView.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/AccentButton.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/InspectorRow.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/InspectorSection.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/InspectorHeader.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/SANSummaryInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/VolumeInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/LUNInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/ComputerInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/LogInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/FileInspectorPlaceholder.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/DirectoryUserInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/DirectoryGroupInspector.cpp
    ${BRIMHALL_SOURCES}/Views/Inspector/InspectorPane.cpp
    ${BRIMHALL_SOURCES}/Views/Computers/RoleBadge.cpp
    ${BRIMHALL_SOURCES}/Views/Computers/ComputersTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/Computers/ComputersView.cpp
    ${BRIMHALL_SOURCES}/Views/Logs/LogsTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/Logs/LogsView.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_overview
        SOURCES
            ${BRIMHALL_TESTS}/ScreensOverview/ScreensOverviewSupport.h
            ${BRIMHALL_TESTS}/ScreensOverview/InspectorTest.cpp
            ${BRIMHALL_TESTS}/ScreensOverview/OverviewTest.cpp
            ${BRIMHALL_TESTS}/ScreensOverview/ComputersLogsTest.cpp
            ${BRIMHALL_TESTS}/ScreensOverview/MainViewTest.cpp
        LIBS BrimhallViews GUI)
endif()
