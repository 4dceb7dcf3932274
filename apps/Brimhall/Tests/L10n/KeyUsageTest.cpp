// Checks the string tables against the code that asks for their texts, read from the application's sources: every
// key the code asks for is in both tables, and every row is asked for by some code.
#include "L10nExpected.h"
#include "Localization/L10nTable.h"
#include "Models/DirectoryModel.h"
#include "Models/NavigationModel.h"
#include "Services/VolumePoolRole.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <array>
#include <span>

#ifndef BRIMHALL_SOURCES_DIR
#error "BRIMHALL_SOURCES_DIR names the application's source folder"
#endif

namespace {

// A string literal of the sources with the code just in front of it (comments left out, white space folded).
struct Literal {
    QString text;
    QString before;
    QString file;
};

bool identifierChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The string literals of one C++ file; literals inside comments are passed over.
QList<Literal> literalsOf(const QString& source, const QString& file) {
    QList<Literal> found;
    QString code; // what the compiler reads, each literal kept as ""
    const qsizetype n = source.size();
    qsizetype i = 0;
    const auto add = [&](QString text) {
        found.append({std::move(text), code.right(80).simplified(), file});
        code += QStringLiteral("\"\"");
    };
    while (i < n) {
        const QChar c = source[i];
        const QChar next = i + 1 < n ? source[i + 1] : QChar();
        if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            i = source.indexOf(QLatin1Char('\n'), i);
            if (i < 0)
                break;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = source.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('R') && next == QLatin1Char('"') && (i == 0 || !identifierChar(source[i - 1]))) {
            const qsizetype open = source.indexOf(QLatin1Char('('), i + 2);
            const QString close = QLatin1Char(')') + source.mid(i + 2, open - i - 2) + QLatin1Char('"');
            const qsizetype end = source.indexOf(close, open);
            add(source.mid(open + 1, end - open - 1));
            i = end + close.size();
        } else if (c == QLatin1Char('"')) {
            QString text;
            for (++i; i < n && source[i] != QLatin1Char('"'); ++i) {
                if (source[i] == QLatin1Char('\\'))
                    text += source[i++];
                text += source[i];
            }
            add(text);
            ++i;
        } else if (c == QLatin1Char('\'') && (i == 0 || !identifierChar(source[i - 1]))) {
            // A character literal; after a digit the quote separates digits.
            for (++i; i < n && source[i] != QLatin1Char('\''); ++i)
                if (source[i] == QLatin1Char('\\'))
                    ++i;
            ++i;
        } else {
            code += c;
            ++i;
        }
    }
    return found;
}

// Every literal of the application's sources but the string tables themselves.
const QList<Literal>& sourceLiterals() {
    static const QList<Literal> literals = [] {
        QList<Literal> all;
        const QString root = QStringLiteral(BRIMHALL_SOURCES_DIR);
        QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (it.fileName().startsWith(QLatin1String("L10nTable")))
                continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                all += literalsOf(QString::fromUtf8(f.readAll()), path.mid(root.size() + 1));
        }
        return all;
    }();
    return literals;
}

QStringList keysOf(std::span<const L10nRow> rows) {
    QStringList keys;
    for (const L10nRow& row : rows)
        keys.append(QString::fromUtf8(row.key));
    return keys;
}

// Keys the code builds at run time: the literal it starts from, and every key it can build.
struct BuiltKeys {
    QString stem;
    QStringList keys;
};

template <typename Enum, size_t N> QStringList titleKeysOf(const std::array<Enum, N>& cases) {
    QStringList keys;
    for (Enum value : cases)
        keys.append(titleKey(value));
    return keys;
}

