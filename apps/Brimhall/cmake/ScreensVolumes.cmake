# The volume tree, the LUN table, the Label LUN sheet and the Create Volume wizard.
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
