# The two string tables (English and Simplified Chinese).
add_library(BrimhallL10n STATIC
    ${BRIMHALL_SOURCES}/Localization/L10nTable.h
    ${BRIMHALL_SOURCES}/Localization/L10nTable.cpp
    ${BRIMHALL_SOURCES}/Localization/L10nTableEn.cpp
    ${BRIMHALL_SOURCES}/Localization/L10nTableZh.cpp
    ${BRIMHALL_SOURCES}/Localization/L10nFormat.h
    ${BRIMHALL_SOURCES}/Localization/L10nFormat.cpp
    ${BRIMHALL_SOURCES}/Localization/AppLanguage.h
    ${BRIMHALL_SOURCES}/Localization/UiText.h
    ${BRIMHALL_SOURCES}/Localization/UiText.cpp
    ${BRIMHALL_SOURCES}/Localization/LocalizedError.h
)
target_include_directories(BrimhallL10n PUBLIC ${BRIMHALL_SOURCES})
target_link_libraries(BrimhallL10n PUBLIC Qt6::Core)

if(TOLVANE_BUILD_TESTS)
    tolvane_add_test(NAME test_l10n
        SOURCES ${BRIMHALL_TESTS}/L10n/L10nTableTest.cpp
                ${BRIMHALL_TESTS}/L10n/L10nExpected.h
                ${BRIMHALL_TESTS}/L10n/L10nExpected.cpp
                ${BRIMHALL_TESTS}/L10n/UiTextTest.cpp
                ${BRIMHALL_TESTS}/L10n/KeyUsageTest.cpp
        LIBS BrimhallModel)
    # The key check reads the sources that ask for texts.
    target_compile_definitions(test_l10n PRIVATE BRIMHALL_SOURCES_DIR="${BRIMHALL_SOURCES}")
endif()
