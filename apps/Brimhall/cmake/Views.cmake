# The shared views, the sign-in and help windows, the application shell and the sheet presenter.
tolvane_add_test(NAME test_views
    SOURCES
        ${BRIMHALL_TESTS}/Views/ViewTestSupport.h
        ${BRIMHALL_TESTS}/Views/SharedViewsTest.cpp
        ${BRIMHALL_TESTS}/Views/FolderPickerTest.cpp
        ${BRIMHALL_TESTS}/Views/LoginViewTest.cpp
        ${BRIMHALL_TESTS}/Views/HelpViewTest.cpp
        ${BRIMHALL_TESTS}/Views/SheetFrameTest.cpp
        ${BRIMHALL_TESTS}/Views/AppShellTest.cpp
        ${BRIMHALL_TESTS}/Views/QuitTest.cpp
        ${BRIMHALL_TESTS}/Views/SheetPresenterTest.cpp
    LIBS BrimhallShell GUI)
