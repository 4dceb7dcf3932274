// One storage pool of the Create Volume wizard: its heading, the LUNs placed in it with a remove button each, and
// a drop zone that takes dragged text and keeps the items that are LUN identifiers.
#pragma once

#include "Models/StorageModel.h"

#include <QList>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

class AffinityDropTarget : public QWidget {
    Q_OBJECT
public:
    AffinityDropTarget(const QString& title, const QString& subtitle, const QString& emptyDropText,
                       const QString& removeHelp, std::function<void(const QList<QUuid>&)> onDropLUNIDs,
                       std::function<void(const QUuid&)> onRemove, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setLUNs(const QList<XsanLUN>& luns);
    const QList<XsanLUN>& luns() const { return m_luns; }
    bool isTargeted() const { return m_targeted; }
    // The drop zone (heading and subheading are not part of it).
    QWidget* zone() const { return m_zone; }

    // The dropped strings that are identifiers in the standard text form, in order, duplicates kept.
    static QList<QUuid> parseDroppedStrings(const QStringList& items);
    // Hands the parsed identifiers to the pool; false (the drop refused) when none parsed.
    bool dropStrings(const QStringList& items);
    // The items of one dropped text: one per line.
    static QStringList itemsOfDroppedText(const QString& text);
    void setTargeted(bool targeted);

private:
    void rebuildEntries();

    QString m_title;
    QString m_emptyDropText;
    QString m_removeHelp;
    std::function<void(const QList<QUuid>&)> m_onDrop;
    std::function<void(const QUuid&)> m_onRemove;
    QList<XsanLUN> m_luns;
    bool m_targeted = false;
    QWidget* m_zone = nullptr;
    QVBoxLayout* m_zoneLayout = nullptr;
};
