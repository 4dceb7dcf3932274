// Numbered LUN labels: a prefix and a counter of at least two digits, never a label some LUN already holds.
#pragma once

#include "Models/StorageModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

// Two disks with one label make the SAN pick either of them for a volume, so every label handed out skips the
// labels the LUNs hold and the ones handed out before, with letter case ignored as the labelling check does.
class LUNLabelNumbering {
public:
    // The labels of `relabelled` LUNs do not count as taken: those LUNs are about to get new ones.
    LUNLabelNumbering(const QString& prefix, const QList<XsanLUN>& luns, const QSet<QUuid>& relabelled = {});

    // The prefix and the next free counter value ("%02d"), trimmed as the labelling trims what it writes.
    QString next();

private:
    bool isTaken(const QString& label) const;

    QString m_prefix;
    int m_counter = 0;
    QSet<QString> m_taken; // case-folded
};
