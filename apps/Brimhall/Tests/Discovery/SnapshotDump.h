// A snapshot as reviewable text: one line per object, values that depend on the machine or the clock masked.
#pragma once

#include "Services/SnapshotData.h"

#include <QDateTime>
#include <QString>

namespace SnapshotDump {

// Entries dated at or after `takenFrom` show "<now>"; the unified log's own time stamps show "<time>".
QString dump(const SnapshotData& snapshot, const QDateTime& takenFrom);

// Compares with DISCOVERY_EXPECTED_DIR/<name>; with DISCOVERY_UPDATE_EXPECTED=1 in the environment the file
// is (re)written instead. Returns an empty text when equal, else a description of the first difference.
QString compareWithExpected(const QString& actual, const QString& name);

} // namespace SnapshotDump
