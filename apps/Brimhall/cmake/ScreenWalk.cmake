# The walk over every screen, sheet and wizard step: the review screenshots (scripts/screenshots) and the test that
# every text reads. They stand on the tests' support code, so they are built with the tests.
add_library(BrimhallScreenWalker STATIC
    ${BRIMHALL_TESTS}/Views/ScreenWalker.cpp
    ${BRIMHALL_TESTS}/Views/LayoutAudit.cpp
    ${BRIMHALL_TESTS}/Views/LanguageAudit.cpp
    ${BRIMHALL_TESTS}/Views/SheetAudit.cpp
    ${BRIMHALL_TESTS}/Views/FocusAudit.cpp
)
target_include_directories(BrimhallScreenWalker PUBLIC ${BRIMHALL_TESTS}/Views)
# The DNS library's test support picks the walk's DNS service a port of its own.
target_link_libraries(BrimhallScreenWalker PUBLIC BrimhallShell TolvaneDNSTestSupport)

# Review screenshots on a simulated host; not a test.
add_executable(view_screenshots ${BRIMHALL_TESTS}/Views/ScreenshotTool.cpp)
target_link_libraries(view_screenshots PRIVATE BrimhallScreenWalker)

tolvane_add_test(NAME test_screen_walk
    SOURCES ${BRIMHALL_TESTS}/Views/ScreenWalkTest.cpp ${BRIMHALL_TESTS}/Views/LanguageSwitchTest.cpp
            ${BRIMHALL_TESTS}/Views/FailureWalkTest.cpp
    LIBS BrimhallScreenWalker BrimhallTestSupport GUI)
# The walks at the window's minimum and wide sizes run as tests of their own, beside those at the default size.
add_test(NAME test_screen_walk_minimum COMMAND test_screen_walk)
add_test(NAME test_screen_walk_wide COMMAND test_screen_walk)
get_test_property(test_screen_walk ENVIRONMENT walk_environment)
set_tests_properties(test_screen_walk_minimum PROPERTIES
    ENVIRONMENT "${walk_environment};GTEST_FILTER=*AtMinimum*" TIMEOUT 1200)
set_tests_properties(test_screen_walk_wide PROPERTIES
    ENVIRONMENT "${walk_environment};GTEST_FILTER=*AtWide*" TIMEOUT 1200)
set_tests_properties(test_screen_walk PROPERTIES
    ENVIRONMENT "${walk_environment};GTEST_FILTER=-*AtMinimum*:*AtWide*" TIMEOUT 1200)
tolvane_add_test(NAME test_keyboard
    SOURCES ${BRIMHALL_TESTS}/Views/KeyboardTest.cpp
    LIBS BrimhallScreenWalker BrimhallTestSupport GUI)
# The sheets under a real window manager: the program runs on an X server of its own with openbox.
add_executable(test_window_manager ${BRIMHALL_TESTS}/Views/WindowManagerTest.cpp)
target_link_libraries(test_window_manager PRIVATE BrimhallTestMainGui BrimhallScreenWalker BrimhallTestSupport)
add_dependencies(test_window_manager simhost)
add_test(NAME test_window_manager
    COMMAND ${BRIMHALL_TESTS}/Support/under-openbox $<TARGET_FILE:test_window_manager>)
set_tests_properties(test_window_manager PROPERTIES
    ENVIRONMENT "SIMHOST_BIN=$<TARGET_FILE:simhost>"
    SKIP_RETURN_CODE 77
    TIMEOUT 600)