QList<BuiltKeys> keysBuiltAtRunTime() {
    QStringList help;
    for (const char* topic : helpTopics())
        help << QStringLiteral("help.topic.%1.title").arg(QLatin1String(topic))
             << QStringLiteral("help.topic.%1.body").arg(QLatin1String(topic));
    QStringList pools;
    for (VolumePoolRole role : {VolumePoolRole::metadata, VolumePoolRole::journal, VolumePoolRole::data})
        pools.append(QStringLiteral("pool.use.") + rawValue(role));
    // The quota kinds' words live beside the quota service, away from the models this test links.
    const QStringList quotaKinds{QStringLiteral("quotas.kind.user"), QStringLiteral("quotas.kind.group"),
                                 QStringLiteral("quotas.kind.directory")};
    QStringList hints; // the DNS pane's four numbered hints
    for (int i = 1; i <= 4; ++i)
        hints.append(QStringLiteral("dns.hint%1").arg(i));
    return {
        {QStringLiteral("asset."), titleKeysOf(sanAssetAllCases)},
        {QStringLiteral("quotas.kind."), quotaKinds},
        {QStringLiteral("acl.perm."), titleKeysOf(aclPermissionAllCases)},
        {QStringLiteral("acl.kind."), titleKeysOf(aclPrincipalKindAllCases)},
        {QStringLiteral("help.topic."), help},
        {QStringLiteral("pool.use."), pools},
        {QStringLiteral("dns.hint%1"), hints},
    };
}

// Literals shaped like keys that name something other than a text.
const QSet<QString> kNamesNotTexts = {
    // The SAN's identity as the settings store it.
    "san.name", "san.adminName", "san.adminEmail", "san.metadataNetwork", "san.createdAt", "san.odMaster",
    "san.odSearchPath", "san.dirAdminAccount",
    // The settings form's fields, named after those.
    "settings.san.name", "settings.san.adminName", "settings.san.adminEmail", "settings.san.metadataNetwork",
    "settings.san.odMaster", "settings.san.odSearchPath",
    // Widgets of File Management, named through its label and button builders.
    "files.aclHeader", "files.browserHeader", "files.aclTitle", "files.nodeLine", "files.path", "files.affinity",
    "files.entriesTitle", "files.editTitle", "files.editAllow", "files.editDeny", "files.posix", "files.message",
    // Menu items found by name, and an icon.
    "menu.help", "action.toggleInspector", "sidebar.trailing"};

// Rows no code asks for yet: both tables keep the product's whole agreed listing.
const QSet<QString> kRowsNoCodeAsksFor = {
    // The copyright line.
    "brand.copyright", "settings.copyright",
    // Controls no screen has: a language button, copy and delete commands, a wizard's Save, a connection badge.
    "toolbar.language", "action.delete", "action.copy", "wiz.save", "conn.online", "conn.degraded", "conn.offline",
    "conn.idle", "conn.storageNetwork",
    // Texts a screen words with another row (the DNS buttons' "Btn" rows, the inspector's Restore Expected Label).
    "luns.restoreExpected", "dns.addRecord", "dns.fromSAN", "files.pickHint",
    // Messages no code path raises.
    "deploy.xsandRunning", "log.luns.refreshFailed", "directory.error.resetPasswordFailed"};

// A literal passed straight to a lookup: LanguageManager::t, UiText, UiText::fromKey, discovery's tr.
const QRegularExpression kLookup(
    QStringLiteral(R"((?:\bt|\btr|\bUiText|::fromKey)\s*\(\s*(?:QStringLiteral\s*\(\s*|QLatin1String\s*\(\s*)?""$)"));
// A literal that names a widget.
const QRegularExpression
    kObjectName(QStringLiteral(R"((?:setObjectName|findChildren?\s*<[^<>]*>)\s*\(\s*(?:QStringLiteral\s*\(\s*)?""$)"));
const QRegularExpression kKeyShape(QStringLiteral(R"(^[a-z][A-Za-z0-9]*(\.[A-Za-z0-9%]+)+\.?$)"));

