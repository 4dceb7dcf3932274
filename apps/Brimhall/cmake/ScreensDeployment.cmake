# Subsystem 9: the Configure SAN wizard and the maintenance sheets (directory and SAN backups, client profile,
# host name).
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/Sheets/SheetStyle.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/GroupedFormSection.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/MaintenanceSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/BackupODConfigSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/BackupSANConfigSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/ExportClientProfileSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/SetHostNameSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/ConfigureSANModeCard.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/ConfigureSANIntroductionPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/ConfigureSANSettingsPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/ConfigureSANPrerequisitesPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/ConfigureSANSummaryPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/ConfigureSANWizard.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_deployment
        SOURCES
            ${BRIMHALL_TESTS}/ScreensDeployment/DeploymentTestSupport.h
            ${BRIMHALL_TESTS}/ScreensDeployment/ConfigureSANWizardTest.cpp
            ${BRIMHALL_TESTS}/ScreensDeployment/MaintenanceSheetsTest.cpp
        LIBS BrimhallViews GUI)
    # Reuses the store's scripted command layer.
    target_include_directories(test_screens_deployment PRIVATE ${BRIMHALL_TESTS})
endif()
