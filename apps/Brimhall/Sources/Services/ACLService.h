// File ACLs as the store drives them: an item's entries read and written, and what it holds described. The live
// one reads with the host's tools and writes through FileACLService; a fake stands in for it in the store's tests.
#pragma once

#include "Localization/UiText.h"
#include "Models/DirectoryModel.h"
#include "Platform/HeldFolder.h"
#include "Services/ReadResult.h"

#include <QList>
#include <QString>

#include <optional>
#include <qcoro/qcorotask.h>

class ACLService {
public:
    virtual ~ACLService() = default;

    // Replaces the item's explicit entries, as FileACLService::applyACL does, and raises what it raises.
    virtual QCoro::Task<void> apply(QString path, QList<ACLEntry> entries,
                                    std::optional<Platform::FileIdentity> expected = std::nullopt) = 0;
    // The item's entries as read now, or why they cannot be read. Never raises.
    virtual QCoro::Task<ReadResult<QList<ACLEntry>>> readEntries(QString path) = 0;
    // What the item's explicit ACL holds now, as a line for the status. Never raises.
    virtual QCoro::Task<UiText> describeHeld(QString path) = 0;
};
