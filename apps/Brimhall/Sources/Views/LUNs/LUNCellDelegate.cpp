/*
 * Paints two columns of the LUN table itself and leaves the others to the base class. paint() and
 * sizeHint() share the same insets, fonts and wrapping, so the room a cell asks for is the room
 * its text is drawn in; a change to one has to be made in the other. The static helpers decide the
 * dot, the word and the row height, and noteLines wraps the note for both measuring and painting.
 * The table must use a LUNTableModel directly, since both methods cast the index's model to reach
 * the LUN.
 */
#include "Views/LUNs/LUNCellDelegate.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/SelectedRow.h"
#include "Views/Components/StatusLights.h"
#include "Views/LUNs/LUNTableModel.h"

#include <QPainter>

namespace {

// A note this long in lines at the narrowest column is cut at its last line all the same.
constexpr int kMostNoteLines = 8;
// The label cell's insets as paint() leaves them.
constexpr int kLeftInset = 6;
constexpr int kRightInset = 4;

} // namespace

LUNCellDelegate::LUNCellDelegate(LanguageManager* lang, QObject* parent)
    : CachedTextItemDelegate(parent), m_lang(lang) {}

StatusLight::Kind LUNCellDelegate::lightKind(const XsanLUN& lun) {
    return StatusLights::of(lun);
}

// The order of the tests matters: a note or a warning comes first, so an offline LUN that carries
// a note reads "insp.anomaly" and not "insp.offline".
QString LUNCellDelegate::statusWordKey(const XsanLUN& lun) {
    if (lun.note || lun.status == LUNStatus::warning)
        return QStringLiteral("insp.anomaly");
    if (lun.status == LUNStatus::offline)
        return QStringLiteral("insp.offline");
    return {};
}

int LUNCellDelegate::rowHeight() {
    return heightForNoteLines(2);
}

// Adds the label's line, a gap of 2, the note lines with 1 pixel between them and 8 for the room
// around, but gives no less than 40. With a label line of 16 and note lines of 13, two lines make
// 16 + 2 + 2 * 14 + 8 = 54.
int LUNCellDelegate::heightForNoteLines(int lines) {
    const QFontMetrics fm(TextStyles::font(TextStyles::Style::body));
    const QFontMetrics nm(TextStyles::font(TextStyles::Style::caption2));
    return qMax(40, fm.height() + 2 + lines * (nm.height() + 1) + 8);
}

QStringList LUNCellDelegate::noteLines(const XsanLUN& lun, int columnWidth) const {
    if (!lun.note)
        return {};
    // The insets come off first, so a column of 220 wraps the note at 210, the width paint() has
    // for it.
    return m_text.clampedLines(lun.note->render(), TextStyles::font(TextStyles::Style::caption2),
                               columnWidth - kLeftInset - kRightInset, kMostNoteLines);
}

// Counting at least two lines keeps the row at rowHeight() or more, whether the note is short or
// there is none.
int LUNCellDelegate::labelCellHeight(const XsanLUN& lun, int columnWidth) const {
    return heightForNoteLines(qMax(2, int(noteLines(lun, columnWidth).size())));
}

void LUNCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // With another model, a proxy included, the cast gives null and the cell is painted as
    // ordinary text.
    const auto* model = qobject_cast<const LUNTableModel*>(index.model());
    if (!model || (index.column() != LUNTableModel::status && index.column() != LUNTableModel::label)) {
        CachedTextItemDelegate::paint(painter, option, index);
        return;
    }
    const XsanLUN& lun = model->lunAt(index.row());
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The text is emptied so that the steps which paint the cell's ground do not write it as well;
    // it is drawn further down in this method's own layout.
    opt.text.clear();
    if (!paintPlainText(painter, opt))
        SelectedRow::paintBackground(painter, opt);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect.adjusted(kLeftInset, 2, -kRightInset, -2);
    if (index.column() == LUNTableModel::status) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(StatusLight::color(lightKind(lun)));
        // The dot is 9 wide, so 4.5 is taken from the middle. QRect::center() works in whole
        // pixels and gives 10 for a cell from 0 to 21 high, whose middle is 10.5; the 0.5 makes up
        // for that.
        painter->drawEllipse(QRectF(cell.left(), cell.center().y() - 4.5 + 0.5, 9, 9));
        const QString key = statusWordKey(lun);
        if (!key.isEmpty()) {
            painter->setFont(TextStyles::font(TextStyles::Style::caption2, QFont::DemiBold));
            painter->setPen(SelectedRow::tone(option, key == QStringLiteral("insp.anomaly")
                                                          ? XsanTheme::statusWarning()
                                                          : XsanTheme::statusOffline()));
            // The word starts 15 to the right: 9 for the dot and 6 of space. sizeHint() adds the
            // same 15.
            m_text.draw(painter, QRect(cell.left() + 15, cell.top(), cell.width() - 15, cell.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, m_lang->t(key));
        }
    } else {
        const bool empty = lun.label.isEmpty();
        QFont font = TextStyles::font(TextStyles::Style::body);
        font.setItalic(empty);
        // A missing label and a LUN with a warning are both shown in the quieter colour; only the
        // placeholder is italic as well.
        const QColor color = (empty || lun.hasWarning()) ? SystemColors::secondaryLabel() : SystemColors::label();
        const QString text = empty ? m_lang->t(QStringLiteral("luns.unlabeledDash")) : lun.label;
        const int lineHeight = QFontMetrics(font).height();
        const QFont noteFont = TextStyles::font(TextStyles::Style::caption2);
        const int noteHeight = QFontMetrics(noteFont).height();
        // Wrapped at word boundaries; the row is as tall as the lines (see labelCellHeight), so none is cut but
        // one longer than a row can ever be.
        const int roomForLines = qMax(1, (cell.height() - lineHeight - 2) / (noteHeight + 1));
        QStringList noteLines = this->noteLines(lun, option.rect.width());
        // The first wrapping may hold more lines than this row does, so it is done again with the
        // row's own limit. In a row of 54 the cell is 50 high, and with lines of 16 and 13 there
        // is room for (50 - 16 - 2) / 14 = 2.
        if (noteLines.size() > roomForLines && lun.note)
            noteLines = m_text.clampedLines(lun.note->render(), noteFont, cell.width(), roomForLines);
        // Label and note are centred as one block; without a note the gap of 2 is left out too, so
        // the label alone sits in the middle.
        const int block = lineHeight + int(noteLines.size()) * (noteHeight + 1) + (noteLines.isEmpty() ? 0 : 2);
        int y = cell.center().y() - block / 2;
        painter->setFont(font);
        painter->setPen(SelectedRow::tone(option, color));
        // Not clipped to the line's box: underscores hang below it.
        m_text.draw(painter, QRect(cell.left(), y, cell.width(), lineHeight),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, m_text.elided(text, font, cell.width()));
        y += lineHeight + 2;
        painter->setFont(noteFont);
        painter->setPen(SelectedRow::tone(option, XsanTheme::statusWarning()));
        for (const QString& line : noteLines) {
            m_text.draw(painter, QRect(cell.left(), y, cell.width(), noteHeight),
                        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, line);
            y += noteHeight + 1;
        }
    }
    painter->restore();
}

QSize LUNCellDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = CachedTextItemDelegate::sizeHint(option, index);
    const auto* model = qobject_cast<const LUNTableModel*>(index.model());
    if (!model)
        return size;
    const XsanLUN& lun = model->lunAt(index.row());
    constexpr int kInsets = kLeftInset + kRightInset;
    if (index.column() == LUNTableModel::status) {
        const QString key = statusWordKey(lun);
        const int word = key.isEmpty() ? 0
                                       : QFontMetrics(TextStyles::font(TextStyles::Style::caption2, QFont::DemiBold))
                                             .horizontalAdvance(m_lang->t(key));
        // Insets of 10 and the dot's 15 make 25 for a LUN without a word.
        size.setWidth(kInsets + 15 + word);
    } else if (index.column() == LUNTableModel::label) {
        QFont font = TextStyles::font(TextStyles::Style::body);
        // The placeholder is measured in italics because paint() draws it so, and its width may
        // differ from the upright text.
        font.setItalic(lun.label.isEmpty());
        const QString text = lun.label.isEmpty() ? m_lang->t(QStringLiteral("luns.unlabeledDash")) : lun.label;
        int width = QFontMetrics(font).horizontalAdvance(text);
        // The note asks for the width it reads whole in on two lines; where the table has less, it wraps to more.
        if (lun.note)
            width = qMax(width,
                         m_text.narrowestWidth(lun.note->render(), TextStyles::font(TextStyles::Style::caption2), 2));
        // The row's height is settled separately: a note wider than the column it gets is wrapped,
        // and the height then follows from the width in the option.
        size.setWidth(kInsets + width + 1);
        // Given its column's width, the cell is as tall as its note wrapped there.
        if (option.rect.width() > 0)
            size.setHeight(qMax(size.height(), labelCellHeight(lun, option.rect.width())));
    }
    return size;
}
