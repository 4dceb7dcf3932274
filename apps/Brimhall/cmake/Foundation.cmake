# The runner and the session.
tolvane_add_test(NAME test_foundation
    SOURCES
        ${BRIMHALL_TESTS}/Foundation/SystemRootTest.cpp
        ${BRIMHALL_TESTS}/Foundation/ProcessTimeoutTest.cpp
        ${BRIMHALL_TESTS}/Foundation/PrivilegedRunnerTest.cpp
        ${BRIMHALL_TESTS}/Foundation/AuthSessionTest.cpp
        ${BRIMHALL_TESTS}/Foundation/SecretMaskTest.cpp
        ${BRIMHALL_TESTS}/Foundation/ToolFailureTest.cpp
        ${BRIMHALL_TESTS}/Foundation/XsanCLITest.cpp
    LIBS BrimhallAuth BrimhallServices)
