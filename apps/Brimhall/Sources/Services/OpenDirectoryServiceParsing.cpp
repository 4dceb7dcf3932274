// Parsing of dscl's output (property lists of records, lists of names) into model values, the hidden accounts and the
// candidate nodes.
#include "Runner/TextRules.h"
#include "Services/OpenDirectoryService.h"
#include "Services/SystemDiscovery.h"
#include "Services/XmlPropertyList.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace OpenDirectoryService {

namespace {

using TextRules::trimBlanks;

// Any run of whitespace is one separator and empty pieces are dropped, so blank text gives an
// empty list and "ann  501" gives two words.
QStringList splitWords(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Compared by range, because QChar::isDigit also accepts the digits of other scripts, which
// parseSignedDecimal and isValidRecordName must refuse.
bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The text may stand anywhere in the line and in any letter case. parseDsclIDList drops such
// lines, so a number on one is not taken for an id.
bool isPromptLine(const QString& line) {
    return line.contains(QLatin1String("password:"), Qt::CaseInsensitive);
}

const QLatin1String kStandardPrefix("dsAttrTypeStandard:");

// One record of a property list: every attribute a list of texts (or one text), each named once, and a record name
// of a name's shape when it has one. Values are joined by a blank, as the model reads them.
std::optional<DsclRecord> recordFromDict(const QVariant& value) {
    if (value.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap dict = value.toMap();
    DsclRecord record;
    for (auto it = dict.begin(); it != dict.end(); ++it) {
        // "dsAttrTypeStandard:UniqueID" is stored as "UniqueID", so the lookups below work with
        // and without the prefix. Any other key is kept whole.
        const QString name = it.key().startsWith(kStandardPrefix) ? it.key().mid(kStandardPrefix.size()) : it.key();
        QStringList values;
        if (it.value().typeId() == QMetaType::QString) {
            values << it.value().toString();
        } else if (it.value().typeId() == QMetaType::QVariantList) {
            for (const QVariant& v : it.value().toList()) {
                // One entry that is not text refuses the whole record; dropping just that entry
                // would show the attribute as complete when it is not.
                if (v.typeId() != QMetaType::QString)
                    return std::nullopt;
                values << v.toString();
            }
        } else {
            return std::nullopt;
        }
        // Two keys can become one once the prefix is gone, such as "dsAttrTypeStandard:RealName"
        // and "RealName". Neither can be preferred, so the record is refused.
        if (record.contains(name))
            return std::nullopt;
        // Only the first value has to be a valid name, since recordShortName uses that one. A
        // record with no RecordName at all passes here and is refused later by isReadableRecord.
        if (name == QLatin1String("RecordName") && (values.isEmpty() || !isValidRecordName(values.first())))
            return std::nullopt;
        // The values "ann" and "ann.smith" become "ann ann.smith". An empty list is stored as
        // empty text, so the key is then present and a default given to a lookup does not apply.
        record.insert(name, values.join(QLatin1Char(' ')));
    }
    return record;
}

} // namespace

// Three kinds carry the text they were thrown with and the others have a fixed one. The switch has
// no default label, which lets a compiler warn when a new kind is not handled; the last return
// covers a value outside the enumeration.
UiText ServiceError::message() const {
    switch (kind) {
    case Kind::createFailed:
    case Kind::dirAdminAuthFailed:
    case Kind::readFailed:
        return text;
    case Kind::missingName:
        return UiText("directory.error.missingName");
    case Kind::passwordMismatch:
        return UiText("directory.error.passwordMismatch");
    case Kind::dirAdminRequired:
        return UiText("directory.error.dirAdminRequired");
    }
    return text;
}

// All or nothing: blank lines are skipped, but one line that is not a valid name refuses the whole
// list. Empty text gives an empty list, which callers can tell from no value.
std::optional<QStringList> parseDsclNameList(const QString& text) {
    QStringList names;
    for (const QString& line : TextRules::splitLines(text)) {
        const QString name = trimBlanks(line);
        if (name.isEmpty())
            continue;
        if (!isValidRecordName(name))
            return std::nullopt;
        names << name;
    }
    return names;
}

// These are the attributes that isReadableRecord, userFromRecord, accountState and groupFromRecord
// look up. A new lookup there needs its name here too, or it would find only its default.
QStringList readAllAttributes(DsclRecordType type) {
    if (type == DsclRecordType::users)
        return {QStringLiteral("RecordName"),
                QStringLiteral("UniqueID"),
                QStringLiteral("PrimaryGroupID"),
                QStringLiteral("RealName"),
                QStringLiteral("UserShell"),
                QStringLiteral("NFSHomeDirectory"),
                QStringLiteral("AuthenticationAuthority")};
    return {QStringLiteral("RecordName"), QStringLiteral("PrimaryGroupID"), QStringLiteral("RealName"),
            QStringLiteral("GroupMembership")};
}

// No value means either that the text is no property list or that its root is not an acceptable
// record; the caller cannot tell the two apart.
std::optional<DsclRecord> parseDsclPlistRecord(const QString& output) {
    const std::optional<QVariant> plist = XmlPropertyList::read(output);
    return plist ? recordFromDict(*plist) : std::nullopt;
}

// A user needs a number for both ids, a group only for PrimaryGroupID. Because values are joined
// by a blank, an attribute with two values reads as "20 80" and fails as a number, and so does a
// missing one, which reads as empty text.
bool isReadableRecord(const DsclRecord& record, DsclRecordType type) {
    if (!isValidRecordName(recordShortName(record)))
        return false;
    const auto oneNumber = [&record](const char* key) {
        return parseSignedDecimal(record.value(QString::fromLatin1(key))).has_value();
    };
    return oneNumber("PrimaryGroupID") && (type == DsclRecordType::groups || oneNumber("UniqueID"));
}

// Records go to `take` while the text is still being read, so the listing need not be held in
// full. When the text then turns out to be broken, nothing is returned although `take` has already
// had some records, and the caller must discard them.
std::optional<DsclReadAll> parseDsclReadAll(const QString& output, DsclRecordType type,
                                            const std::function<void(DsclRecord&&)>& take) {
    // With "-plist" dscl always prints a document, an empty list for no records: no output is no answer.
    const QString idKey = type == DsclRecordType::users ? QStringLiteral("UniqueID") : QStringLiteral("PrimaryGroupID");
    DsclReadAll out;
    QSet<QString> names;
    QSet<qint64> ids;
    const bool whole = XmlPropertyList::forEachElement(output, [&](const QVariant& element) {
        std::optional<DsclRecord> record = recordFromDict(element);
        if (!record || !isReadableRecord(*record, type)) {
            ++out.skipped;
            return;
        }
        // A second record of a listed name or id is not listed: an action on its row would reach another record.
        const QString name = recordShortName(*record);
        // The dereference holds because isReadableRecord has just parsed this same attribute:
        // UniqueID for users, PrimaryGroupID for groups.
        const qint64 id = *parseSignedDecimal(record->value(idKey));
        // The first record in the output wins. With "ann" 501 followed by "bob" 501, the second is
        // noted as "bob (501)", and neither its name nor its id is remembered against later
        // records.
        if (names.contains(name) || ids.contains(id)) {
            out.duplicates << QStringLiteral("%1 (%2)").arg(name).arg(id);
            return;
        }
        names.insert(name);
        ids.insert(id);
        take(*std::move(record));
    });
    if (!whole)
        return std::nullopt;
    return out;
}

// Collects the records in a local list and moves them into the result only when the whole text was
// read, so a broken listing never yields a partial one.
std::optional<DsclReadAll> parseDsclReadAll(const QString& output, DsclRecordType type) {
    QList<DsclRecord> records;
    std::optional<DsclReadAll> read =
        parseDsclReadAll(output, type, [&records](DsclRecord&& record) { records.append(std::move(record)); });
    if (read)
        read->records = std::move(records);
    return read;
}

// Takes the first word of the joined values: "ann ann.smith" gives "ann". Without a blank the
// search ends at the end of the text and the whole name is returned; a missing attribute gives
// empty text.
QString recordShortName(const DsclRecord& record) {
    const QString names = trimBlanks(record.value(QStringLiteral("RecordName")));
    const auto blank = std::find_if(names.begin(), names.end(), [](QChar c) { return c.isSpace(); });
    return names.left(blank - names.begin());
}

// The mark must be an entire entry, in any letter case. An entry that merely contains it among
// other text does not count.
bool holdsDisabledMark(const QStringList& authorities) {
    return std::any_of(authorities.begin(), authorities.end(), [](const QString& authority) {
        return authority.compare(QLatin1String(";DisabledUser;"), Qt::CaseInsensitive) == 0;
    });
}

DirectoryAccountState accountState(const DsclRecord& record) {
    return holdsDisabledMark(splitWords(record.value(QStringLiteral("AuthenticationAuthority"))))
               ? DirectoryAccountState::disabled
               : DirectoryAccountState::active;
}

QList<qint64> parseDsclIDList(const QString& text) {
    QList<qint64> ids;
    for (const QString& line : TextRules::splitLines(text)) {
        if (isPromptLine(line))
            continue;
        const QStringList words = splitWords(line);
        // Counting starts at the second word because the first is the record's name: "ann 501"
        // gives 501, while a line of one word gives nothing. Words that are not numbers are passed
        // over.
        for (qsizetype i = 1; i < words.size(); ++i)
            if (const auto id = parseSignedDecimal(words[i]))
                ids << *id;
    }
    return ids;
}

// Checked by hand rather than by a shared expression: the listing parses on a worker thread.
std::optional<qint64> parseSignedDecimal(const QString& text) {
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // The length is tested first because all_of is true for an empty range, so "" and "-" would
    // otherwise pass. The digit test is also stricter than toLongLong, which ignores blanks around
    // a number.
    if (text.size() <= digitsFrom ||
        !std::all_of(text.begin() + digitsFrom, text.end(), [](QChar c) { return isAsciiDigit(c); }))
        return std::nullopt;
    bool ok = false;
    // Digits alone do not prove that the number fits: 9223372036854775808 is one above the largest
    // qint64, so the conversion fails and no value is returned.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString placeholderEmail(const QString& shortName) {
    return shortName + QStringLiteral("@od.local");
}

// The defaults apply only where the attribute is missing; one that is present but empty stays
// empty in the model.
DirectoryUser userFromRecord(const QString& shortName, const DsclRecord& record) {
    DirectoryUser user;
    // The id depends on the short name alone, so groupFromRecord can work out a member's id
    // without having the user at hand. Both must build the text the same way or memberships no
    // longer match.
    user.id = SystemDiscovery::stableID(QStringLiteral("user:") + shortName);
    user.shortName = shortName;
    user.fullName = record.value(QStringLiteral("RealName"), shortName);
    // A record that passed isReadableRecord has a number here; one from elsewhere without a usable
    // number reads as 0.
    user.uid = parseSignedDecimal(record.value(QStringLiteral("UniqueID"))).value_or(0);
    user.primaryGroup = record.value(QStringLiteral("PrimaryGroupID"), DirectoryUser::unreadPrimaryGroup);
    user.shell = record.value(QStringLiteral("UserShell"), QStringLiteral("/bin/zsh"));
    user.home = record.value(QStringLiteral("NFSHomeDirectory"), QStringLiteral("/Users/") + shortName);
    user.email = placeholderEmail(shortName);
    user.state = accountState(record);
    return user;
}

DirectoryGroup groupFromRecord(const QString& shortName, const DsclRecord& record) {
    DirectoryGroup group;
    group.id = SystemDiscovery::stableID(QStringLiteral("group:") + shortName);
    group.shortName = shortName;
    group.fullName = record.value(QStringLiteral("RealName"), shortName);
    group.gid = parseSignedDecimal(record.value(QStringLiteral("PrimaryGroupID"))).value_or(0);
    // A member is given an id even when no such user was listed, so an id in this list need not
    // match a known user.
    for (const QString& member : splitWords(record.value(QStringLiteral("GroupMembership"))))
        group.memberUserIDs << SystemDiscovery::stableID(QStringLiteral("user:") + member);
    group.state = DirectoryAccountState::active;
    return group;
}

const QSet<QString>& systemGroupNames() {
    // A function-local static: built once, safely against concurrent first use.
    static const QSet<QString> names{
        QStringLiteral("wheel"),
        QStringLiteral("daemon"),
        QStringLiteral("kmem"),
        QStringLiteral("sys"),
        QStringLiteral("tty"),
        QStringLiteral("operator"),
        QStringLiteral("mail"),
        QStringLiteral("bin"),
        QStringLiteral("staff"),
        QStringLiteral("group"),
        QStringLiteral("everyone"),
        QStringLiteral("owner"),
        QStringLiteral("nogroup"),
        QStringLiteral("nobody"),
        QStringLiteral("utmp"),
        QStringLiteral("admin"),
        QStringLiteral("localaccounts"),
        QStringLiteral("netaccounts"),
        QStringLiteral("accessibility"),
        QStringLiteral("procmod"),
        QStringLiteral("procview"),
        QStringLiteral("man"),
        QStringLiteral("guest"),
        QStringLiteral("smmsp"),
        QStringLiteral("lp"),
        QStringLiteral("news"),
        QStringLiteral("uucp"),
        QStringLiteral("dialer"),
        QStringLiteral("network"),
        QStringLiteral("interact"),
        QStringLiteral("console"),
        QStringLiteral("authedusers"),
        QStringLiteral("lpadmin"),
        QStringLiteral("_appstore"),
        QStringLiteral("com.apple.access_ftp"),
        QStringLiteral("com.apple.access_ssh"),
        QStringLiteral("com.apple.access_remote_ae"),
        QStringLiteral("com.apple.access_screensharing"),
        QStringLiteral("com.apple.sharepoint.group.1"),
        QStringLiteral("com.apple.sharepoint.group.2"),
        QStringLiteral("com.apple.sharepoint.group.3"),
    };
    return names;
}

// A user goes by name alone, a group by name or by number. The listing is taken by value, so a
// caller can move it in and get the same storage back.
ListedDirectory stripSystemAccounts(ListedDirectory listed) {
    auto hiddenPrefix = [](const QString& name) {
        return name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("com.apple"));
    };
    // In place: a large listing is not copied to be sifted.
    listed.users.removeIf([&](const DirectoryUser& user) {
        const QString& n = user.shortName;
        return n == QLatin1String("root") || n == QLatin1String("nobody") || n == QLatin1String("daemon") ||
               hiddenPrefix(n);
    });
    listed.groups.removeIf([&](const DirectoryGroup& group) {
        // Gid 99 is hidden and 100 is kept. Gid 0 is outside the range: wheel goes by its name,
        // and a group whose number could not be read, which groupFromRecord sets to 0, is not
        // hidden for that.
        return hiddenPrefix(group.shortName) || systemGroupNames().contains(group.shortName) ||
               (group.gid >= 1 && group.gid <= 99);
    });
    return listed;
}

// With no blank allowed, a name stays one word in a joined attribute; with no slash, it stays one
// part of a path such as "/Users/ann". The first character cannot be a hyphen, so "-delete" is no
// name.
bool isValidRecordName(const QString& name) {
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == QLatin1Char('_')))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.') ||
               c == QLatin1Char('-');
    });
}

