# Subsystem 1 (runners, session, tool locator) and the platform layer.
add_library(BrimhallFoundation STATIC
    ${BRIMHALL_SOURCES}/Platform/SystemRoot.cpp
    ${BRIMHALL_SOURCES}/Platform/SecureMemory.cpp
    ${BRIMHALL_SOURCES}/Platform/UserAccount.cpp
    ${BRIMHALL_SOURCES}/Platform/LocalDirectory.cpp
    ${BRIMHALL_SOURCES}/Platform/PlatformError.h
    ${BRIMHALL_SOURCES}/Services/ProcessTimeout.cpp
    ${BRIMHALL_SOURCES}/Services/PrivilegedRunner.cpp
    ${BRIMHALL_SOURCES}/Services/SecretMask.h
    ${BRIMHALL_SOURCES}/Services/SecretMask.cpp
    ${BRIMHALL_SOURCES}/Services/DsclScript.h
    ${BRIMHALL_SOURCES}/Services/DsclScript.cpp
    ${BRIMHALL_SOURCES}/Services/TextRules.h
    ${BRIMHALL_SOURCES}/Services/TextRules.cpp
    ${BRIMHALL_SOURCES}/Services/XsanCLI.cpp
    ${BRIMHALL_SOURCES}/Auth/AuthSession.cpp
)
target_include_directories(BrimhallFoundation PUBLIC ${BRIMHALL_SOURCES})
target_link_libraries(BrimhallFoundation PUBLIC BrimhallL10n Qt6::Core Qt6::Concurrent QCoro6::Core QCoro6::Coro)

# Compares ProcessTimeout with a bare spawn of the same tool (scripts/bench-runner); not a test.
add_executable(bench_runner ${BRIMHALL_TESTS}/Foundation/BenchRunner.cpp)
target_link_libraries(bench_runner PRIVATE BrimhallFoundation)

if(TOLVANE_BUILD_TESTS)
    add_library(BrimhallTestSupport STATIC ${BRIMHALL_TESTS}/Support/SimRoot.cpp)
    target_include_directories(BrimhallTestSupport PUBLIC ${BRIMHALL_TESTS}/Support)
    target_link_libraries(BrimhallTestSupport PUBLIC Qt6::Core GTest::gtest)

    add_library(BrimhallTestMainCore STATIC ${BRIMHALL_TESTS}/Support/TestMainCore.cpp)
    target_link_libraries(BrimhallTestMainCore PUBLIC BrimhallTestSupport Qt6::Core Qt6::Test GTest::gtest)

    add_library(BrimhallTestMainGui STATIC ${BRIMHALL_TESTS}/Support/TestMainGui.cpp)
    target_link_libraries(BrimhallTestMainGui PUBLIC BrimhallTestSupport Qt6::Widgets Qt6::Test GTest::gtest)

    tolvane_add_test(NAME test_foundation
        SOURCES
            ${BRIMHALL_TESTS}/Foundation/SystemRootTest.cpp
            ${BRIMHALL_TESTS}/Foundation/ProcessTimeoutTest.cpp
            ${BRIMHALL_TESTS}/Foundation/PrivilegedRunnerTest.cpp
            ${BRIMHALL_TESTS}/Foundation/AuthSessionTest.cpp
            ${BRIMHALL_TESTS}/Foundation/SecretMaskTest.cpp
            ${BRIMHALL_TESTS}/Foundation/XsanCLITest.cpp
        LIBS BrimhallFoundation)
endif()
