// Stand-ins of the tools the Xsan write operations drive besides xsanctl: cvadmin (volume activation from
// standard input), ditto (zip archives), chmod (ACLs and modes), chown, and slapconfig's database backup.
//
// ACLs live in the store of DiscoveryTools.cpp (readAclLines/writeAclLines); `chmod +a` (`+ai`: marked inherited)
// inserts in the platform's canonical order (explicit deny, explicit allow, inherited deny, inherited allow), `-a# N`
// removes entry N, `-N` removes every entry, inherited ones included, `-E` replaces the whole ACL with the entries
// on standard input (one a line, "inherited" after the principal marks one inherited), and a folder's rights are
// stored under their file words. Ownership is the file's real owner; a call without the root privilege acts as the
// simulated administrator (admin.json), so chmod refuses items that user does not own until it runs as root.
// Principals that chmod knows: real accounts, the local users of users.json, the directory's records
// (directory.json) and the extra names of state/principals.json {"users": [...], "groups": [...]}.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SimHost {

// A path a tool was given, on disk: paths under the root stay; a platform path is taken under the root unless
// it names something on the host itself (a folder the user picked outside the root).
QString resolveHostPath(const Call& call, const QString& path) {
    // A relative path, or a call without a root, is handed back unchanged, so the system calls
    // resolve it against the current directory.
    if (!path.startsWith(QLatin1Char('/')) || call.root.isEmpty())
        return path;
    // The added slash keeps a sibling from counting as the root: with root /tmp/sim, /tmp/sim/a
    // matches but /tmp/sim2/a does not. Without this test a path already under the root would get
    // the root put in front a second time.
    if (path == call.root || path.startsWith(call.root + QLatin1Char('/')))
        return path;
    const QString mapped = call.root + path;
    // The copy under the root wins when both places have the item: with root /tmp/sim, /etc/hosts
    // becomes /tmp/sim/etc/hosts as soon as that file exists.
    if (QFileInfo::exists(mapped))
        return mapped;
    // The parent folder counts too, because the path may name a file still to be created, such as
    // a new archive in a host folder. When neither place knows the path, the mapped one is
    // returned, so the caller's own check fails or creates under the root.
    if (QFileInfo::exists(path) || QFileInfo(path).dir().exists())
        return path;
    return mapped;
}

