// Draws the volume tree's name cell (indent, expander, tinted icon, name, status dot, item badge) and its Used
// cell (amount over a usage bar).
#pragma once

#include "Views/Volumes/VolumeRow.h"

#include <QStyledItemDelegate>

class LanguageManager;

class VolumeTreeDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit VolumeTreeDelegate(LanguageManager* lang, QObject* parent = nullptr);
    ~VolumeTreeDelegate() override;

    // The 14 x 14 expander square of a name cell at the given indent level.
    static QRect expanderRect(const QRect& cell, int indent);
    static QColor toneColor(VolumeRow::SymbolTone tone);
    // The "%d items" badge text of a collapsed volume with children; empty when there is none.
    QString badgeText(const VolumeRow& row) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    void paintNameCell(QPainter* p, const QStyleOptionViewItem& option, const VolumeRow& row) const;
    int nameCellWidth(const VolumeRow& row) const;
    void paintUsedCell(QPainter* p, const QStyleOptionViewItem& option, const VolumeRow& row) const;

    LanguageManager* m_lang;
};
