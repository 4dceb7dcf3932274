// File trees of the mounted Xsan volumes and the ACLs of single items, read without privileges.
#pragma once

#include "Models/DirectoryModel.h"
#include "Services/Outcome.h"
#include "Services/SystemDiscoveryRunner.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace SystemDiscovery {

// One tree per mounted Xsan volume, `maxDepth` levels below the root, at most `maxChildren` per folder.
QList<FileNode> discoverMountedVolumeRoots(int maxDepth, int maxChildren, const ToolRunner& run = hostToolRunner());
// The node of `path` (a platform path) at `depth`, with its visible children when it is a folder.
FileNode buildFileNode(const QString& path, int depth, int maxDepth, int maxChildren, bool readACL,
                       const ToolRunner& run = hostToolRunner());
// Ten characters as a long listing shows them ("drwxr-xr-x"); all dashes after the type when unknown.
QString posixModeString(const std::optional<mode_t>& mode, bool isDirectory);

// One numbered line of an item's ACL listing: the number chmod knows it by, and the entry when the line follows
// the entry grammar (none when this system cannot represent it).
struct ACLListingLine {
    int number = 0;
    std::optional<ACLEntry> entry;
};

// The ACL of one item, from `ls -led` (3 s), in the order the entries apply, or why it could not be read.
Outcome<QList<ACLEntry>> readACLEntries(const QString& path, const ToolRunner& run = hostToolRunner());
// Every numbered line of the item's listing, or why it could not be read (failed, timed out, not UTF-8, a path
// that would make its own name read as entries).
Outcome<QList<ACLListingLine>> readACLListing(const QString& path, const ToolRunner& run = hostToolRunner());
// The same over the listing text: entries are read from the lines after the item's own line.
QList<ACLEntry> parseACLListing(const QString& path, const QString& listing);
QList<ACLListingLine> parseACLListingLines(const QString& path, const QString& listing);
// Rights words of the platform's ACL syntax, comma-separated, to permissions.
QSet<ACLPermission> mapRights(const QString& rights);

} // namespace SystemDiscovery
