#include "Views/OpenDirectory/PrimaryGroupChoice.h"

#include <QRegularExpression>

namespace PrimaryGroupChoice {
namespace {

const QString kStaff = QStringLiteral("staff");
const QString kAdmin = QStringLiteral("admin");
const QString kStaffID = QStringLiteral("20");

// Rules shared by both sheets: a listed group with a positive gid, then the two built-in groups, then a bare id.
std::optional<QString> resolvedWithoutFallback(const QList<DirectoryGroup>& groups, const QString& primaryGroup) {
    for (const DirectoryGroup& g : groups) {
        if (g.shortName == primaryGroup) {
            if (g.gid > 0)
                return QString::number(g.gid);
            break;
        }
    }
    if (primaryGroup == kStaff)
        return kStaffID;
    if (primaryGroup == kAdmin)
        return QStringLiteral("80");
    if (isDecimalID(primaryGroup))
        return primaryGroup;
    return std::nullopt;
}

} // namespace

bool isDecimalID(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return false;
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QStringList groupChoices(const QList<DirectoryGroup>& groups) {
    QStringList names;
    for (const DirectoryGroup& g : groups)
        names.append(g.shortName);
    if (names.isEmpty())
        names = {kStaff, kAdmin};
    if (!names.contains(kStaff))
        names.prepend(kStaff);
    return names;
}

QStringList editGroupChoices(const QList<DirectoryGroup>& groups, const QString& primaryGroup) {
    QStringList names = groupChoices(groups);
    if (!primaryGroup.isEmpty() && !names.contains(primaryGroup))
        names.prepend(primaryGroup);
    return names;
}

QString createResolvedPrimaryGroupID(const QList<DirectoryGroup>& groups, const QString& primaryGroup) {
    // No quiet "20": a name without an id (a listed group whose record has none) gives no id, and the sheet waits.
    return resolvedWithoutFallback(groups, primaryGroup).value_or(QString());
}

QString editResolvedPrimaryGroupID(const QList<DirectoryGroup>& groups, const QString& primaryGroup,
                                   const QString& storedPrimaryGroup) {
    // The stored text unchanged, even when it is no id ("—" for a record that could not be read): the sheet then
    // refuses to save rather than quietly moving the user into another group.
    return resolvedWithoutFallback(groups, primaryGroup).value_or(storedPrimaryGroup);
}

QString initialEditChoice(const QList<DirectoryGroup>& groups, const QString& storedPrimaryGroup) {
    for (const DirectoryGroup& g : groups)
        if (QString::number(g.gid) == storedPrimaryGroup)
            return g.shortName;
    if (storedPrimaryGroup == kStaffID)
        return kStaff;
    return storedPrimaryGroup;
}

} // namespace PrimaryGroupChoice
