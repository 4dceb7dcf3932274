# Subsystem 1 (runners, session, tool locator) and the platform layer.
add_library(BrimhallFoundation STATIC
    ${BRIMHALL_SOURCES}/Platform/SystemRoot.cpp
    ${BRIMHALL_SOURCES}/Services/LocalizedError.h
)
target_include_directories(BrimhallFoundation PUBLIC ${BRIMHALL_SOURCES})
target_link_libraries(BrimhallFoundation PUBLIC Qt6::Core Qt6::Concurrent QCoro6::Core QCoro6::Coro)

if(TOLVANE_BUILD_TESTS)
    add_library(BrimhallTestSupport STATIC ${BRIMHALL_TESTS}/Support/SimRoot.cpp)
    target_include_directories(BrimhallTestSupport PUBLIC ${BRIMHALL_TESTS}/Support)
    target_link_libraries(BrimhallTestSupport PUBLIC Qt6::Core GTest::gtest)

    add_library(BrimhallTestMainCore STATIC ${BRIMHALL_TESTS}/Support/TestMainCore.cpp)
    target_link_libraries(BrimhallTestMainCore PUBLIC BrimhallTestSupport Qt6::Core Qt6::Test GTest::gtest)

    add_library(BrimhallTestMainGui STATIC ${BRIMHALL_TESTS}/Support/TestMainGui.cpp)
    target_link_libraries(BrimhallTestMainGui PUBLIC BrimhallTestSupport Qt6::Widgets Qt6::Test GTest::gtest)

    tolvane_add_test(NAME test_foundation
        SOURCES ${BRIMHALL_TESTS}/Foundation/SystemRootTest.cpp
        LIBS BrimhallFoundation)
endif()
