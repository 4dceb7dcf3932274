/*
 * Describes files on disk as FileNode trees and reads their access control lists. Trees are built
 * recursively from lstat and folder listings, within limits on depth and children, with
 * discoverMountedVolumeRoots starting one at each Xsan mount. ACLs come from running ls on a
 * single item: readACLListing checks the run, parseACLListingLines turns its numbered lines into
 * entries, and readACLEntries keeps only the lines that could be read as entries. A failed read is
 * handed on as a failure, so it is not mistaken for an item without entries.
 */
#include "Services/SystemDiscoveryFiles.h"

#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <grp.h>
#include <pwd.h>

namespace SystemDiscovery {

using namespace detail;

namespace {

const QString kNoName = QStringLiteral("\u2014");

// Avoids a doubled slash when the folder is the root: "/" and "Volumes" give "/Volumes".
QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Plain text order: code points of the canonically composed names.
bool plainTextLess(const QString& a, const QString& b) {
    // Code points, not UTF-16 units: a character above U+FFFF is stored as surrogates, which would
    // sort it before U+FF5E. Composing first makes both spellings of an accented letter compare
    // equal.
    const QList<uint> ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

// The record belongs to the C library and a later lookup may overwrite it, so the name is copied
// out at once. An id without an account shows as a dash.
QString ownerName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid))
        return QString::fromLocal8Bit(pw->pw_name);
    return kNoName;
}

QString groupName(gid_t gid) {
    if (const group* gr = ::getgrgid(gid))
        return QString::fromLocal8Bit(gr->gr_name);
    return kNoName;
}

} // namespace

