/*
 * Shows one pool as a heading over a framed zone and turns dropped text into LUN identifiers. A
 * drop goes from the zone's event handler through line splitting and parsing to the drop callback,
 * and a click on a remove button goes to the other callback. Neither changes the list held here:
 * the owner decides and answers with setLUNs(), which rebuilds the entries. The hover state and
 * the list live in the target, and the zone reads both when it paints.
 */
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"

#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The zone itself: draws its frame and takes the drops.
class DropZone : public QWidget {
public:
    // The target is also the zone's parent, so the plain pointer kept here stays valid for the
    // zone's lifetime.
    explicit DropZone(AffinityDropTarget* target) : QWidget(target), m_target(target) {
        setObjectName(QStringLiteral("affinityDropZone"));
        setAcceptDrops(true);
        setMinimumHeight(72);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool targeted = m_target->isTargeted();
        const qreal width = targeted ? 2.0 : 1.5;
        // A stroke is centred on its path, so the frame is moved in by half the pen width to stay
        // inside the widget. With a pen of 2 the inset is 1 and the path's radius 7, which puts
        // the outer edge at the radius of 8 used by the fill.
        const QRectF r = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        if (targeted)
            p.fillPath(Drawing::roundedRect(QRectF(rect()), 8), SystemColors::withOpacity(XsanTheme::accent(), 0.1));
        QPen pen(targeted ? XsanTheme::accent() : SystemColors::withOpacity(SystemColors::secondaryLabel(), 0.45),
                 width);
        // Only an empty pool has a dashed frame. Qt measures dashes in pen widths, so dividing by
        // the width keeps them 5 long with gaps of 4, whether the pen is 1.5 or 2.
        if (m_target->luns().isEmpty())
            pen.setDashPattern({5.0 / width, 4.0 / width});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(Drawing::roundedRect(r, 8 - width / 2));
    }
    void dragEnterEvent(QDragEnterEvent* event) override {
        // Any text is let in at this point; whether it holds identifiers is found out only at the
        // drop. A drag without text is left unaccepted and does not light up the zone.
        if (!event->mimeData()->hasText())
            return;
        m_target->setTargeted(true);
        event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        if (event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { m_target->setTargeted(false); }
    void dropEvent(QDropEvent* event) override {
        // Qt sends no leave event after a drop, so the highlight has to be cleared here.
        m_target->setTargeted(false);
        if (m_target->dropStrings(AffinityDropTarget::itemsOfDroppedText(event->mimeData()->text())))
            event->acceptProposedAction();
        else
            event->ignore();
    }

private:
    AffinityDropTarget* m_target;
};

} // namespace

AffinityDropTarget::AffinityDropTarget(const QString& title, const QString& subtitle, const QString& emptyDropText,
                                       const QString& removeHelp, std::function<void(const QList<QUuid>&)> onDropLUNIDs,
                                       std::function<void(const QUuid&)> onRemove, QWidget* parent)
    : QWidget(parent), m_title(title), m_emptyDropText(emptyDropText), m_removeHelp(removeHelp),
      m_onDrop(std::move(onDropLUNIDs)), m_onRemove(std::move(onRemove)) {
    setObjectName(QStringLiteral("affinityDropTarget.") + title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(8);
    auto* heading = new QLabel(title, this);
    heading->setFont(TextStyles::font(TextStyles::Style::headline));
    column->addWidget(heading);
    column->addWidget(new ThemedLabel(
        subtitle, TextStyles::font(TextStyles::Style::caption), [] { return SystemColors::secondaryLabel(); }, this));
    m_zone = new DropZone(this);
    m_zoneLayout = new QVBoxLayout(m_zone);
    m_zoneLayout->setContentsMargins(10, 10, 10, 10);
    m_zoneLayout->setSpacing(8);
    m_zoneLayout->setAlignment(Qt::AlignTop);
    column->addWidget(m_zone);
    // The list is still empty, and setLUNs() returns early for an equal list. Without this call a
    // pool that starts empty would not show its hint.
    rebuildEntries();
}

void AffinityDropTarget::setLUNs(const QList<XsanLUN>& luns) {
    // An unchanged list keeps its entry widgets, so repeated refreshes do not replace the remove
    // buttons under the pointer.
    if (luns == m_luns)
        return;
    m_luns = luns;
    rebuildEntries();
}

QList<QUuid> AffinityDropTarget::parseDroppedStrings(const QStringList& items) {
    // Accepts the form without braces, in either case, which is what AvailableLUNRow::dragText()
    // produces. QUuid would also read other forms, so the pattern is what keeps them out.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    QList<QUuid> ids;
    // Items that do not match are skipped without failing the rest, so one identifier among other
    // lines still counts.
    for (const QString& item : items)
        if (form.match(item).hasMatch())
            ids.append(QUuid::fromString(item));
    return ids;
}

bool AffinityDropTarget::dropStrings(const QStringList& items) {
    const QList<QUuid> ids = parseDroppedStrings(items);
    if (ids.isEmpty())
        return false;
    // The result says only that identifiers were found; it does not tell whether the callback
    // placed them.
    if (m_onDrop)
        m_onDrop(ids);
    return true;
}

QStringList AffinityDropTarget::itemsOfDroppedText(const QString& text) {
    // Handles both kinds of line ending: "A\r\nB" splits into "A\r" and "B" and ends as "A" and
    // "B". A closing line break leaves an empty last item, which the parser drops.
    QStringList items = text.split(QLatin1Char('\n'));
    for (QString& item : items)
        if (item.endsWith(QLatin1Char('\r')))
            item.chop(1);
    return items;
}

void AffinityDropTarget::setTargeted(bool targeted) {
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    m_zone->update();
}

void AffinityDropTarget::rebuildEntries() {
    // Taking an item gives up the layout's hold on it but does not delete its widget. The widget
    // is hidden at once and deleted later, because a remove button's click can lead back here
    // through the callback and setLUNs() while that button is still sending its signal.
    while (QLayoutItem* item = m_zoneLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (m_luns.isEmpty()) {
        auto* empty = new ThemedLabel(
            m_emptyDropText, TextStyles::font(TextStyles::Style::caption),
            [] { return SystemColors::secondaryLabel(); }, m_zone);
        empty->setObjectName(QStringLiteral("affinityEmptyText"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(56);
        m_zoneLayout->addWidget(empty);
    }
    for (const XsanLUN& lun : std::as_const(m_luns)) {
        auto* entry = new QWidget(m_zone);
        entry->setObjectName(QStringLiteral("affinityEntry"));
        entry->setAttribute(Qt::WA_StyledBackground, true);
        const QColor fill = SystemColors::withOpacity(SystemColors::label(), 0.05);
        // The name selector keeps the fill and the round corners to the entry itself, so the
        // labels inside do not take them on. Alpha is given from 0 to 255.
        entry->setStyleSheet(
            QStringLiteral("#affinityEntry { background-color: rgba(%1,%2,%3,%4); border-radius: 6px; }")
                .arg(fill.red())
                .arg(fill.green())
                .arg(fill.blue())
                .arg(fill.alpha()));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(8);
        row->addWidget(new SymbolImage(
            QStringLiteral("internaldrive"), 16, [] { return SystemColors::label(); }, entry));
        auto* label = new QLabel(lun.label, entry);
        label->setObjectName(QStringLiteral("affinityEntryLabel"));
        row->addWidget(label);
        row->addWidget(new ThemedLabel(
            ByteCountText::format(lun.size), TextStyles::font(TextStyles::Style::caption),
            [] { return SystemColors::secondaryLabel(); }, entry));
        row->addStretch(1);
        auto* remove = new QToolButton(entry);
        remove->setObjectName(QStringLiteral("affinityRemove"));
        remove->setAutoRaise(true);
        remove->setIcon(
            SymbolIcons::tintedIcon(QStringLiteral("xmark.circle.fill"), 14, SystemColors::secondaryLabel()));
        remove->setToolTip(m_removeHelp);
        // Copied for the handler, because the list that the loop variable refers to may be
        // replaced before the click.
        const QUuid id = lun.id;
        connect(remove, &QToolButton::clicked, this, [this, id] {
            if (m_onRemove)
                m_onRemove(id);
        });
        row->addWidget(remove);
        m_zoneLayout->addWidget(entry);
    }
    // The frame is dashed or solid depending on whether the list is empty, so the zone is
    // repainted along with its entries.
    m_zone->update();
}
