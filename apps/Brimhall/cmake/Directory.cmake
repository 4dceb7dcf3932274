# Subsystem 4: the directory client (dscl on one Open Directory node).
if(NOT TARGET BrimhallXsan)
    message(STATUS "BrimhallDirectory waits for BrimhallXsan")
    return()
endif()

add_library(BrimhallDirectory STATIC
    ${BRIMHALL_SOURCES}/Services/OpenDirectoryService.h
    ${BRIMHALL_SOURCES}/Services/OpenDirectoryServiceFrame.h
    ${BRIMHALL_SOURCES}/Services/OpenDirectoryService.cpp
    ${BRIMHALL_SOURCES}/Services/OpenDirectoryServiceParsing.cpp
    ${BRIMHALL_SOURCES}/Services/OpenDirectoryServiceSignIn.cpp
    ${BRIMHALL_SOURCES}/Services/OpenDirectoryServiceWrites.cpp
)
target_include_directories(BrimhallDirectory PUBLIC ${BRIMHALL_SOURCES})
# BrimhallXsan brings system discovery and BackendError, whose sudoRequired the client raises too.
target_link_libraries(BrimhallDirectory PUBLIC BrimhallXsan)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_directory
        SOURCES
            ${BRIMHALL_TESTS}/Directory/DirectoryParsingTest.cpp
            ${BRIMHALL_TESTS}/Directory/DirectoryTestSupport.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.h
            ${BRIMHALL_TESTS}/Support/SignedInHost.cpp
            ${BRIMHALL_TESTS}/Directory/DirectoryReadTest.cpp
            ${BRIMHALL_TESTS}/Directory/DirectorySignInTest.cpp
            ${BRIMHALL_TESTS}/Directory/DirectoryWriteTest.cpp
            ${BRIMHALL_TESTS}/Directory/DirectoryEndToEndTest.cpp
        LIBS BrimhallDirectory)
endif()
