// The rules of the one writer of file ACLs (LiveACLService::apply), which replaces an item's explicit entries
// with a given list through chmod.
#pragma once

#include "Localization/UiText.h"
#include "Models/DirectoryModel.h"
#include "Platform/HeldFolder.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

class AuthSession;

namespace FileACLService {

// A folder's entries as a file below it takes them: an entry that applies only to what inherits it is left out
// (on a file it would apply to the file itself), and the inheritance words of the others are dropped.
QList<ACLEntry> entriesForFile(const QList<ACLEntry>& folderEntries);

// The rights words of chmod's ACL syntax in their fixed order, joined by ","; a folder's entries also carry
// "file_inherit" and "directory_inherit". An empty set gives "read".
QString chmodRights(const QSet<ACLPermission>& permissions, bool isDirectory);

// "user:NAME allow RIGHTS" / "group:NAME deny RIGHTS", the principal used as given. An entry read from disk and
// left as it was keeps the rights words it was listed with; an edited one keeps the words of the rights it still
// holds and its own inheritance words, and gains those of the rights added. A new entry on a folder gets the two
// inheritance words.
QString aclSpec(const ACLEntry& entry, bool isDirectory);

} // namespace FileACLService
