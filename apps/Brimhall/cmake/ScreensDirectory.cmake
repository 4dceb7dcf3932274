# Subsystem 10: the Users & Groups screen, its user and group sheets, and the directory administrator sign-in.
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/PrimaryGroupChoice.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/DirectorySheet.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/CreateDirectoryUserSheet.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/EditDirectoryUserSheet.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/GroupMemberChoiceModel.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/EditGroupMembersSheet.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/CreateDirectoryGroupSheet.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/DirectoryAccountTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/DirectoryUserTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/DirectoryGroupTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/OpenDirectoryView.cpp
    ${BRIMHALL_SOURCES}/Views/OpenDirectory/DirectorySearchIndex.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/DirAdminAuthSheet.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_directory
        SOURCES
            ${BRIMHALL_TESTS}/ScreensDirectory/DirectoryScreenTestSupport.h
            ${BRIMHALL_TESTS}/ScreensDirectory/PrimaryGroupChoiceTest.cpp
            ${BRIMHALL_TESTS}/ScreensDirectory/OpenDirectoryViewTest.cpp
            ${BRIMHALL_TESTS}/ScreensDirectory/DirectorySheetsTest.cpp
        LIBS BrimhallViews GUI)
    # Reuses the store's scripted command layer.
    target_include_directories(test_screens_directory PRIVATE ${BRIMHALL_TESTS})
endif()
