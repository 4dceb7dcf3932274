// The rules that let the user sheets pick a primary group by short name while the directory stores a group id.
#pragma once

#include "Models/DirectoryModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace PrimaryGroupChoice {

// The picker's names: the listed groups' short names in order (or "staff", "admin" when none is listed), with
// "staff" put in front when missing.
QStringList groupChoices(const QList<DirectoryGroup>& groups);
// The edit sheet's list: as above, with the current choice in front when it is not offered otherwise.
QStringList editGroupChoices(const QList<DirectoryGroup>& groups, const QString& primaryGroup);

// The group id sent for a chosen name: a listed group's positive gid, the built-in ids of "staff" and "admin", a
// name that is itself a decimal id, else none (empty).
QString createResolvedPrimaryGroupID(const QList<DirectoryGroup>& groups, const QString& primaryGroup);
// The same for an existing user; the last fallback is the user's stored text, which may be no decimal id.
QString editResolvedPrimaryGroupID(const QList<DirectoryGroup>& groups, const QString& primaryGroup,
                                   const QString& storedPrimaryGroup);

// The name the edit sheet's picker starts on for a stored group id.
QString initialEditChoice(const QList<DirectoryGroup>& groups, const QString& storedPrimaryGroup);

// An optional sign and ASCII digits only, within the signed 64-bit range.
bool isDecimalID(const QString& text);

} // namespace PrimaryGroupChoice
