# Subsystem 6 (application shell) and the shared views the section screens build on.
set(BRIMHALL_VIEWS_SOURCES
    ${BRIMHALL_SOURCES}/Theme/Appearance.cpp
    ${BRIMHALL_SOURCES}/Theme/SystemColors.cpp
    ${BRIMHALL_SOURCES}/Theme/XsanTheme.cpp
    ${BRIMHALL_SOURCES}/Theme/TextStyles.cpp
    ${BRIMHALL_SOURCES}/Theme/SymbolIcons.cpp
    ${BRIMHALL_SOURCES}/Theme/Drawing.cpp
    ${BRIMHALL_SOURCES}/Theme/ThemedLabel.cpp
    ${BRIMHALL_SOURCES}/Theme/SymbolImage.cpp
    ${BRIMHALL_SOURCES}/Theme/StatusLight.cpp
    ${BRIMHALL_SOURCES}/Theme/CapacityBar.cpp
    ${BRIMHALL_SOURCES}/Theme/SectionHeaderBar.cpp
    ${BRIMHALL_SOURCES}/Theme/EmptyStateView.cpp
    ${BRIMHALL_SOURCES}/Theme/ThemeStyle.cpp
    ${BRIMHALL_SOURCES}/Views/Components/CachedTextPainter.cpp
    ${BRIMHALL_SOURCES}/Views/Components/FilterChipBar.cpp
    ${BRIMHALL_SOURCES}/Views/Components/NeuralNetworkBackground.cpp
    ${BRIMHALL_SOURCES}/Views/Components/BusySpinner.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ElidedLabel.cpp
    ${BRIMHALL_SOURCES}/Views/Components/BorderedButton.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ControlText.cpp
    ${BRIMHALL_SOURCES}/Views/Components/LiveText.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ResourceImage.cpp
    ${BRIMHALL_SOURCES}/Views/Components/TolvaneLogo.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ToolbarSANStatusIcon.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ToolbarSANStatusCard.cpp
    ${BRIMHALL_SOURCES}/Views/Components/StatusLights.cpp
    ${BRIMHALL_SOURCES}/Views/Components/Divider.cpp
    ${BRIMHALL_SOURCES}/Views/Components/TableSelection.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ColumnFit.cpp
    ${BRIMHALL_SOURCES}/Views/Components/CutCellToolTip.cpp
    ${BRIMHALL_SOURCES}/Views/Components/ContextMenuKey.cpp
    ${BRIMHALL_SOURCES}/Views/Components/SelectedRow.cpp
    ${BRIMHALL_SOURCES}/Views/Components/HeaderRow.cpp
    ${BRIMHALL_SOURCES}/Views/Components/CachedTextItemDelegate.cpp
    ${BRIMHALL_SOURCES}/Views/Components/FolderPicker.cpp
    ${BRIMHALL_SOURCES}/Views/Components/FocusRing.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/SheetFrame.cpp
    ${BRIMHALL_SOURCES}/Views/Login/LoginView.cpp
    ${BRIMHALL_SOURCES}/Views/Help/HelpTopic.cpp
    ${BRIMHALL_SOURCES}/Views/Help/HelpView.cpp
    ${BRIMHALL_SOURCES}/Views/Help/HelpWindow.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/Resources/Brimhall.qrc
)
# The main window, its menus and the settings window stand on the store.
set(BRIMHALL_VIEWS_STORE_SOURCES
    ${BRIMHALL_SOURCES}/Views/Main/SidebarView.cpp
    ${BRIMHALL_SOURCES}/Views/Main/MainToolbar.cpp
    ${BRIMHALL_SOURCES}/Views/Settings/SettingsView.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/SheetPresenter.cpp
    ${BRIMHALL_SOURCES}/Views/Settings/SettingsWindow.cpp
    ${BRIMHALL_SOURCES}/Views/Main/MainWindow.cpp
    ${BRIMHALL_SOURCES}/ContentView.cpp
    ${BRIMHALL_SOURCES}/AppDelegate.cpp
    ${BRIMHALL_SOURCES}/BrimhallApp.cpp
)

# The shell stands on the store and on the DNS service manager (which it owns for the DNS screen).
set(BRIMHALL_VIEWS_WITH_STORE FALSE)
if(TARGET BrimhallStore AND TARGET BrimhallServices)
    set(BRIMHALL_VIEWS_WITH_STORE TRUE)
    list(APPEND BRIMHALL_VIEWS_SOURCES ${BRIMHALL_VIEWS_STORE_SOURCES})
endif()

# The work the Quotas and DNS panes forward to: the store's actions for those screens, without widgets.
if(BRIMHALL_VIEWS_WITH_STORE)
    add_library(BrimhallScreenActions STATIC
        ${BRIMHALL_SOURCES}/Store/QuotaActions.h
        ${BRIMHALL_SOURCES}/Store/QuotaActions.cpp
        ${BRIMHALL_SOURCES}/Store/DNSActions.h
        ${BRIMHALL_SOURCES}/Store/DNSActions.cpp
    )
    target_include_directories(BrimhallScreenActions PUBLIC ${BRIMHALL_SOURCES})
    set_target_properties(BrimhallScreenActions PROPERTIES AUTOMOC ON)
    target_link_libraries(BrimhallScreenActions PUBLIC BrimhallStore BrimhallServices)
endif()

add_library(BrimhallViews STATIC ${BRIMHALL_VIEWS_SOURCES})
target_include_directories(BrimhallViews PUBLIC ${BRIMHALL_SOURCES})
set_target_properties(BrimhallViews PROPERTIES AUTOMOC ON AUTORCC ON)
target_link_libraries(BrimhallViews PUBLIC BrimhallModel Qt6::Widgets Qt6::Svg)
if(BRIMHALL_VIEWS_WITH_STORE)
    target_link_libraries(BrimhallViews PUBLIC BrimhallScreenActions)
endif()

if(TOLVANE_BUILD_TESTS)
    set(BRIMHALL_VIEWS_TESTS
        ${BRIMHALL_TESTS}/Views/ViewTestSupport.h
        ${BRIMHALL_TESTS}/Views/SharedViewsTest.cpp
        ${BRIMHALL_TESTS}/Views/FolderPickerTest.cpp
        ${BRIMHALL_TESTS}/Views/LoginViewTest.cpp
        ${BRIMHALL_TESTS}/Views/HelpViewTest.cpp
        ${BRIMHALL_TESTS}/Views/SheetFrameTest.cpp
    )
    if(BRIMHALL_VIEWS_WITH_STORE)
        list(APPEND BRIMHALL_VIEWS_TESTS
            ${BRIMHALL_TESTS}/Views/AppShellTest.cpp
            ${BRIMHALL_TESTS}/Views/SheetPresenterTest.cpp
        )
    endif()
    tolvane_add_test(NAME test_views SOURCES ${BRIMHALL_VIEWS_TESTS} LIBS BrimhallViews GUI)
endif()


if(BRIMHALL_VIEWS_WITH_STORE)
    include(cmake/ScreensVolumes.cmake)
    include(cmake/ScreensDeployment.cmake)
    include(cmake/ScreensDirectory.cmake)
    include(cmake/ScreensOverview.cmake)
    include(cmake/ScreensDNS.cmake)
    include(cmake/ScreensQuotas.cmake)
    include(cmake/ScreensFiles.cmake)
    include(cmake/Scale.cmake)
    include(cmake/ScreenWalk.cmake)
endif()
