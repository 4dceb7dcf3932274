// The one writer of file ACLs: replaces an item's explicit entries with a given list through chmod.
#pragma once

#include "Models/DirectoryModel.h"

#include <QList>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

class AuthSession;

namespace FileACLService {

// Clears the explicit ACL of `path` (a platform path) and adds the non-inherited entries in list order, each
// chmod run tried as the user and repeated as root when that fails and privileges are ready. Raises
// BackendError when the path is missing, an entry grants nothing, or an entry cannot be written; in the last
// case the entries the item had before are written back first (best effort). `auth` may be null.
QCoro::Task<void> applyACL(QString path, QList<ACLEntry> entries, AuthSession* auth);

// The rights words of chmod's ACL syntax in their fixed order, joined by ","; a folder's entries also carry
// "file_inherit" and "directory_inherit". An empty set gives "read".
QString chmodRights(const QSet<ACLPermission>& permissions, bool isDirectory);

// "user:NAME allow RIGHTS" / "group:NAME deny RIGHTS", the principal used as given.
QString aclSpec(const ACLEntry& entry, bool isDirectory);

} // namespace FileACLService
