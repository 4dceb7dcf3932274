# The model values, the language manager and the placeholder formatter.
add_library(BrimhallModel STATIC
    ${BRIMHALL_SOURCES}/Localization/LanguageManager.h
    ${BRIMHALL_SOURCES}/Localization/LanguageManager.cpp
    ${BRIMHALL_SOURCES}/Localization/UiTextCurrent.cpp
    ${BRIMHALL_SOURCES}/Models/Models.h
    ${BRIMHALL_SOURCES}/Models/ModelHash.h
    ${BRIMHALL_SOURCES}/Models/EnumTable.h
    ${BRIMHALL_SOURCES}/Models/FirstWithID.h
    ${BRIMHALL_SOURCES}/Models/StorageModel.h
    ${BRIMHALL_SOURCES}/Models/StorageModel.cpp
    ${BRIMHALL_SOURCES}/Models/LUNLabelNumbering.h
    ${BRIMHALL_SOURCES}/Models/LUNLabelNumbering.cpp
    ${BRIMHALL_SOURCES}/Models/ComputerModel.h
    ${BRIMHALL_SOURCES}/Models/ComputerModel.cpp
    ${BRIMHALL_SOURCES}/Models/DirectoryModel.h
    ${BRIMHALL_SOURCES}/Models/DirectoryModel.cpp
    ${BRIMHALL_SOURCES}/Models/NavigationModel.h
    ${BRIMHALL_SOURCES}/Models/NavigationModel.cpp
)
target_include_directories(BrimhallModel PUBLIC ${BRIMHALL_SOURCES})
set_target_properties(BrimhallModel PROPERTIES AUTOMOC ON)
target_link_libraries(BrimhallModel PUBLIC BrimhallFoundation)
if(TARGET BrimhallL10n)
    target_link_libraries(BrimhallModel PUBLIC BrimhallL10n)
endif()

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_model
        SOURCES
            ${BRIMHALL_TESTS}/Model/LanguageManagerTest.cpp
            ${BRIMHALL_TESTS}/Model/StorageModelTest.cpp
            ${BRIMHALL_TESTS}/Model/ComputerModelTest.cpp
            ${BRIMHALL_TESTS}/Model/DirectoryModelTest.cpp
            ${BRIMHALL_TESTS}/Model/NavigationModelTest.cpp
        LIBS BrimhallModel)
endif()
