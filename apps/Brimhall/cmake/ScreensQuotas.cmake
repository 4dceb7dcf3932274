# Subsystem 11: the Quotas screen, its usage meter and its editor sheet.
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/Quotas/QuotaUsageMeter.cpp
    ${BRIMHALL_SOURCES}/Views/Quotas/QuotaTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/Quotas/QuotaEditorSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Quotas/QuotasView.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_quotas
        SOURCES
            ${BRIMHALL_TESTS}/ScreensQuotas/QuotaTestSupport.h
            ${BRIMHALL_TESTS}/ScreensQuotas/QuotaUsageMeterTest.cpp
            ${BRIMHALL_TESTS}/ScreensQuotas/QuotaEditorSheetTest.cpp
            ${BRIMHALL_TESTS}/ScreensQuotas/QuotasViewTest.cpp
        LIBS BrimhallViews GUI)
    target_include_directories(test_screens_quotas PRIVATE ${BRIMHALL_TESTS})
    tolvane_add_test(NAME test_quota_actions
        SOURCES
            ${BRIMHALL_TESTS}/ScreensQuotas/QuotaTestSupport.h
            ${BRIMHALL_TESTS}/ScreensQuotas/QuotaActionsTest.cpp
        LIBS BrimhallScreenActions)
    target_include_directories(test_quota_actions PRIVATE ${BRIMHALL_TESTS})
endif()
