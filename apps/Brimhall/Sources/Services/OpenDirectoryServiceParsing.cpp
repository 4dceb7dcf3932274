// Parsing of dscl's text output into records and model values, the hidden accounts and the candidate nodes.
#include "Runner/TextRules.h"
#include "Services/OpenDirectoryService.h"
#include "Services/SystemDiscovery.h"

#include <QRegularExpression>
#include <QUrl>
#include <algorithm>

namespace OpenDirectoryService {

namespace {

using TextRules::trimBlanks;

QStringList splitWords(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Lines split at every line break of the one rule (CR LF is one), blank lines kept: they separate records.
QStringList linesKeepingBlanks(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!TextRules::isLineBreak(c))
            continue;
        lines << text.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    lines << text.mid(start);
    return lines;
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// An attribute name as dscl prints it: a word, or a native one ("dsAttrTypeNative:objectClass").
bool isAttributeName(QStringView name) {
    const auto isWord = [](QStringView w) {
        return !w.isEmpty() && isAsciiLetter(w.front()) && std::all_of(w.begin(), w.end(), [](QChar c) {
            return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.') ||
                   c == QLatin1Char('-');
        });
    };
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    return colon < 0 ? isWord(name) : isWord(name.left(colon)) && isWord(name.mid(colon + 1));
}

const QLatin1String kReportedError("DS Error");

// Where the attribute name of a "Name: values" or "Name:" line ends (at its colon), or -1 for a line of another
// shape. A native name holds a colon of its own, so the first colon is not always the one.
qsizetype attributeNameEnd(const QString& line) {
    for (qsizetype at = line.indexOf(QLatin1String(": ")); at >= 0; at = line.indexOf(QLatin1String(": "), at + 1))
        if (isAttributeName(QStringView(line).left(at)))
            return at;
    if (line.endsWith(QLatin1Char(':')) && isAttributeName(QStringView(line).chopped(1)))
        return line.size() - 1;
    return -1;
}

// The tool's report of a failed command stands on a line of its own, not as an attribute's value.
bool isToolErrorLine(const QString& line) {
    return !line.startsWith(QLatin1Char(' ')) && line.contains(kReportedError) && attributeNameEnd(line) < 0;
}

// One "-readall" record as its lines come: it turns unreadable at the first line that breaks the shape, and is
// judged whole at its end.
class ReadAllRecord {
public:
    bool isEmpty() const { return !m_hasLines; }

    void addLine(const QString& line) {
        m_hasLines = true;
        if (line.startsWith(QLatin1Char(' '))) {
            // A value line belongs to the "Attr:" line above it, or to the value lines that followed it.
            if (!m_continued) {
                m_unreadable = true;
                return;
            }
            const QString value = trimBlanks(line);
            m_unreadable = m_unreadable || value.contains(kReportedError);
            QString& held = m_record[*m_continued];
            held = trimBlanks(held + QLatin1Char(' ') + value);
            return;
        }
        m_continued.reset();
        const qsizetype end = attributeNameEnd(line);
        const QString name = line.left(end);
        if (end < 0 || m_record.contains(name)) {
            m_unreadable = true;
            return;
        }
        const QString value = trimBlanks(line.mid(end + 1));
        m_unreadable = m_unreadable || value.contains(kReportedError);
        m_record.insert(name, value);
        if (value.isEmpty())
            m_continued = name;
    }

    std::optional<DsclRecord> readable(DsclRecordType type) const {
        if (m_unreadable || !isValidRecordName(recordShortName(m_record)))
            return std::nullopt;
        const auto oneNumber = [this](const QString& key) {
            return parseSignedDecimal(m_record.value(key)).has_value();
        };
        if (!oneNumber(QStringLiteral("PrimaryGroupID")) ||
            (type == DsclRecordType::users && !oneNumber(QStringLiteral("UniqueID"))))
            return std::nullopt;
        return m_record;
    }

private:
    DsclRecord m_record;
    std::optional<QString> m_continued; // the "Attr:" whose value lines may follow
    bool m_hasLines = false;
    bool m_unreadable = false;
};

bool isPromptLine(const QString& line) {
    return line.contains(QLatin1String("password:"), Qt::CaseInsensitive);
}

} // namespace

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

QList<DsclRecord> parseDsclRecords(const QString& text) {
    QList<DsclRecord> records;
    DsclRecord current;
    std::optional<QString> lastAttribute;
    for (const QString& line : linesKeepingBlanks(text)) {
        const QString trimmed = trimBlanks(line);
        if (trimmed.isEmpty()) {
            if (!current.isEmpty())
                records << current;
            current.clear();
            lastAttribute.reset();
            continue;
        }
        if (line.startsWith(QLatin1Char(' ')) && lastAttribute) {
            current[*lastAttribute] = trimBlanks(current.value(*lastAttribute) + QLatin1Char(' ') + trimmed);
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString name = trimBlanks(line.left(colon));
        const QString value = trimBlanks(line.mid(colon + 1));
        const auto held = current.constFind(name);
        if (held != current.constEnd() && !held->isEmpty() && !value.isEmpty())
            current[name] = *held + QLatin1Char('\n') + value;
        else
            current[name] = value;
        lastAttribute = name;
    }
    if (!current.isEmpty())
        records << current;
    return records;
}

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

std::optional<DsclReadAll> parseDsclReadAll(const QString& text, DsclRecordType type) {
    DsclReadAll out;
    ReadAllRecord current;
    const auto close = [&] {
        if (current.isEmpty())
            return;
        if (const std::optional<DsclRecord> record = current.readable(type))
            out.records << *record;
        else
            ++out.skipped;
        current = ReadAllRecord();
    };
    for (const QString& line : linesKeepingBlanks(text)) {
        if (line.isEmpty())
            continue;
        const bool indented = line.startsWith(QLatin1Char(' '));
        if (!indented && trimBlanks(line) == QLatin1String("-")) {
            close();
            continue;
        }
        if (isToolErrorLine(line))
            return std::nullopt;
        current.addLine(line);
    }
    close();
    return out;
}

QString dsclErrorLines(const QString& text) {
    QStringList reports;
    for (const QString& line : linesKeepingBlanks(text))
        if (isToolErrorLine(line))
            reports << line;
    return reports.join(QLatin1Char('\n'));
}

QString recordShortName(const DsclRecord& record) {
    const QString names = trimBlanks(record.value(QStringLiteral("RecordName")));
    const auto blank = std::find_if(names.begin(), names.end(), [](QChar c) { return c.isSpace(); });
    return names.left(blank - names.begin());
}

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

QStringList parseMultiValueAttribute(const QString& output, const QString& key) {
    if (output.contains(QLatin1String("No such key"), Qt::CaseInsensitive))
        return {};
    QStringList values;
    for (const QString& line : linesKeepingBlanks(output)) {
        if (line.trimmed().isEmpty())
            continue;
        if (line.startsWith(QLatin1Char(' '))) {
            values << splitWords(line.trimmed());
            continue;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        if (line.left(colon).trimmed() == key)
            values << splitWords(line.mid(colon + 1).trimmed());
    }
    return values;
}

QList<qint64> parseDsclIDList(const QString& text) {
    QList<qint64> ids;
    for (const QString& line : linesKeepingBlanks(text)) {
        if (isPromptLine(line))
            continue;
        const QStringList words = splitWords(line);
        for (qsizetype i = 1; i < words.size(); ++i)
            if (const auto id = parseSignedDecimal(words[i]))
                ids << *id;
    }
    return ids;
}

// Checked by hand rather than by a shared expression: the listing parses on a worker thread.
std::optional<qint64> parseSignedDecimal(const QString& text) {
    const qsizetype digitsFrom = text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')) ? 1 : 0;
    if (text.size() <= digitsFrom ||
        !std::all_of(text.begin() + digitsFrom, text.end(), [](QChar c) { return isAsciiDigit(c); }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString placeholderEmail(const QString& shortName) {
    return shortName + QStringLiteral("@od.local");
}

DirectoryUser userFromRecord(const QString& shortName, const DsclRecord& record) {
    DirectoryUser user;
    user.id = SystemDiscovery::stableID(QStringLiteral("user:") + shortName);
    user.shortName = shortName;
    user.fullName = record.value(QStringLiteral("RealName"), shortName);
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

ListedDirectory stripSystemAccounts(const ListedDirectory& listed) {
    auto hiddenPrefix = [](const QString& name) {
        return name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("com.apple"));
    };
    ListedDirectory out;
    out.source = listed.source;
    out.skippedRecords = listed.skippedRecords;
    for (const DirectoryUser& user : listed.users) {
        const QString& n = user.shortName;
        if (n == QLatin1String("root") || n == QLatin1String("nobody") || n == QLatin1String("daemon") ||
            hiddenPrefix(n))
            continue;
        out.users << user;
    }
    for (const DirectoryGroup& group : listed.groups) {
        if (hiddenPrefix(group.shortName) || systemGroupNames().contains(group.shortName) ||
            (group.gid >= 1 && group.gid <= 99))
            continue;
        out.groups << group;
    }
    return out;
}

bool isValidRecordName(const QString& name) {
    if (name.isEmpty() || !(isAsciiLetter(name.front()) || name.front() == QLatin1Char('_')))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return isAsciiLetter(c) || isAsciiDigit(c) || c == QLatin1Char('_') || c == QLatin1Char('.') ||
               c == QLatin1Char('-');
    });
}

bool isValidHomePath(const QString& home) {
    return home.startsWith(QLatin1Char('/')) && !home.split(QLatin1Char('/')).contains(QStringLiteral(".."));
}

void requireValidHomePath(const QString& home) {
    if (!isValidHomePath(home))
        throw ServiceError::createFailed(UiText("directory.error.homePath"));
}

QStringList ldapNodeCandidatesFrom(const QStringList& configHosts, const QString& odMaster, const QString& searchPath,
                                   const QString& hostName) {
    QStringList nodes;
    auto offer = [&nodes](const QString& value) {
        const QString v = value.trimmed();
        if (v.isEmpty() || v == QLatin1String("/Search") || v.startsWith(QLatin1String("/Local")))
            return;
        QString node;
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

QStringList ldapNodeCandidates(const QString& odMaster, const QString& searchPath, const QString& hostName) {
    QStringList hosts;
    if (const auto config = SystemDiscovery::readLocalXsanConfig())
        hosts = configURLHosts(config->configURLs);
    return ldapNodeCandidatesFrom(hosts, odMaster, searchPath, hostName);
}

} // namespace OpenDirectoryService