QString posixModeString(const std::optional<mode_t>& mode, bool isDirectory) {
    if (!mode)
        return isDirectory ? QStringLiteral("d---------") : QStringLiteral("----------");
    QString text = isDirectory ? QStringLiteral("d") : QStringLiteral("-");
    static const char letters[] = "rwxrwxrwx";
    // 0400 is the owner's read bit, and each shift moves one permission to the right, through
    // group to others: mode 0754 on a folder gives "drwxr-xr--".
    for (int i = 0; i < 9; ++i)
        text += (*mode & (0400 >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

// The caller starts at depth 0, and a folder is opened only while depth is below maxDepth, so
// maxDepth 0 yields the item alone. A negative maxChildren means no limit.
FileNode buildFileNode(const QString& path, int depth, int maxDepth, int maxChildren, bool readACL,
                       const ToolRunner& run) {
    const QString onDisk = Platform::systemPath(path);
    FileNode node;
    node.id = stableID(QStringLiteral("file:") + path);
    node.name = TextRules::lastPathComponent(path);
    node.absolutePath = path;
    struct stat st;
    // st is filled only on success, so every use of it below is guarded by this flag. An item that
    // cannot be read still gets a node, with dashes for its attributes and no children.
    const bool haveAttributes = ::lstat(QFile::encodeName(onDisk).constData(), &st) == 0;
    // A link is shown as itself: following it could lead off the volume.
    node.isSymbolicLink = haveAttributes && S_ISLNK(st.st_mode);
    node.isDirectory = haveAttributes && S_ISDIR(st.st_mode);
    node.posixMode =
        posixModeString(haveAttributes ? std::optional<mode_t>(st.st_mode) : std::nullopt, node.isDirectory);
    node.owner = haveAttributes ? ownerName(st.st_uid) : kNoName;
    node.group = haveAttributes ? groupName(st.st_gid) : kNoName;
    if (readACL) {
        const Outcome<QList<ACLEntry>> acl = readACLEntries(path, run);
        if (acl.ok())
            node.aclEntries = acl.value();
        else
            node.aclReadFailure = *acl.failure();
    }

    if (node.isDirectory && depth < maxDepth) {
        QStringList names;
        // Dot names go before the count is capped, so they take no places from visible items.
        for (const QString& name : listFolder(path))
            if (!name.startsWith(QLatin1Char('.')))
                names << name;
        // Sorting must come before the cut: the children kept are then the first in name order,
        // not whichever the folder happened to list first.
        std::sort(names.begin(), names.end(), plainTextLess);
        if (maxChildren >= 0 && names.size() > maxChildren)
            names = names.mid(0, maxChildren);
        // Children are built with readACL false, so a whole tree costs at most one ls run, for its
        // top item.
        for (const QString& name : names)
            node.children << buildFileNode(joinPath(path, name), depth + 1, maxDepth, maxChildren, false, run);
    }
    return node;
}

QList<FileNode> discoverMountedVolumeRoots(int maxDepth, int maxChildren, const ToolRunner& run) {
    QList<FileNode> roots;
    for (const QString& mountPoint : xsanMountPaths(run))
        roots << buildFileNode(mountPoint, 0, maxDepth, maxChildren, false, run);
    return roots;
}

QSet<ACLPermission> mapRights(const QString& rights) {
    // "add_subdirectory" is a folder's append right only; reading it as write too would grant add_file
    // when the entry is written back.
    static const QList<std::pair<ACLPermission, QStringList>> table{
        {ACLPermission::readData, {QStringLiteral("read"), QStringLiteral("list")}},
        {ACLPermission::writeData, {QStringLiteral("write"), QStringLiteral("add_file")}},
        {ACLPermission::execute, {QStringLiteral("execute"), QStringLiteral("exec"), QStringLiteral("search")}},
        {ACLPermission::delete_, {QStringLiteral("delete")}},
        {ACLPermission::appendData, {QStringLiteral("append"), QStringLiteral("add_subdirectory")}},
        {ACLPermission::readAttributes, {QStringLiteral("readattr")}},
        {ACLPermission::writeAttributes, {QStringLiteral("writeattr")}},
        {ACLPermission::readExtAttributes, {QStringLiteral("readextattr")}},
        {ACLPermission::writeExtAttributes, {QStringLiteral("writeextattr")}},
        {ACLPermission::readSecurity, {QStringLiteral("readsecurity")}},
        {ACLPermission::writeSecurity, {QStringLiteral("writesecurity")}},
        {ACLPermission::changeOwner, {QStringLiteral("chown")}},
    };
    // Pieces are compared as whole words: "readattr" does not count as "read", nor "delete_child"
    // as "delete". Words outside the table add nothing to the set.
    const QStringList pieces = rights.toLower().split(QLatin1Char(','), Qt::SkipEmptyParts);
    QSet<ACLPermission> set;
    for (const auto& [permission, words] : table)
        if (std::any_of(words.begin(), words.end(), [&](const QString& w) { return pieces.contains(w); }))
            set.insert(permission);
    return set;
}

// A line such as "0: group:staff inherited allow read,write" becomes number 0, a group principal
// "staff", inherited, allow, with readData and writeData. Lines without a leading number are
// skipped.
QList<ACLListingLine> parseACLListingLines(const QString& path, const QString& listing) {
    QList<ACLListingLine> result;
    const QStringList lines = splitLines(listing);
    // The first line is the item itself; a name can never stand in for an entry.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString line = trimSpacesTabs(lines[i]);
        // The first colon ends the number; the one inside "group:staff" comes later and stays in
        // the remainder.
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString number = trimSpacesTabs(line.left(colon));
        if (number.isEmpty() || !std::all_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); }))
            continue;
        ACLListingLine numbered;
        numbered.number = number.toInt();
        // Added before the rest is parsed, so a numbered line that cannot be understood stays in
        // the result without an entry, and callers can see that it exists.
        result << numbered;

        static const QRegularExpression whiteSpace(QStringLiteral("\\s+"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        QStringList words = trimSpacesTabs(line.mid(colon + 1)).split(whiteSpace, Qt::SkipEmptyParts);
        // The least an entry needs is a principal, an effect and one right.
        if (words.size() < 3)
            continue;
        const QString principalWord = words.takeFirst();
        const qsizetype split = principalWord.indexOf(QLatin1Char(':'));
        const QString kindWord = split < 0 ? principalWord : principalWord.left(split);
        const QString principal = split < 0 ? QString() : principalWord.mid(split + 1);
        if (split < 0 || kindWord.isEmpty() || principal.isEmpty())
            continue;
        bool inherited = false;
        if (!words.isEmpty() && words.first().compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0) {
            inherited = true;
            words.removeFirst();
        }
        if (words.isEmpty())
            continue;
        const QString effect = words.takeFirst();
        bool allow;
        // The effect is a word of its own: a principal or rights word holding "allow" is neither.
        if (effect.compare(QLatin1String("allow"), Qt::CaseInsensitive) == 0)
            allow = true;
        else if (effect.compare(QLatin1String("deny"), Qt::CaseInsensitive) == 0)
            allow = false;
        else
            continue;
        // Rights separated by spaces are joined with commas, so "read, write" and "read,write"
        // yield the same rights once empty pieces are dropped.
        const QString rights = words.join(QLatin1Char(','));
        // The mark is also accepted among the rights, not only in front of the effect.
        if (rights.split(QLatin1Char(',')).contains(QLatin1String("inherited"), Qt::CaseInsensitive))
            inherited = true;

        ACLEntry entry;
        // The number is part of the id, so two identical entries on one item stay distinct. The
        // single arg call fills all places in one pass, so a "%1" within the path is left alone.
        entry.id = stableID(QStringLiteral("acl:%1:%2:%3:%4:%5:%6")
                                .arg(path, number, principalWord, effect, rights,
                                     inherited ? QStringLiteral("true") : QStringLiteral("false")));
        entry.principalKind = kindWord.contains(QLatin1String("group"), Qt::CaseInsensitive) ? ACLPrincipalKind::group
                                                                                             : ACLPrincipalKind::user;
        entry.principal = principal;
        entry.allow = allow;
        entry.permissions = mapRights(rights);
        entry.inherited = inherited;
        // Keeps the rights words as listed, including those mapRights has no permission for, which
        // the permission set alone would lose.
        entry.source =
            ACLEntrySource{allow, inherited, entry.permissions, rights.split(QLatin1Char(','), Qt::SkipEmptyParts)};
        result.last().entry = entry;
    }
    return result;
}

namespace {

// Lines that carry a number but no entry are dropped here; a caller that must notice them needs
// readACLListing instead.
QList<ACLEntry> entriesOf(const QList<ACLListingLine>& lines) {
    QList<ACLEntry> entries;
    for (const ACLListingLine& line : lines)
        if (line.entry)
            entries << *line.entry;
    return entries;
}

} // namespace

QList<ACLEntry> parseACLListing(const QString& path, const QString& listing) {
    return entriesOf(parseACLListingLines(path, listing));
}

Outcome<QList<ACLEntry>> readACLEntries(const QString& path, const ToolRunner& run) {
    const Outcome<QList<ACLListingLine>> listing = readACLListing(path, run);
    if (!listing.ok())
        return Outcome<QList<ACLEntry>>::failed(*listing.failure());
    return Outcome<QList<ACLEntry>>::success(entriesOf(listing.value()));
}

Outcome<QList<ACLListingLine>> readACLListing(const QString& path, const ToolRunner& run) {
    using Read = Outcome<QList<ACLListingLine>>;
    const QString ls = QStringLiteral("/bin/ls");
    // One item per listing: a path with a line break could make its own name read as entries.
    if (containsLineBreak(path))
        return Read::failed(UiText("files.error.lineBreak"));
    // With -d a folder is listed as itself rather than by its contents, -e adds the ACL lines and
    // -l gives the long form they follow.
    const ProcessTimeout::Result result = run(ls, {QStringLiteral("-led"), path}, 3);
    if (result.timedOut)
        return Read::failed(UiText("error.commandTimedOut", ls));
    // The tool's own words explain the failure when there are any; otherwise the exit code is all
    // there is to show.
    if (result.exitCode != 0)
        return Read::failed(result.stderrText.isEmpty()
                                ? UiText("error.commandFailed", result.exitCode)
                                : ToolFailure::describe(result.stderrText, UiText("error.toolFailed")));
    if (result.outputUndecodable)
        return Read::failed(UiText("error.outputUndecodable", ls));
    // Every listing starts with the item's own line: nothing at all is no listing.
    if (splitLines(result.stdoutText).isEmpty())
        return Read::failed(UiText("error.emptyListing", ls));
    return Read::success(parseACLListingLines(path, result.stdoutText));
}

} // namespace SystemDiscovery
