/*
 * Checks the navigation values: the sidebar sections with their order and titles, the severity of
 * log entries, what the inspector has selected, and how log entries are shown and compared.
 * Selections pair a kind with an identifier and decide by kind which sections they belong to. Log
 * entries keep their title, detail and source as texts and render them in the language current at
 * the moment of reading. The tests therefore build an entry once and read it under two language
 * scopes.
 */
#include "Models/NavigationModel.h"
#include "ModelTestSupport.h"
#include "RawValueCases.h"

#include <gtest/gtest.h>

namespace {

// The application never reads these raw values back; the tests do, to show each names one case exactly.
std::optional<SANAsset> sanAssetFromRawValue(const QString& raw) {
    // Searches the model's own list of sections, the same one whose order is checked below.
    return caseWithRawValue(raw, sanAssetAllCases);
}
std::optional<SANLogSeverity> sanLogSeverityFromRawValue(const QString& raw) {
    return caseWithRawValue(raw, std::array{SANLogSeverity::info, SANLogSeverity::warning, SANLogSeverity::error});
}

// Identifier, time and severity are fixed, so two entries differ only in the texts passed in. The
// parameters run title, detail, source, while the structure takes the source first. All three have
// the same type, so the compiler would not notice a mix-up.
SANLogEntry logEntry(const UiText& title, const UiText& detail = {}, const UiText& source = {}) {
    return SANLogEntry{QUuid(QStringLiteral("{00000000-0000-4000-8000-00000000001f}")),
                       QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::UTC),
                       SANLogSeverity::info,
                       source,
                       title,
                       detail,
                       std::nullopt};
}

} // namespace

// Pins the order of the sections together with their raw values and both titles. A section moved
// in the list fails here even when its names are right.
TEST(NavigationModelTest, AssetsInSidebarOrderWithTitles) {
    const struct {
        SANAsset asset;
        const char* raw;
        const char* english;
        const char* chinese;
    } cases[] = {
        {SANAsset::overview, "overview", "Overview", "概览"},
        {SANAsset::logs, "logs", "Logs", "日志记录"},
        {SANAsset::volumes, "volumes", "Volumes", "卷"},
        {SANAsset::quotas, "quotas", "Quotas", "配额管理"},
        {SANAsset::luns, "luns", "LUNs", "LUN"},
        {SANAsset::computers, "computers", "Computers", "计算机"},
        {SANAsset::openDirectory, "openDirectory", "Users & Groups", "用户与组"},
        {SANAsset::fileManagement, "fileManagement", "File Management", "文件管理"},
        {SANAsset::dns, "dns", "DNS Service", "DNS 服务"},
    };
    // Stops the test on a mismatch, because the loop below uses the table's length to index the
    // model's list and could otherwise read past its end.
    ASSERT_EQ(sanAssetAllCases.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        EXPECT_EQ(sanAssetAllCases[i], c.asset);
        EXPECT_EQ(rawValue(c.asset), QString::fromUtf8(c.raw));
        EXPECT_EQ(sanAssetFromRawValue(QString::fromUtf8(c.raw)), c.asset);
        EXPECT_EQ(title(c.asset).render(AppLanguage::english), QString::fromUtf8(c.english));
        EXPECT_EQ(title(c.asset).render(AppLanguage::zhHans), QString::fromUtf8(c.chinese));
    }
    // Titles are not raw values: "File Management" and "Overview" are what the user sees, while
    // the stored forms are "fileManagement" and "overview". Letter case counts as well.
    for (const char* rejected : {"File Management", "filemanagement", "Overview", ""})
        EXPECT_EQ(sanAssetFromRawValue(QString::fromUtf8(rejected)), std::nullopt) << rejected;
}

// Severities are stored under Chinese words, so the English "warning" finds nothing here, although
// the computer status of the same name is stored in exactly that form.
TEST(NavigationModelTest, SeverityBuildsFromTheChineseWordOnly) {
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("信息")), SANLogSeverity::info);
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("警告")), SANLogSeverity::warning);
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("错误")), SANLogSeverity::error);
    EXPECT_EQ(sanLogSeverityFromRawValue(QStringLiteral("warning")), std::nullopt);
    EXPECT_EQ(rawValue(SANLogSeverity::error), QStringLiteral("错误"));

    // The same entry is taken through all three severities: information is no alert, while warning
    // and error are.
    SANLogEntry e = logEntry(UiText::raw(QStringLiteral("x")));
    EXPECT_FALSE(e.isAlert());
    e.severity = SANLogSeverity::warning;
    EXPECT_TRUE(e.isAlert());
    e.severity = SANLogSeverity::error;
    EXPECT_TRUE(e.isAlert());
}

