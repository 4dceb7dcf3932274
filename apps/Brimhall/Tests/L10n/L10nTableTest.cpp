// Checks that the two string tables agree with each other and keep the wording that is fixed.
#include "Localization/L10nTable.h"
#include "L10nExpected.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

struct Table {
    const char* name;
    std::span<const L10nRow> rows;
    const QHash<QString, QString>& hash;
};

std::vector<Table> bothTables() {
    return {{"en", L10nTable::enRows(), L10nTable::en()}, {"zh", L10nTable::zhRows(), L10nTable::zh()}};
}

// Rows whose Chinese text is the English text by nature: names, acronyms, units.
const QSet<QString> kSameInBothLanguages = {
    "brand.copyright",      "inspector.section.san",
    "inspector.section.od", "inspector.mds",
    "deploy.od.master",     "deploy.od.replica",
    "log.source.lun",       "luns.col.wwn",
    "od.col.uid",           "od.col.gid",
    "wiz.san.section.san",  "wiz.vol.col.wwn",
    "wiz.vol.label.acl",    "wiz.vol.section.san",
    "wiz.dirAuth.section",  "directory.field.shell",
};

// The texts of each key in both languages, side by side (that the tables agree on the keys is checked below).
struct TextPair {
    const char* key;
    QString en;
    QString zh;
};

std::vector<TextPair> textPairs() {
    const auto en = L10nTable::enRows();
    const auto zh = L10nTable::zhRows();
    std::vector<TextPair> pairs;
    for (size_t i = 0; i < std::min(en.size(), zh.size()); ++i)
        pairs.push_back({en[i].key, QString::fromUtf8(en[i].text), QString::fromUtf8(zh[i].text)});
    return pairs;
}

QStringList placeholders(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("%[@d]"));
    QStringList found;
    for (auto it = pattern.globalMatch(text); it.hasNext();)
        found << it.next().captured();
    return found;
}

} // namespace

TEST(L10nTable, BothTablesHoldTheSameKeysInOrderEachOnce) {
    const auto en = L10nTable::enRows();
    const auto zh = L10nTable::zhRows();
    ASSERT_FALSE(en.empty());
    for (size_t i = 0; i < std::max(en.size(), zh.size()); ++i) {
        const char* enKey = i < en.size() ? en[i].key : "<none>";
        const char* zhKey = i < zh.size() ? zh[i].key : "<none>";
        ASSERT_STREQ(enKey, zhKey) << "row " << i << ": a row is missing from one table or out of order";
    }
    QSet<QString> seen;
    for (const L10nRow& row : en) {
        const QString key = QString::fromUtf8(row.key);
        EXPECT_FALSE(seen.contains(key)) << row.key << " stands twice";
        seen.insert(key);
    }
}

TEST(L10nTable, LookupHoldsEveryRowWithAText) {
    for (const Table& table : bothTables()) {
        SCOPED_TRACE(table.name);
        // A duplicate key would leave the lookup smaller than the list.
        EXPECT_EQ(size_t(table.hash.size()), table.rows.size());
        for (const L10nRow& row : table.rows) {
            const QString text = QString::fromUtf8(row.text);
            EXPECT_FALSE(text.trimmed().isEmpty()) << row.key;
            EXPECT_EQ(table.hash.value(QString::fromUtf8(row.key)), text) << row.key;
        }
    }
    // Built once: later calls hand out the same lookup.
    EXPECT_EQ(&L10nTable::en(), &L10nTable::en());
    EXPECT_EQ(&L10nTable::zh(), &L10nTable::zh());
}

TEST(L10nTable, FixedRowsKeepTheirWording) {
    const auto& en = L10nTable::en();
    const auto& zh = L10nTable::zh();
    ASSERT_FALSE(fixedRows().empty());
    for (const FixedRow& row : fixedRows()) {
        const QString key = QString::fromUtf8(row.key);
        EXPECT_EQ(en.value(key), QString::fromUtf8(row.en)) << row.key;
        EXPECT_EQ(zh.value(key), QString::fromUtf8(row.zh)) << row.key;
    }
}

TEST(L10nTable, ChineseIsTranslatedUnlessTheSameByNature) {
    for (const TextPair& pair : textPairs()) {
        const bool same = pair.en == pair.zh;
        EXPECT_EQ(same, kSameInBothLanguages.contains(QString::fromUtf8(pair.key)))
            << pair.key << (same ? ": Chinese copies the English text" : ": no longer the same, drop it from the list");
    }
}

TEST(L10nTable, EnglishTextsHoldNoChinese) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (const L10nRow& row : L10nTable::enRows()) {
        // The brand line's separator "丨" is part of the product's name in both languages.
        if (QByteArrayView(row.key) == "brand.display")
            continue;
        EXPECT_FALSE(han.match(QString::fromUtf8(row.text)).hasMatch()) << row.key << ": " << row.text;
    }
}

TEST(L10nTable, PlaceholdersMatchBetweenLanguages) {
    for (const TextPair& pair : textPairs()) {
        EXPECT_EQ(placeholders(pair.en), placeholders(pair.zh)) << pair.key;
        // A "%" that is neither "%@" nor "%d" would be left in the shown text.
        for (const QString& text : {pair.en, pair.zh})
            EXPECT_EQ(text.count(QLatin1Char('%')), placeholders(text).size()) << pair.key;
    }
}

TEST(L10nTable, HelpPagesHaveSeveralParagraphs) {
    for (const Table& table : bothTables()) {
        for (const char* topic : helpTopics()) {
            const QString key = QStringLiteral("help.topic.%1.body").arg(topic);
            const QString body = table.hash.value(key);
            EXPECT_GE(body.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2)
                << table.name << " " << qPrintable(key);
        }
    }
}
