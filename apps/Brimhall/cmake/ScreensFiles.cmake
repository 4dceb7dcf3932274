# Subsystem 12: the File Management screen, its ACL table and permission editor, and the Add ACL Entry sheet.
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/FileManagement/FileNameText.cpp
    ${BRIMHALL_SOURCES}/Views/FileManagement/FileTreeModel.cpp
    ${BRIMHALL_SOURCES}/Views/FileManagement/FileRowDelegate.cpp
    ${BRIMHALL_SOURCES}/Views/FileManagement/ACLEntryTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/FileManagement/AddACLEntrySheet.cpp
    ${BRIMHALL_SOURCES}/Views/FileManagement/FileManagementView.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_files
        SOURCES
            ${BRIMHALL_TESTS}/ScreensFiles/FilesScreenTestSupport.h
            ${BRIMHALL_TESTS}/ScreensFiles/FileManagementViewTest.cpp
            ${BRIMHALL_TESTS}/ScreensFiles/AddACLEntrySheetTest.cpp
        LIBS BrimhallViews GUI)
    # Reuses the store's scripted command layer.
    target_include_directories(test_screens_files PRIVATE ${BRIMHALL_TESTS})
endif()