// Both parts count. The same identifier under another kind is a different selection, and so is the
// same kind with another identifier. A default-built selection equals none() and has no
// identifier.
TEST(NavigationModelTest, SelectionsCompareByCaseAndIdentifier) {
    const QUuid id = QUuid::createUuid();
    EXPECT_EQ(InspectorSelection::lun(id), InspectorSelection::lun(id));
    EXPECT_EQ(qHash(InspectorSelection::lun(id)), qHash(InspectorSelection::lun(id)));
    EXPECT_NE(InspectorSelection::lun(id), InspectorSelection::volume(id));
    EXPECT_NE(InspectorSelection::lun(id), InspectorSelection::lun(QUuid::createUuid()));
    EXPECT_EQ(InspectorSelection::none(), InspectorSelection());
    EXPECT_EQ(InspectorSelection::none().id(), std::nullopt);
    // Asking with a kind returns the identifier only if the selection is of that kind, so a file's
    // identifier cannot be taken for a volume's.
    EXPECT_EQ(InspectorSelection::file(id).id(InspectorSelection::Kind::file), id);
    EXPECT_EQ(InspectorSelection::file(id).id(InspectorSelection::Kind::volume), std::nullopt);
}

// An empty selection fits every section, so it is valid wherever the user goes. A LUN belongs to
// two sections, volumes and LUNs, and the other kinds belong to one.
TEST(NavigationModelTest, SelectionsBelongToTheirSections) {
    const QUuid id = QUuid::createUuid();
    const struct {
        InspectorSelection selection;
        QList<SANAsset> sections;
    } cases[] = {
        {InspectorSelection::none(), QList<SANAsset>(sanAssetAllCases.begin(), sanAssetAllCases.end())},
        {InspectorSelection::volume(id), {SANAsset::volumes}},
        {InspectorSelection::lun(id), {SANAsset::volumes, SANAsset::luns}},
        {InspectorSelection::computer(id), {SANAsset::computers}},
        {InspectorSelection::file(id), {SANAsset::fileManagement}},
        {InspectorSelection::directoryUser(id), {SANAsset::openDirectory}},
        {InspectorSelection::directoryGroup(id), {SANAsset::openDirectory}},
        {InspectorSelection::log(id), {SANAsset::logs}},
    };
    // Tries each selection against each section, 8 x 9 = 72 pairs, so a selection that belongs to
    // one section too many fails as surely as one that is missing.
    for (const auto& c : cases)
        for (SANAsset asset : sanAssetAllCases)
            EXPECT_EQ(c.selection.belongsTo(asset), c.sections.contains(asset))
                << int(c.selection.kind()) << " in " << rawValue(asset).toStdString();
}

// Keyed texts follow the current language and raw ones do not. The raw "卷" shows the difference:
// it equals the Chinese wording of "log.source.volume" but stays as it is in English, where the
// keyed text reads "Volume".
TEST(NavigationModelTest, EntriesShowTheirTextsInTheCurrentLanguageAndLogLinesAsWritten) {
    const struct {
        UiText text;
        const char* english;
        const char* chinese;
    } cases[] = {
        {UiText("log.source.volume"), "Volume", "卷"},
        {UiText("log.source.unified"), "Unified Log", "统一日志"},
        {UiText("log.luns.loaded", 12, 7), "Loaded 12 LUNs (7 labeled)", "已加载 12 个 LUN（已标记 7）"},
        {UiText("log.luns.noOutput"), "No output", "无输出"},
        {UiText::raw(QStringLiteral("xsanctl: Media running")), "xsanctl: Media running", "xsanctl: Media running"},
        {UiText::raw(QStringLiteral("卷")), "卷", "卷"},
    };
    for (const auto& c : cases) {
        // The same text fills all three fields, and the entry is built before either scope opens,
        // so the wording can only come from the language at reading time.
        const SANLogEntry e = logEntry(c.text, c.text, c.text);
        {
            // The block ends this scope before the Chinese one below starts. The localized
            // functions take no language argument, so the scope is the sole means of choosing one
            // here.
            LanguageScope english(AppLanguage::english);
            EXPECT_EQ(e.localizedTitle(), QString::fromUtf8(c.english));
            EXPECT_EQ(e.localizedDetail(), QString::fromUtf8(c.english));
            EXPECT_EQ(e.localizedSource(), QString::fromUtf8(c.english));
        }
        LanguageScope chinese(AppLanguage::zhHans);
        EXPECT_EQ(e.localizedTitle(), QString::fromUtf8(c.chinese));
        EXPECT_EQ(e.localizedDetail(), QString::fromUtf8(c.chinese));
        EXPECT_EQ(e.localizedSource(), QString::fromUtf8(c.chinese));
    }
}

TEST(NavigationModelTest, LogEntriesCompareEveryField) {
    const SANLogEntry a =
        logEntry(UiText::raw(QStringLiteral("t")), UiText::raw(QStringLiteral("d")), UiText("log.source.volume"));
    SANLogEntry b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The helper leaves this field without a value, so giving it one is the single difference from
    // the original.
    b.relatedAsset = SANAsset::volumes;
    EXPECT_NE(a, b);
    // Resets the copy before the next field is tried. Otherwise the section set above would keep
    // the two unequal and the timestamp check would pass without testing anything.
    b = a;
    b.timestamp = a.timestamp.addSecs(1);
    EXPECT_NE(a, b);
}
