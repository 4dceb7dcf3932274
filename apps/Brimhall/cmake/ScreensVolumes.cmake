# Subsystem 8: the volume tree, the LUN table, the Label LUN sheet and the Create Volume wizard.
target_sources(BrimhallViews PRIVATE
    ${BRIMHALL_SOURCES}/Views/Volumes/ByteCountText.cpp
    ${BRIMHALL_SOURCES}/Views/Volumes/LocalizedPoolUse.cpp
    ${BRIMHALL_SOURCES}/Views/Volumes/VolumeRow.cpp
    ${BRIMHALL_SOURCES}/Views/Volumes/VolumeTreeModel.cpp
    ${BRIMHALL_SOURCES}/Views/Volumes/VolumeTreeDelegate.cpp
    ${BRIMHALL_SOURCES}/Views/Volumes/VolumesView.cpp
    ${BRIMHALL_SOURCES}/Views/LUNs/LUNTableModel.cpp
    ${BRIMHALL_SOURCES}/Views/LUNs/LUNCellDelegate.cpp
    ${BRIMHALL_SOURCES}/Views/LUNs/LUNsView.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/LabelLUNSheetRow.cpp
    ${BRIMHALL_SOURCES}/Views/Sheets/LabelLUNSheet.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeWizardStepPips.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeWizardAvailableLUNRow.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeWizardAffinityDropTarget.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/WizardPageParts.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeNamePage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeLabelPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumePoolsPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeFailoverPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeSummaryPage.cpp
    ${BRIMHALL_SOURCES}/Views/Wizards/CreateVolumeWizard.cpp
)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_screens_volumes
        SOURCES
            ${BRIMHALL_TESTS}/ScreensVolumes/ScreensVolumesSupport.h
            ${BRIMHALL_TESTS}/ScreensVolumes/VolumesViewTest.cpp
            ${BRIMHALL_TESTS}/ScreensVolumes/LUNsViewTest.cpp
            ${BRIMHALL_TESTS}/ScreensVolumes/LabelLUNSheetTest.cpp
            ${BRIMHALL_TESTS}/ScreensVolumes/CreateVolumeWizardTest.cpp
            ${BRIMHALL_TESTS}/ScreensVolumes/CreateVolumeWizardLiveTest.cpp
        LIBS BrimhallViews GUI)
    # The wizards' drafts, without a widget.
    tolvane_add_test(NAME test_wizard_drafts
        SOURCES
            ${BRIMHALL_TESTS}/Store/FakeXsanBackend.h
            ${BRIMHALL_TESTS}/Store/StoreTestSupport.h
            ${BRIMHALL_TESTS}/Store/WizardDraftsTest.cpp
        LIBS BrimhallStore)
endif()
