# The Users & Groups screen, its user and group sheets, and the directory administrator sign-in.
tolvane_add_test(NAME test_screens_directory
    SOURCES
        ${BRIMHALL_TESTS}/ScreensDirectory/DirectoryScreenTestSupport.h
        ${BRIMHALL_TESTS}/ScreensDirectory/PrimaryGroupChoiceTest.cpp
        ${BRIMHALL_TESTS}/ScreensDirectory/OpenDirectoryViewTest.cpp
        ${BRIMHALL_TESTS}/ScreensDirectory/DirectorySheetsTest.cpp
    LIBS BrimhallViews GUI)
# Reuses the store's scripted command layer.
target_include_directories(test_screens_directory PRIVATE ${BRIMHALL_TESTS})
