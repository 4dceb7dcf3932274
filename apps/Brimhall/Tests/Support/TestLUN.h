// The one builder of a disk for the tests; each test sets on the result the fields it reads.
#pragma once

#include "Models/StorageModel.h"

#include <QString>
#include <QUuid>

// A disk with `id` at `devicePath` labelled `label` (labelled exactly when the label is not empty). Discovery gives
// a disk the id stableID("lun:" + devicePath); a test that only needs distinct disks may pass QUuid::createUuid().
inline XsanLUN testLUN(const QUuid& id, const QString& devicePath = {}, const QString& label = {}) {
    XsanLUN l;
    l.id = id;
    l.devicePath = devicePath;
    l.label = label;
    l.isLabeled = !label.isEmpty();
    return l;
}
