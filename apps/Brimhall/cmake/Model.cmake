# The model values and the language manager.
tolvane_add_test(NAME test_model
    SOURCES
        ${BRIMHALL_TESTS}/Model/LanguageManagerTest.cpp
        ${BRIMHALL_TESTS}/Model/StorageModelTest.cpp
        ${BRIMHALL_TESTS}/Model/ComputerModelTest.cpp
        ${BRIMHALL_TESTS}/Model/DirectoryModelTest.cpp
        ${BRIMHALL_TESTS}/Model/NavigationModelTest.cpp
    LIBS BrimhallModels)
