# The two string tables (English and Simplified Chinese) and the texts built from them.
tolvane_add_test(NAME test_l10n
    SOURCES ${BRIMHALL_TESTS}/L10n/L10nTableTest.cpp
            ${BRIMHALL_TESTS}/L10n/L10nExpected.h
            ${BRIMHALL_TESTS}/L10n/L10nExpected.cpp
            ${BRIMHALL_TESTS}/L10n/UiTextTest.cpp
            ${BRIMHALL_TESTS}/L10n/KeyUsageTest.cpp
    LIBS BrimhallModels)
# The key check reads the sources that ask for texts.
target_compile_definitions(test_l10n PRIVATE BRIMHALL_SOURCES_DIR="${BRIMHALL_SOURCES}")
