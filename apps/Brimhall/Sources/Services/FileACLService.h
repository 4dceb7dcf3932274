// The one writer of file ACLs: replaces an item's explicit entries with a given list through chmod.
#pragma once

#include "Models/DirectoryModel.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

class AuthSession;

namespace FileACLService {

// Replaces the explicit entries of `path` (a platform path) with the list's non-inherited entries, in list
// order, and leaves the entries the item inherits as they are. Each chmod run is tried as the user and repeated
// as root when that fails and privileges are ready; no run follows a link, and each is for the file checked
// first (an item replaced meanwhile ends the write, nothing more written to it). Raises BackendError, before
// anything is run, when the path is missing or a symbolic link, an entry grants nothing or names a principal
// chmod would misread, or the item's current ACL cannot be read or holds entries this system cannot represent.
// The first chmod run that fails ends the write: the entries the item had are put back first and that run's
// error is raised, saying also when they could not all be put back. `auth` may be null.
QCoro::Task<void> applyACL(QString path, QList<ACLEntry> entries, AuthSession* auth);

// What the item's explicit ACL holds now, read again, as a line for the status: the entries in chmod's syntax.
// Blocking.
QString describeHeld(const QString& path);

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