// Compares whole path parts: "/Users/../etc" is refused, while "/Users/a..b" passes. Relative and
// empty paths fail the first test.
bool isValidHomePath(const QString& home) {
    return home.startsWith(QLatin1Char('/')) && !home.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void requireValidHomePath(const QString& home) {
    if (!isValidHomePath(home))
        throw ServiceError::createFailed(UiText("directory.error.homePath"));
}

// The order of the result is the order in which nodes are tried: this machine, the configured
// hosts, the master, the search path and last the host's own name.
QStringList ldapNodeCandidatesFrom(const QStringList& configHosts, const QString& odMaster, const QString& searchPath,
                                   const QString& hostName) {
    QStringList nodes;
    auto offer = [&nodes](const QString& value) {
        const QString v = value.trimmed();
        if (v.isEmpty() || v == QLatin1String("/Search") || v.startsWith(QLatin1String("/Local")))
            return;
        QString node;
        // "od1" and "/LDAPv3/od1" both end as "/LDAPv3/od1", so the test below sees them as one
        // and keeps the earlier place. A path to another kind of node is dropped, not prefixed.
        if (v.startsWith(QLatin1String("/LDAPv3/")))
            node = v;
        else if (v.startsWith(QLatin1Char('/')))
            return;
        else
            node = QStringLiteral("/LDAPv3/") + v;
        if (!nodes.contains(node))
            nodes << node;
    };
    offer(QStringLiteral("127.0.0.1"));
    offer(QStringLiteral("localhost"));
    for (const QString& host : configHosts)
        offer(host);
    offer(odMaster);
    // A search path "/Local/Default, /LDAPv3/od1" adds one node: the local one is filtered out,
    // and the blank after the comma is trimmed.
    for (const QString& piece : searchPath.split(QLatin1Char(','), Qt::SkipEmptyParts))
        offer(piece);
    if (!hostName.isEmpty())
        offer(hostName);
    return nodes;
}

QStringList configURLHosts(const QStringList& urls) {
    QStringList hosts;
    for (const QString& text : urls) {
        const QUrl url(text, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            hosts << url.host();
    }
    return hosts;
}

} // namespace OpenDirectoryService
