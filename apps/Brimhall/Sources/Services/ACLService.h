// File ACLs as the store drives them: an item's entries read and written, and what it holds described. The live
// one reads with the host's tools and writes with chmod by FileACLService's rules; a fake stands in for it in the
// store's tests. The reads and the write are apart: the store's parts get the write only from an operation.
#pragma once

#include "Localization/UiText.h"
#include "Models/DirectoryModel.h"
#include "Platform/HeldFolder.h"
#include "Services/Outcome.h"

#include <QList>
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

class ACLWrites {
public:
    virtual ~ACLWrites() = default;

    // Replaces the explicit entries of `path` (a platform path) with the list's non-inherited entries, in list
    // order, and leaves the entries the item inherits as they are. The whole ACL is written by one chmod run that
    // reads it from its input, inside the item's folder held from the check on, for the item checked (by device and
    // inode; `expected`, when given, is the identity the caller found). The run is tried as the user and repeated as
    // root when that fails and privileges are ready; it never follows a link, and takes all of the list or none.
    // Raises BackendError, before anything is run, when the path is missing or a symbolic link, is not the expected
    // item, an entry grants nothing or names a principal chmod would misread, or the item's current ACL cannot be
    // read or holds entries this system cannot represent; a failed run raises its error, saying nothing was written.
    virtual QCoro::Task<void> apply(QString path, QList<ACLEntry> entries,
                                    std::optional<Platform::FileIdentity> expected = std::nullopt) = 0;
};

class ACLReads {
public:
    virtual ~ACLReads() = default;

    // The item's entries as read now, or why they cannot be read. Never raises.
    virtual QCoro::Task<Outcome<QList<ACLEntry>>> readEntries(QString path) = 0;
    // What the item's explicit ACL holds now, as a line for the status. Never raises.
    virtual QCoro::Task<UiText> describeHeld(QString path) = 0;
};

class ACLService : public ACLReads, public ACLWrites {};
