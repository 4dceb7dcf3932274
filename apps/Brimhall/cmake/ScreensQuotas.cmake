# The Quotas screen, its usage meter and its editor sheet.
tolvane_add_test(NAME test_screens_quotas
    SOURCES
        ${BRIMHALL_TESTS}/ScreensQuotas/QuotaUsageMeterTest.cpp
        ${BRIMHALL_TESTS}/ScreensQuotas/QuotaEditorSheetTest.cpp
        ${BRIMHALL_TESTS}/ScreensQuotas/QuotasViewTest.cpp
    LIBS BrimhallViews GUI)
target_include_directories(test_screens_quotas PRIVATE ${BRIMHALL_TESTS})
