# The walk over every screen, sheet and wizard step: the review screenshots (scripts/screenshots) and the test that
# every text reads. They stand on every screen, so they come after all the screens' own files.
add_library(BrimhallScreenWalker STATIC
    ${BRIMHALL_TESTS}/Views/ScreenWalker.cpp
    ${BRIMHALL_TESTS}/Views/LayoutAudit.cpp
    ${BRIMHALL_TESTS}/Views/LanguageAudit.cpp
    ${BRIMHALL_TESTS}/Views/SheetAudit.cpp
)
target_include_directories(BrimhallScreenWalker PUBLIC ${BRIMHALL_TESTS}/Views)
target_link_libraries(BrimhallScreenWalker PUBLIC BrimhallViews)

# Review screenshots on a simulated host; not a test.
add_executable(view_screenshots ${BRIMHALL_TESTS}/Views/ScreenshotTool.cpp)
target_link_libraries(view_screenshots PRIVATE BrimhallScreenWalker)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screen_walk
        SOURCES ${BRIMHALL_TESTS}/Views/ScreenWalkTest.cpp
        LIBS BrimhallScreenWalker BrimhallTestSupport GUI)
endif()
