// What a file's ACL reads as on disk, for tests. A read that failed (a timed-out listing on a busy machine, say)
// fails the test with its reason; its missing value is never taken.
#pragma once

#include "Services/SystemDiscovery.h"

#include <gtest/gtest.h>

namespace ACLOnDisk {

inline QList<ACLEntry> entries(const QString& path) {
    Outcome<QList<ACLEntry>> read = SystemDiscovery::readACLEntries(path);
    if (!read.ok()) {
        ADD_FAILURE() << "The ACL of " << path.toStdString()
                      << " could not be read: " << read.failure()->render().toStdString();
        return {};
    }
    return std::move(read).value();
}

inline QStringList principals(const QString& path) {
    QStringList names;
    for (const ACLEntry& e : entries(path))
        names << e.principal;
    return names;
}

} // namespace ACLOnDisk