class KeyUsage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(sourceLiterals().size(), 1000) << "sources not found under " << BRIMHALL_SOURCES_DIR;
        for (const QString& key : keys)
            namespaces.insert(key.section(QLatin1Char('.'), 0, 0));
    }

    // Whether the code asks for this literal as a text: it goes to a lookup, or it is shaped like a key of the
    // tables and names nothing else.
    bool asksForText(const Literal& literal) const {
        if (kObjectName.match(literal.before + QStringLiteral("\"\"")).hasMatch() ||
            kNamesNotTexts.contains(literal.text))
            return false;
        if (kLookup.match(literal.before + QStringLiteral("\"\"")).hasMatch())
            return true;
        return kKeyShape.match(literal.text).hasMatch() &&
               namespaces.contains(literal.text.section(QLatin1Char('.'), 0, 0));
    }

    static bool isStem(const QString& text) {
        return text.endsWith(QLatin1Char('.')) || text.contains(QLatin1Char('%'));
    }

    const QStringList keys = keysOf(L10nTable::enRows());
    const QSet<QString> enKeys{keys.begin(), keys.end()};
    const QStringList zhKeyList = keysOf(L10nTable::zhRows());
    const QSet<QString> zhKeys{zhKeyList.begin(), zhKeyList.end()};
    const QList<BuiltKeys> built = keysBuiltAtRunTime();
    QSet<QString> namespaces;
};

} // namespace

TEST_F(KeyUsage, EveryKeyTheCodeAsksForIsInBothTables) {
    QSet<QString> stems;
    for (const BuiltKeys& b : built)
        stems.insert(b.stem);
    int asked = 0;
    for (const Literal& literal : sourceLiterals()) {
        if (!asksForText(literal))
            continue;
        ++asked;
        const std::string where =
            (literal.file + QStringLiteral(": \"") + literal.text + QLatin1Char('"')).toStdString();
        if (isStem(literal.text)) {
            EXPECT_TRUE(stems.contains(literal.text)) << where << " builds keys at run time; list what it builds";
            continue;
        }
        EXPECT_TRUE(enKeys.contains(literal.text)) << where << " is not in the English table";
        EXPECT_TRUE(zhKeys.contains(literal.text)) << where << " is not in the Chinese table";
    }
    EXPECT_GT(asked, 900);

    QSet<QString> literals;
    for (const Literal& literal : sourceLiterals())
        literals.insert(literal.text);
    for (const QString& name : kNamesNotTexts) {
        EXPECT_TRUE(literals.contains(name)) << name.toStdString() << " is in no source: drop it from the list";
        EXPECT_FALSE(enKeys.contains(name)) << name.toStdString() << " is a row: drop it from the list";
    }
}

TEST_F(KeyUsage, EveryKeyBuiltAtRunTimeIsInBothTables) {
    QSet<QString> literals;
    for (const Literal& literal : sourceLiterals())
        literals.insert(literal.text);
    for (const BuiltKeys& b : built) {
        EXPECT_TRUE(literals.contains(b.stem)) << b.stem.toStdString() << ": no code builds these keys any more";
        EXPECT_FALSE(b.keys.isEmpty()) << b.stem.toStdString();
        for (const QString& key : b.keys) {
            EXPECT_TRUE(enKeys.contains(key)) << key.toStdString() << " is not in the English table";
            EXPECT_TRUE(zhKeys.contains(key)) << key.toStdString() << " is not in the Chinese table";
        }
    }
}

TEST_F(KeyUsage, EveryRowIsAskedForBySomeCode) {
    QSet<QString> asked;
    for (const Literal& literal : sourceLiterals())
        if (asksForText(literal))
            asked.insert(literal.text);
    for (const BuiltKeys& b : built)
        for (const QString& key : b.keys)
            asked.insert(key);
    const QString one = QStringLiteral(".one");
    for (const QString& key : keys) {
        // A singular form goes with its key, which a count of one turns into it.
        const QString base = key.endsWith(one) ? key.chopped(one.size()) : key;
        const bool used = asked.contains(key) || asked.contains(base);
        if (kRowsNoCodeAsksFor.contains(key)) {
            EXPECT_FALSE(used) << key.toStdString() << " is asked for now: drop it from the list";
        } else {
            EXPECT_TRUE(used) << key.toStdString() << ": no code asks for this row";
        }
    }
    for (const QString& key : kRowsNoCodeAsksFor)
        EXPECT_TRUE(enKeys.contains(key)) << key.toStdString() << " is no row: drop it from the list";
}