namespace {

// Gives an empty string when admin.json has no "user" key. That equals no result of ownerOf, so an
// unprivileged chmod then refuses every item.
QString adminUser(const Call& call) {
    return loadState(call, QStringLiteral("admin.json")).object().value(QStringLiteral("user")).toString();
}

// The account name, or the uid as decimal text when the host has no account for it, so the result
// can still be compared and never comes out blank for an unknown uid.
QString ownerOf(const struct stat& st) {
    if (const passwd* pw = ::getpwuid(st.st_uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(st.st_uid);
}

// ---- chmod

QStringList namesIn(const QJsonArray& records) {
    QStringList names;
    for (const QJsonValue& v : records)
        names << v.toObject().value(QStringLiteral("name")).toString();
    return names;
}

// The directory's record names, one "u:NAME" or "g:NAME" a line after a first line that identifies the version
// of directory.json they were read from. chmod looks up one name per run, and parsing a site's directory each
// time would cost many times the rest of the run; the list is read again whenever directory.json changes.
QByteArray directoryNames(const Call& call) {
    const QString source = call.statePath(QStringLiteral("directory.json"));
    struct stat st {};
    // Without directory.json there are no names at all, and an empty list makes the search in
    // knownPrincipal fail as it should.
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        return {};
    // Inode, size and modification time joined as, for example, "12:340:1700.5". The inode catches
    // a file replaced by another of the same size, the nanoseconds two writes within one second.
    // The text is only compared for equality, so the missing zero padding does not matter.
    const QByteArray version =
        QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
        QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
    const QString cachePath = call.statePath(QStringLiteral("directory-names.txt"));
    QFile cache(cachePath);
    if (cache.open(QIODevice::ReadOnly)) {
        const QByteArray names = cache.readAll();
        // The newline belongs to the comparison: without it a version ending in ".12" would also
        // accept a list made for ".123".
        if (names.startsWith(version + '\n'))
            return names;
    }
    // This first line also supplies the newline in front of the first name, which knownPrincipal
    // needs because it searches for names with a newline on both sides.
    QByteArray names = version + '\n';
    for (const QJsonValue& node :
         loadState(call, QStringLiteral("directory.json")).object().value(QStringLiteral("nodes")).toArray())
        for (const auto& [kind, prefix] :
             {std::pair{QStringLiteral("users"), "u:"}, std::pair{QStringLiteral("groups"), "g:"}})
            for (const QString& name : namesIn(node.toObject().value(kind).toArray()))
                names += prefix + name.toUtf8() + '\n';
    // The caller gets the list held in memory, so this lookup does not depend on the cache file;
    // the file only spares later runs the parsing.
    writeTextFile(cachePath, names);
    return names;
}

// One source that knows the name is enough. The sources are asked in turn: the host's accounts,
// the local users, the directory's list, then principals.json. Users and groups are kept apart
// throughout, so a user name never passes as a group.
bool knownPrincipal(const Call& call, bool group, const QString& name) {
    const QByteArray native = name.toLocal8Bit();
    if (group ? ::getgrnam(native.constData()) != nullptr : ::getpwnam(native.constData()) != nullptr)
        return true;
    // users.json keys its "users" object by account name, so the test is for a key, not a value.
    // It is skipped for groups.
    if (!group &&
        loadState(call, QStringLiteral("users.json")).object().value(QStringLiteral("users")).toObject().contains(name))
        return true;
    // Newline, prefix and closing newline together force a match on the whole name: group "ops" is
    // found as "g:ops" but not inside "g:devops" or "g:ops2", nor as the user "u:ops".
    if (directoryNames(call).contains('\n' + QByteArray(group ? "g:" : "u:") + name.toUtf8() + '\n'))
        return true;
    const QString kind = group ? QStringLiteral("groups") : QStringLiteral("users");
    return loadState(call, QStringLiteral("principals.json")).object().value(kind).toArray().contains(name);
}

// The order must agree with what storedOrder computes from the text, since insertion compares the
// two with each other.
struct ParsedEntry {
    QString text;  // as stored: file words, single spaces
    int order = 0; // canonical position class: explicit deny, explicit allow, inherited deny, inherited allow
};

// Turns one entry as typed into its stored form. It prints its own error and returns nothing on
// failure, so callers only have to stop with status 1. An entry is a principal, an optional
// "inherited", allow or deny, and a comma list of rights without spaces.
std::optional<ParsedEntry> parseEntry(const Call& call, const QString& text, bool markInherited) {
    QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 3) {
        call.err(QStringLiteral("chmod: Invalid entry format -- expected allow or deny\n"));
        return std::nullopt;
    }
    const QString principal = words.takeFirst();
    // A principal without a tag is taken as a user, so "anna allow read" is stored as "user:anna
    // allow read". Only the first colon separates; later ones stay in the name.
    const qsizetype colon = principal.indexOf(QLatin1Char(':'));
    const QString kind = colon < 0 ? QStringLiteral("user") : principal.left(colon);
    const QString name = colon < 0 ? principal : principal.mid(colon + 1);
    if ((kind != QLatin1String("user") && kind != QLatin1String("group")) || name.isEmpty()) {
        call.err(QStringLiteral("chmod: Invalid entry format -- unknown tag \"%1\"\n").arg(kind));
        return std::nullopt;
    }
    // The flag can come from the verb or from the text. The word is removed in either case, so
    // "+ai" on an entry that already says "inherited" does not store it twice, and exactly two
    // words must remain for the next check.
    const bool inherited = markInherited || words.first() == QLatin1String("inherited");
    if (words.first() == QLatin1String("inherited"))
        words.removeFirst();
    if (words.size() != 2 || (words[0] != QLatin1String("allow") && words[0] != QLatin1String("deny"))) {
        call.err(QStringLiteral("chmod: Invalid entry format -- expected allow or deny\n"));
        return std::nullopt;
    }
    // A folder's rights share their meaning with file rights under other names. Storing just one
    // spelling lets the same entry be recognised as a duplicate whichever words it was typed with.
    static const QHash<QString, QString> fileWords{{QStringLiteral("list"), QStringLiteral("read")},
                                                   {QStringLiteral("add_file"), QStringLiteral("write")},
                                                   {QStringLiteral("search"), QStringLiteral("execute")},
                                                   {QStringLiteral("add_subdirectory"), QStringLiteral("append")}};
    // Checked after the translation, so only stored spellings appear here. A folder word missing
    // from the table above would be refused as an invalid permission.
    static const QStringList known{
        QStringLiteral("read"),          QStringLiteral("write"),         QStringLiteral("execute"),
        QStringLiteral("delete"),        QStringLiteral("append"),        QStringLiteral("readattr"),
        QStringLiteral("writeattr"),     QStringLiteral("readextattr"),   QStringLiteral("writeextattr"),
        QStringLiteral("readsecurity"),  QStringLiteral("writesecurity"), QStringLiteral("chown"),
        QStringLiteral("delete_child"),  QStringLiteral("file_inherit"),  QStringLiteral("directory_inherit"),
        QStringLiteral("limit_inherit"), QStringLiteral("only_inherit")};
    QStringList rights;
    // Repeats are dropped after translation: "list,add_file,read" becomes "read,write". The order
    // of first mention is kept, so "read,write" and "write,read" give two different texts.
    for (const QString& raw : words[1].split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString right = fileWords.value(raw, raw);
        if (!known.contains(right)) {
            call.err(QStringLiteral("chmod: Invalid permission type \"%1\"\n").arg(raw));
            return std::nullopt;
        }
        if (!rights.contains(right))
            rights << right;
    }
    // Reached when the list holds nothing but commas, since empty parts were skipped by the split.
    if (rights.isEmpty()) {
        call.err(QStringLiteral("chmod: Invalid entry format -- no permissions\n"));
        return std::nullopt;
    }
    // Looked up last: it is the one check that may read accounts and state files, and a malformed
    // entry is reported without it.
    if (!knownPrincipal(call, kind == QLatin1String("group"), name)) {
        call.err(QStringLiteral("chmod: Unable to translate '%1' to a UID/GID\n").arg(name));
        return std::nullopt;
    }
    const bool allow = words[0] == QLatin1String("allow");
    ParsedEntry entry;
    // For example "+ai" with "group:staff allow list,search" gives the text "group:staff inherited
    // allow read,execute" and order 2 + 1 = 3.
    entry.text = kind + QLatin1Char(':') + name + (inherited ? QStringLiteral(" inherited ") : QStringLiteral(" ")) +
                 words[0] + QLatin1Char(' ') + rights.join(QLatin1Char(','));
    entry.order = (inherited ? 2 : 0) + (allow ? 1 : 0);
    return entry;
}

// Recovers the position class from a stored line. It relies on the form parseEntry writes, where
// the principal is one word: "user:anna inherited deny read" has "inherited" at index 1 and "deny"
// at index 2, so the result is 2. A missing word reads as empty and counts as an explicit deny.
int storedOrder(const QString& line) {
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool inherited = words.value(1) == QLatin1String("inherited");
    const bool allow = words.value(inherited ? 2 : 1) == QLatin1String("allow");
    return (inherited ? 2 : 0) + (allow ? 1 : 0);
}

int chmodTool(Call& call) {
    static const QString usageText =
        QStringLiteral("usage:\tchmod [-fhv] [-R [-H | -L | -P]] [-a | +a | =a  [i][# [ n]]] mode|entry file ...\n"
                       "\tchmod [-fhv] [-R [-H | -L | -P]] [-E | -C | -N | -i | -I] file ...\n");
    // "-h": a link named on the line is acted on itself, never its target. Linux cannot give a link a mode of its
    // own, so a mode change leaves it as it is; the simulated host keeps no ACL on a link, so ACL changes are refused.
    const bool noFollow = call.args.value(0) == QLatin1String("-h");
    // The option is taken off the list itself, so the verb is at index 0 and its operand at index
    // 1 from here on, with or without "-h".
    if (noFollow)
        call.args.removeFirst();
    const QString verb = call.args.value(0);
    // Only numeric modes of three or four octal digits are taken; a symbolic mode such as "u+x"
    // matches no verb and ends in the usage text.
    static const QRegularExpression octal(QStringLiteral("^[0-7]{3,4}$"));
    const bool clear = verb == QLatin1String("-N");
    // "-E": the whole ACL from standard input, one entry a line; all of it parses or nothing is written.
    const bool replace = verb == QLatin1String("-E");
    // "+ai" adds an entry marked inherited, as the platform's chmod does.
    const bool add = verb == QLatin1String("+a") || verb == QLatin1String("+ai");
    // "-a# N" removes the entry numbered N, inherited or not.
    const bool removeAt = verb == QLatin1String("-a#");
    const bool mode = octal.match(verb).hasMatch();
    // "+a", "+ai" and "-a#" carry an operand before the files, the other verbs do not. The size
    // test below demands at least one file, which also guarantees that args[1] exists where it is
    // read later.
    const qsizetype firstPath = add || removeAt ? 2 : 1;
    if ((!clear && !replace && !add && !removeAt && !mode) || call.args.size() <= firstPath) {
        call.err(usageText);
        return 1;
    }
    std::optional<ParsedEntry> entry;
    // Parsed once before the loop, so a bad entry leaves every file untouched. The value stays
    // empty for other verbs and is only dereferenced in the last branch of the loop, which only an
    // add reaches.
    if (add && !(entry = parseEntry(call, call.args[1], verb == QLatin1String("+ai"))))
        return 1;
    QStringList replacement;
    if (replace) {
        // Blank lines are skipped. Input without any entry leaves the list empty, and writing that
        // removes the whole ACL.
        for (const QString& line : QString::fromUtf8(call.input).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const std::optional<ParsedEntry> parsed = parseEntry(call, line, false);
            if (!parsed)
                return 1;
            // Compared in stored form, so "user:anna allow list" after "user:anna allow read" is
            // dropped as the same entry.
            if (replacement.contains(parsed->text))
                continue;
            // Each entry goes behind those of its own or a lower class, which sorts the list and
            // keeps the given order within a class: allow A, deny B, allow C ends as B, A, C.
            qsizetype at = 0;
            while (at < replacement.size() && storedOrder(replacement[at]) <= parsed->order)
                ++at;
            replacement.insert(at, parsed->text);
        }
    }
    bool numbered = false;
    // Entries are numbered from 0, since the number is used directly as a list index. Text that is
    // no number leaves numbered false. A number that is too high can only be judged per file, so
    // that check sits in the loop.
    const int number = removeAt ? call.args[1].toInt(&numbered) : 0;
    if (removeAt && (!numbered || number < 0)) {
        call.err(QStringLiteral("chmod: Invalid entry number: %1\n").arg(call.args[1]));
        return 1;
    }

    const QString caller = adminUser(call);
    int status = 0;
    // From here each file stands alone: a failure prints its message, sets the status to 1 and
    // goes on with the next one. Messages show the path as typed, not the place under the root it
    // was resolved to.
    for (const QString& shown : call.args.mid(firstPath)) {
        const QString file = resolveHostPath(call, shown);
        struct stat st {};
        // With "-h" the link itself is examined, so a link whose target is gone is still found;
        // without it the same link is reported as missing.
        if ((noFollow ? ::lstat : ::stat)(QFile::encodeName(file).constData(), &st) != 0) {
            call.err(QStringLiteral("chmod: %1: No such file or directory\n").arg(shown));
            status = 1;
            continue;
        }
        if (noFollow && S_ISLNK(st.st_mode)) {
            if (mode)
                continue;
            call.err(QStringLiteral("chmod: %1: Operation not supported\n").arg(shown));
            status = 1;
            continue;
        }
        // The owner comes from the call above, so for a link without "-h" it is the owner of the
        // target that decides.
        if (!call.privileged && ownerOf(st) != caller) {
            call.err(
                mode ? QStringLiteral("chmod: Unable to change file mode on %1: Operation not permitted\n").arg(shown)
                     : QStringLiteral("chmod: Failed to set ACL on file '%1': Operation not permitted\n").arg(shown));
            status = 1;
            continue;
        }
        bool ok = true;
        if (mode) {
            // The digits are read in base 8, so "755" is 493. The pattern has already ensured they
            // are octal, which is why the conversion result is not asked for.
            ok = ::chmod(QFile::encodeName(file).constData(), mode_t(verb.toUInt(nullptr, 8))) == 0;
        } else if (clear) {
            ok = writeAclLines(call.root, file, {});
        } else if (replace) {
            ok = writeAclLines(call.root, file, replacement);
        } else if (removeAt) {
            QStringList lines = readAclLines(call.root, file);
            // With three entries the valid numbers are 0 to 2. The message differs from the
            // general one below, so this case continues by itself and the ACL stays as it was.
            if (number >= lines.size()) {
                call.err(QStringLiteral("chmod: No ACL entry at position %1 of %2\n").arg(number).arg(shown));
                status = 1;
                continue;
            }
            lines.removeAt(number);
            ok = writeAclLines(call.root, file, lines);
        } else {
            QStringList lines = readAclLines(call.root, file);
            // An entry already present in exactly this form is left where it is and nothing is
            // written; the call still succeeds.
            if (!lines.contains(entry->text)) {
                // Stops at the first line of a higher class, which presumes the stored ACL is in
                // canonical order. With classes 0, 1, 3 stored, a new explicit allow (1) goes to
                // index 2, behind the existing one.
                qsizetype at = 0;
                while (at < lines.size() && storedOrder(lines[at]) <= entry->order)
                    ++at;
                lines.insert(at, entry->text);
                ok = writeAclLines(call.root, file, lines);
            }
        }
        if (!ok) {
            call.err(QStringLiteral("chmod: %1: %2\n").arg(shown, QString::fromLocal8Bit(std::strerror(errno))));
            status = 1;
        }
    }
    return status;
}

// ---- chown

int chownTool(Call& call) {
    // "-h": a link named on the line changes owner itself; its target is left alone.
    const bool noFollow = call.args.value(0) == QLatin1String("-h");
    if (noFollow)
        call.args.removeFirst();
    if (call.args.size() < 2 || call.args[0].startsWith(QLatin1Char('-'))) {
        call.err(QStringLiteral("usage: chown [-fhnvx] [-R [-H | -L | -P]] owner[:group] file ...\n"));
        return 1;
    }
    const QString spec = call.args[0];
    // "anna:staff" splits into owner and group. Both "anna" and "anna:" leave the group name
    // empty, and the group then stays unchanged.
    const QString userName = spec.section(QLatin1Char(':'), 0, 0);
    const QString groupName = spec.contains(QLatin1Char(':')) ? spec.section(QLatin1Char(':'), 1) : QString();
    const passwd* pw = ::getpwnam(userName.toLocal8Bit().constData());
    if (!pw) {
        call.err(QStringLiteral("chown: %1: illegal user name\n").arg(userName));
        return 1;
    }
    const uid_t uid = pw->pw_uid;
    // To the system call a group of -1 means that the group is left as it is.
    gid_t gid = gid_t(-1);
    if (!groupName.isEmpty()) {
        // A group of that name on the host wins. The two names after it are only stood in for when
        // the host lacks them, as a Linux host may.
        if (const group* gr = ::getgrnam(groupName.toLocal8Bit().constData()))
            gid = gr->gr_gid;
        else if (groupName == QLatin1String("staff"))
            gid = pw->pw_gid; // every account's primary group on the platform
        else if (groupName == QLatin1String("wheel"))
            gid = 0; // the platform's group of root
        else {
            call.err(QStringLiteral("chown: %1: illegal group name\n").arg(groupName));
            return 1;
        }
    }
    int status = 0;
    for (const QString& shown : call.args.mid(1)) {
        const QString file = resolveHostPath(call, shown);
        // Refused whoever owns the file, unlike in chmod: changing the owner takes the root
        // privilege even for one's own items. Every file gets its own message.
        if (!call.privileged) {
            call.err(QStringLiteral("chown: %1: Operation not permitted\n").arg(shown));
            status = 1;
            continue;
        }
        const QByteArray native = QFile::encodeName(file);
        // The error number is kept at once, because the checks that follow make calls of their own
        // that may change errno.
        const int error =
            (noFollow ? ::lchown(native.constData(), uid, gid) : ::chown(native.constData(), uid, gid)) == 0 ? 0
                                                                                                             : errno;
        // Run by a user, the simulated host cannot give a file away as the platform's root can: that passes.
        if (error != 0 && !(error == EPERM && ::geteuid() != 0 && QFileInfo::exists(file))) {
            call.err(QStringLiteral("chown: %1: %2\n").arg(shown, QString::fromLocal8Bit(std::strerror(error))));
            status = 1;
        }
    }
    return status;
}

// ---- ditto: a zip archive of stored (uncompressed) entries, which every unzip reads

quint32 crc32(const QByteArray& data) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Zip numbers are little-endian: 0x0800 is written as the bytes 00 08. Bits above the lowest
// sixteen are dropped.
void put16(QByteArray& out, quint32 v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 comes out as 50 4b 03 04, the "PK" signature at the start of an
// entry.
void put32(QByteArray& out, quint32 v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// The mode is the complete st_mode with its file type bits, or 0 when the item could not be
// examined. Data is empty for folders.
struct ZipItem {
    QString name; // folders end in "/"
    QByteArray data;
    quint32 mode = 0;
    QDateTime modified;
};

// Builds the archive in memory in one pass: headers and data go to the output while the matching
// directory records collect apart, because they must follow the last entry. The count field has 16
// bits and sizes and offsets have 32, so callers must stay below 65536 items and 4 GiB.
QByteArray zipArchive(const QList<ZipItem>& items) {
    QByteArray out;
    QByteArray central;
    for (const ZipItem& item : items) {
        const QByteArray name = item.name.toUtf8();
        const QDateTime t = item.modified.isValid() ? item.modified : QDateTime::currentDateTime();
        // Packed as five bits of hour, six of minute and five of two-second steps: 13:45:30 gives
        // 26624 + 1440 + 15 = 28079. An odd second is rounded down.
        const quint32 time = quint32(t.time().hour() << 11 | t.time().minute() << 5 | t.time().second() / 2);
        // Years count from 1980. An earlier one is held at 0, since a negative number would spill
        // into the upper bits of the field.
        const quint32 date = quint32(std::max(0, t.date().year() - 1980) << 9 | t.date().month() << 5 | t.date().day());
        const quint32 crc = crc32(item.data);
        // Taken before the header is written, because the directory record must point at the
        // header's first byte.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 10);     // version needed: stored
        put16(out, 0x0800); // names in UTF-8
        put16(out, 0);      // stored
        put16(out, time);
        put16(out, date);
        put32(out, crc);
        // Compressed and original size, equal because the data is stored as it is.
        put32(out, quint32(item.data.size()));
        put32(out, quint32(item.data.size()));
        put16(out, quint32(name.size()));
        put16(out, 0);
        out += name;
        out += item.data;

        put32(central, 0x02014b50);
        // The upper byte, 3 for Unix, tells readers to look for a Unix mode in the attributes
        // written further down.
        put16(central, 3 << 8 | 20); // made on Unix
        put16(central, 10);
        put16(central, 0x0800);
        put16(central, 0);
        put16(central, time);
        put16(central, date);
        put32(central, crc);
        put32(central, quint32(item.data.size()));
        put32(central, quint32(item.data.size()));
        put16(central, quint32(name.size()));
        // Lengths of the extra field and the comment, the disk number and the internal attributes;
        // none of them is used here.
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        // The Unix mode sits in the upper half of the external attributes: a plain file with mode
        // 0644 has st_mode 0x81A4 and is written as 0x81A40000. This is what lets an unpacked
        // program stay executable.
        put32(central, item.mode << 16);
        put32(central, offset);
        central += name;
    }
    // Must be read before the directory is appended; the closing record uses it to tell readers
    // where the directory begins.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // Entries on this disk and entries in total, the same for an archive in one piece.
    put16(out, quint32(items.size()));
    put16(out, quint32(items.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

int dittoTool(Call& call) {
    const QStringList form{QStringLiteral("-c"), QStringLiteral("-k"), QStringLiteral("--sequesterRsrc"),
                           QStringLiteral("--keepParent")};
    // The four options must come in exactly this order, followed by one source and one archive.
    if (call.args.size() != 6 || call.args.mid(0, 4) != form) {
        call.err(QStringLiteral("usage: ditto [ <options> ] src [ ... src ] dst\n"
                                "    (only -c -k --sequesterRsrc --keepParent src archive is simulated)\n"));
        return 1;
    }
    const QString source = resolveHostPath(call, call.args[4]);
    const QString archive = resolveHostPath(call, call.args[5]);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists()) {
        call.err(QStringLiteral("ditto: %1: No such file or directory\n").arg(call.args[4]));
        return 1;
    }
    // Every entry name starts with the source's own name, as "--keepParent" asks: /x/Docs holding
    // a.txt gives "Docs/" and "Docs/a.txt".
    const QString top = sourceInfo.fileName();
    QList<ZipItem> items;
    // Appends one item with its whole content, or prints the error and returns false. A single
    // unreadable file ends the run, and as the archive is written last, no partial one is left
    // behind.
    auto add = [&](const QFileInfo& info, const QString& name) -> bool {
        ZipItem item;
        item.modified = info.lastModified();
        struct stat st {};
        if (::stat(QFile::encodeName(info.absoluteFilePath()).constData(), &st) == 0)
            item.mode = st.st_mode;
        if (info.isDir()) {
            item.name = name + QLatin1Char('/');
        } else {
            QFile f(info.absoluteFilePath());
            if (!f.open(QIODevice::ReadOnly)) {
                call.err(QStringLiteral("ditto: %1: Permission denied\n").arg(info.absoluteFilePath()));
                return false;
            }
            item.name = name;
            item.data = f.readAll();
        }
        items << item;
        return true;
    };
    if (!add(sourceInfo, top))
        return 1;
    if (sourceInfo.isDir()) {
        QStringList relative;
        // Hidden items are included. Links to folders are not descended into, so a link pointing
        // back up the tree cannot make the walk endless.
        QDirIterator it(source, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            relative << QDir(source).relativeFilePath(it.next());
        // The listing order of a folder is not fixed; sorting makes it repeatable and puts each
        // folder before its contents, as "a" sorts before "a/b".
        relative.sort();
        for (const QString& r : relative)
            if (!add(QFileInfo(source + QLatin1Char('/') + r), top + QLatin1Char('/') + r))
                return 1;
    }
    if (!QFileInfo(archive).dir().exists()) {
        call.err(QStringLiteral("ditto: %1: No such file or directory\n").arg(call.args[5]));
        return 1;
    }
    if (!writeUserFile(call, archive, zipArchive(items))) {
        call.err(QStringLiteral("ditto: %1: Permission denied\n").arg(call.args[5]));
        return 1;
    }
    return 0;
}

// ---- cvadmin: commands on standard input, one per line

int cvadminTool(Call& call) {
    if (!call.privileged) {
        call.err(QStringLiteral("cvadmin: Cannot access the file system managers: Permission denied\n"));
        return 1;
    }
    QString out = QStringLiteral("Xsanadmin (7.0.0) - Administrative Tool\n");
    int status = 0;
    // Plays the input like a session: each command is echoed behind the prompt. A failing command
    // sets the status to 1 but the following ones still run, and lines after "quit" are not looked
    // at.
    for (const QString& raw : QString::fromUtf8(call.input).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        out += QStringLiteral("Xsanadmin > ") + line + QLatin1Char('\n');
        if (line == QLatin1String("quit"))
            break;
        if (line.startsWith(QLatin1String("activate "))) {
            // Nine is the length of "activate " with its space. The line is already trimmed, so
            // the bare word without a volume does not get here and is reported as an unknown
            // command.
            const QString volume = line.mid(9).trimmed();
            const QString config =
                call.rootPath(QStringLiteral("/Library/Preferences/Xsan/") + volume + QStringLiteral(".cfgp"));
            // A volume counts as configured when its .cfgp file exists. A name with a slash would
            // point into another folder, so it is answered as not configured before the disk is
            // asked.
            if (volume.contains(QLatin1Char('/')) || !QFileInfo::exists(config)) {
                out += QStringLiteral("Volume '%1' is not configured on this controller\n").arg(volume);
                status = 1;
                continue;
            }
            // Loaded and saved for each command, so a second "activate" of the same volume in one
            // input already finds it active. The volume's other fields survive because only one
            // key of its record is replaced.
            QJsonObject all = loadState(call, QStringLiteral("xsanvolumes.json")).object();
            QJsonObject one = all.value(volume).toObject();
            // Activating twice is reported but is no failure; the status is left as it was.
            if (one.value(QStringLiteral("active")).toBool()) {
                out += QStringLiteral("FSM '%1' is already active\n").arg(volume);
                continue;
            }
            one.insert(QStringLiteral("active"), true);
            all.insert(volume, one);
            saveState(call, QStringLiteral("xsanvolumes.json"), QJsonDocument(all));
            out += QStringLiteral("Volume '%1' activated\n").arg(volume);
            continue;
        }
        out += QStringLiteral("Unknown command \"%1\"\n").arg(line);
        status = 1;
    }
    call.out(out);
    return status;
}

// Keeps the table in appendXsanWriteTools to one line per tool. The last flag is set there for
// cvadmin and chmod, the two of them that use call.input.
ToolSpec tool(const char* name, QStringList paths, std::function<int(Call&)> run, bool xsan = false,
              bool readsInput = false) {
    ToolSpec spec;
    spec.name = QString::fromLatin1(name);
    spec.paths = std::move(paths);
    spec.run = std::move(run);
    spec.xsanTool = xsan;
    spec.readsInput = readsInput;
    return spec;
}

} // namespace

// slapconfig -backupdb PATH: the archive password and its confirmation on standard input; the image is
// PATH.sparseimage, as the real tool names it.
int slapconfigBackupDb(Call& call) {
    // Arguments, server role, password and target are checked in that order, and nothing is
    // written before all of them hold.
    if (call.args.size() != 2 || call.args[1].isEmpty()) {
        call.err(QStringLiteral("Usage: slapconfig -backupdb <archive path>\n"));
        return 1;
    }
    const QString style =
        loadState(call, QStringLiteral("slapconfig.json")).object().value(QStringLiteral("style")).toString();
    // Looked for as part of the text, so a longer style name that contains either word passes as
    // well.
    if (!style.contains(QLatin1String("master")) && !style.contains(QLatin1String("replica"))) {
        call.err(QStringLiteral("Error: this computer is not an Open Directory server\n"));
        return 1;
    }
    // Empty lines are kept on purpose: a blank first line must show up as a missing password, not
    // let the next line take its place. Nothing is trimmed, so spaces count as part of the
    // password.
    const QStringList lines = QString::fromUtf8(call.input).split(QLatin1Char('\n'));
    if (lines.size() < 2 || lines[0].isEmpty()) {
        call.err(QStringLiteral("Error: an archive password is required\n"));
        return 1;
    }
    if (lines[0] != lines[1]) {
        call.err(QStringLiteral("Error: the passwords do not match\n"));
        return 1;
    }
    // Added only when absent, so "/b/od" and "/b/od.sparseimage" name the same image. The messages
    // below show the completed name.
    QString image = call.args[1];
    if (!image.endsWith(QLatin1String(".sparseimage")))
        image += QStringLiteral(".sparseimage");
    const QString onDisk = resolveHostPath(call, image);
    // An existing image is never overwritten.
    if (QFileInfo::exists(onDisk)) {
        call.err(QStringLiteral("Error: %1 already exists\n").arg(image));
        return 1;
    }
    if (!QFileInfo(onDisk).dir().exists()) {
        call.err(QStringLiteral("Error: %1: No such file or directory\n").arg(QFileInfo(image).path()));
        return 1;
    }
    // Stands in for the encrypted image: a key check of the password, never the password itself.
    QByteArray salt(16, '\0');
    // A fresh salt for each backup gives the same password a different key check every time.
    for (char& c : salt)
        c = char(QRandomGenerator::system()->bounded(256));
    const QByteArray check = QCryptographicHash::hash(salt + lines[0].toUtf8(), QCryptographicHash::Sha256).toHex();
    // One "key: value" line per field. The contents are base64, so whatever the directory's
    // records hold cannot break the line format.
    const QByteArray body =
        "SIMHOST-SPARSEIMAGE 1\nencryption: AES-256\nsalt: " + salt.toHex() + "\nkeycheck: " + check +
        "\ncontents: " + loadState(call, QStringLiteral("directory.json")).toJson(QJsonDocument::Compact).toBase64() +
        "\n";
    if (!writeUserFile(call, onDisk, body)) {
        call.err(QStringLiteral("Error: could not create %1\n").arg(image));
        return 1;
    }
    call.out(QStringLiteral("Backing up LDAP database\nBacking up Kerberos configuration\nBacking up the password "
                            "server database\nCreating archive\nArchive created: %1\n")
                 .arg(image));
    return 0;
}

// ---- mv: one source renamed onto one target; "-h" renames onto a link to a folder instead of moving into the folder

int mvTool(Call& call) {
    bool noFollow = false;
    QStringList operands;
    // "-h" and "-f" are recognised at any position. Another word with a dash is refused only
    // before the first operand; after that it is taken as a file name.
    for (const QString& a : call.args) {
        if (a == QLatin1String("-h"))
            noFollow = true;
        else if (a == QLatin1String("-f"))
            continue;
        else if (a.startsWith(QLatin1Char('-')) && operands.isEmpty()) {
            call.err(QStringLiteral("usage: mv [-f | -i | -n] [-hv] source target\n"));
            return 64;
        } else
            operands << a;
    }
    if (operands.size() != 2) {
        call.err(QStringLiteral("usage: mv [-f | -i | -n] [-hv] source target\n"));
        return 64;
    }
    const QString source = resolveHostPath(call, operands[0]);
    QString target = resolveHostPath(call, operands[1]);
    struct stat st {};
    const QByteArray nativeTarget = QFile::encodeName(target);
    // Must come before the next call, which follows the link and overwrites st with the target's
    // data.
    const bool isLink = ::lstat(nativeTarget.constData(), &st) == 0 && S_ISLNK(st.st_mode);
    // A folder as target means moving into it under the source's own name. With cur linking to
    // folder v1, moving "new" onto cur gives cur/new; with "-h" the target stays cur, so the link
    // itself is replaced.
    if (::stat(nativeTarget.constData(), &st) == 0 && S_ISDIR(st.st_mode) && !(isLink && noFollow))
        target += QLatin1Char('/') + QFileInfo(source).fileName();
    // An existing file at the target is replaced in one step. There is no fallback to copying, so
    // a source and target on different file systems end in the error below.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) != 0) {
        call.err(QStringLiteral("mv: rename %1 to %2: %3\n")
                     .arg(operands[0], operands[1], QString::fromLocal8Bit(std::strerror(errno))));
        return 1;
    }
    return 0;
}

void appendXsanWriteTools(QList<ToolSpec>& list) {
    list << tool("cvadmin", {QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvadmin")}, cvadminTool,
                 true, true)
         << tool("ditto", {QStringLiteral("/usr/bin/ditto")}, dittoTool)
         << tool("chmod", {QStringLiteral("/bin/chmod")}, chmodTool, false, true)
         << tool("chown", {QStringLiteral("/usr/sbin/chown")}, chownTool)
         << tool("mv", {QStringLiteral("/bin/mv")}, mvTool);
}

void layoutXsanWrite(const LayoutContext& ctx) {
    // The first location that exists on the host is used and the loop stops, so one link is made
    // at most, always under the /usr/bin name.
    for (const char* mktemp : {"/usr/bin/mktemp", "/bin/mktemp"})
        if (QFileInfo::exists(QString::fromLatin1(mktemp))) {
            ctx.link(QStringLiteral("/usr/bin/mktemp"), QString::fromLatin1(mktemp));
            break;
        }
    // These are the names knownPrincipal falls back to last. They let chmod accept entries for the
    // platform's common users and groups on a host that has no such accounts.
    QJsonObject principals{{QStringLiteral("users"), QJsonArray{QStringLiteral("guest"), QStringLiteral("nobody")}},
                           {QStringLiteral("groups"), QJsonArray{QStringLiteral("staff"), QStringLiteral("everyone"),
                                                                 QStringLiteral("admin"), QStringLiteral("wheel")}}};
    // The demo volume's ACLs name a producer account and a clients group of other directories.
    if (ctx.demo()) {
        // Inserting replaces the whole value of the key, so the basic names are repeated in front
        // of the added one.
        principals.insert(QStringLiteral("users"),
                          QJsonArray{QStringLiteral("guest"), QStringLiteral("nobody"), QStringLiteral("producer")});
        principals.insert(QStringLiteral("groups"),
                          QJsonArray{QStringLiteral("staff"), QStringLiteral("everyone"), QStringLiteral("admin"),
                                     QStringLiteral("wheel"), QStringLiteral("clients")});
    }
    ctx.write(QStringLiteral("/.simhost/state/principals.json"), QJsonDocument(principals).toJson());
}

} // namespace SimHost
