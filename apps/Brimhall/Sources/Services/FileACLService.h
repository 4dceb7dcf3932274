// The one writer of file ACLs: replaces an item's explicit entries with a given list through chmod.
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

// Replaces the explicit entries of `path` (a platform path) with the list's non-inherited entries, in list
// order, and leaves the entries the item inherits as they are. The whole ACL is written by one chmod run that
// reads it from its input, inside the item's folder held from the check on, for the item checked (by device and
// inode; `expected`, when given, is the identity the caller found). The run is tried as the user and repeated as
// root when that fails and privileges are ready; it never follows a link, and takes all of the list or none.
// Raises BackendError, before anything is run, when the path is missing or a symbolic link, is not the expected
// item, an entry grants nothing or names a principal chmod would misread, or the item's current ACL cannot be
// read or holds entries this system cannot represent; a failed run raises its error, saying nothing was written.
// `auth` may be null.
QCoro::Task<void> applyACL(QString path, QList<ACLEntry> entries, AuthSession* auth,
                           std::optional<Platform::FileIdentity> expected = std::nullopt);

// What the item's explicit ACL holds now, read again, as a line for the status: the entries in chmod's syntax.
// Blocking.
UiText describeHeld(const QString& path);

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
