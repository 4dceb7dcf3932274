// Draws the LUN table's status cell (dot and Issue / Offline word) and label cell (label, or the unlabelled
// placeholder, over the LUN's note).
#pragma once

#include "Models/StorageModel.h"
#include "Theme/StatusLight.h"
#include "Views/Components/CachedTextItemDelegate.h"
#include "Views/Components/CachedTextPainter.h"

class LanguageManager;

class LUNCellDelegate : public CachedTextItemDelegate {
    Q_OBJECT
public:
    explicit LUNCellDelegate(LanguageManager* lang, QObject* parent = nullptr);

    // The status cell's dot: idle while unlabelled, else the LUN's status.
    static StatusLight::Kind lightKind(const XsanLUN& lun);
    // The status cell's word: "insp.anomaly", "insp.offline" or nothing.
    static QString statusWordKey(const XsanLUN& lun);

    // The height of a row: the label over two lines of note, with room above and below.
    static int rowHeight();
    // The height of a row whose note takes `lines` lines.
    static int heightForNoteLines(int lines);
    // The LUN's note wrapped at word boundaries in a label column `columnWidth` wide.
    QStringList noteLines(const XsanLUN& lun, int columnWidth) const;
    // The height the label cell needs in a column `columnWidth` wide: two lines of note, or as many as it wraps to.
    int labelCellHeight(const XsanLUN& lun, int columnWidth) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The status cell is as wide as its dot and word, the label cell as its label or note; given the column's width
    // (a valid option rect), the label cell is as tall as its note wrapped there.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    LanguageManager* m_lang;
    mutable CachedTextPainter m_text;
};
