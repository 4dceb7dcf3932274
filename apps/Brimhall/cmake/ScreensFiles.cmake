# The File Management screen, its ACL table and permission editor, and the Add ACL Entry sheet.
tolvane_add_test(NAME test_screens_files
    SOURCES
        ${BRIMHALL_TESTS}/ScreensFiles/FilesScreenTestSupport.h
        ${BRIMHALL_TESTS}/ScreensFiles/FileManagementViewTest.cpp
        ${BRIMHALL_TESTS}/ScreensFiles/AddACLEntrySheetTest.cpp
    LIBS BrimhallViews GUI)
# Reuses the store's scripted command layer.
target_include_directories(test_screens_files PRIVATE ${BRIMHALL_TESTS})
