/*
 * Collects the labels in use, case-folded, then counts upward on each call until prefix plus
 * number is free.
 */
#include "Models/LUNLabelNumbering.h"

LUNLabelNumbering::LUNLabelNumbering(const QString& prefix, const QList<XsanLUN>& luns, const QSet<QUuid>& relabelled)
    : m_prefix(prefix) {
    for (const XsanLUN& lun : luns)
        if (lun.isLabeled && !lun.label.trimmed().isEmpty() && !relabelled.contains(lun.id))
            m_taken.insert(lun.label.trimmed().toCaseFolded());
}

QString LUNLabelNumbering::next() {
    QString label;
    do {
        // The counter carries on between calls: with prefix "LUN" and "lun01" taken, the first
        // call returns "LUN02", the next "LUN03".
        ++m_counter;
        label = (m_prefix + QStringLiteral("%1").arg(m_counter, 2, 10, QLatin1Char('0'))).trimmed();
    } while (isTaken(label));
    m_taken.insert(label.toCaseFolded());
    return label;
}

bool LUNLabelNumbering::isTaken(const QString& label) const {
    return m_taken.contains(label.toCaseFolded());
}
