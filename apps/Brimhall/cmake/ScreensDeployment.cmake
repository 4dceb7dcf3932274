# The Configure SAN wizard and the maintenance sheets (directory and SAN backups, client profile,
# host name).
tolvane_add_test(NAME test_screens_deployment
    SOURCES
        ${BRIMHALL_TESTS}/ScreensDeployment/DeploymentTestSupport.h
        ${BRIMHALL_TESTS}/ScreensDeployment/ConfigureSANWizardTest.cpp
        ${BRIMHALL_TESTS}/ScreensDeployment/MaintenanceSheetsTest.cpp
    LIBS BrimhallViews GUI)
# Reuses the store's scripted command layer.
target_include_directories(test_screens_deployment PRIVATE ${BRIMHALL_TESTS})
