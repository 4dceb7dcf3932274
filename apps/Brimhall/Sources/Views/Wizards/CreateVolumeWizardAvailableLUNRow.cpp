/*
 * Paints one available LUN and turns input into clicked() or into a drag that carries the LUN's
 * identifier as text. A left press only arms the row: moving far enough starts a drag and disarms
 * it, while releasing inside the row reports a click, so one press never gives both. Space reports
 * the same signal as a click. The handlers here leave the selection alone and leave it to the
 * listener to act on.
 */
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"

#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemeStyle.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Used for both the size hints and the painting, so a change moves the two together.
constexpr int kPadX = 10;
constexpr int kPadY = 8;
constexpr int kIcon = 16;

} // namespace

AvailableLUNRow::AvailableLUNRow(const XsanLUN& lun, bool isSelected, QWidget* parent)
    : QWidget(parent), m_lun(lun), m_selected(isSelected) {
    setObjectName(QStringLiteral("availableLUNRow"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::OpenHandCursor);
    // Without a pointer, Tab reaches the row and Space selects it for the pools' Add buttons; a click selects
    // without taking the focus, so the ring shows only for the keyboard.
    setFocusPolicy(Qt::TabFocus);
}

QString AvailableLUNRow::dragText(const QUuid& id) {
    // The braces are left out because AffinityDropTarget::parseDroppedStrings() refuses an
    // identifier that has them.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString AvailableLUNRow::detailText() const {
    return ByteCountText::format(m_lun.size) + QStringLiteral(" · ") + m_lun.devicePath;
}

QSize AvailableLUNRow::sizeHint() const {
    const QFontMetrics first(TextStyles::font(TextStyles::Style::body, QFont::Medium));
    const QFontMetrics second(TextStyles::font(TextStyles::Style::caption));
    // A label narrower than 120 counts as 120, which gives 20 + 16 + 10 + 120 + 10 + 14 = 190. The
    // detail line is not measured; it is shortened when painted.
    const int width = kPadX * 2 + kIcon + 10 + std::max(first.horizontalAdvance(m_lun.label), 120) + 10 + 14;
    return {width, kPadY * 2 + first.height() + 2 + second.height()};
}

QSize AvailableLUNRow::minimumSizeHint() const {
    // Lets the row shrink to a width of 96, far below its hint, since both text lines are elided
    // to fit.
    return {kPadX * 2 + kIcon + 60, sizeHint().height()};
}

void AvailableLUNRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor fill = m_selected ? SystemColors::withOpacity(XsanTheme::accent(), 0.12)
                                   : SystemColors::withOpacity(SystemColors::label(), 0.04);
    p.fillPath(Drawing::roundedRect(r, 8), fill);
    if (m_selected)
        Drawing::strokeInside(p, QRectF(rect()), 8, SystemColors::withOpacity(XsanTheme::accent(), 0.45), 1.0);
    if (hasFocus())
        ThemeStyle::drawFocusRing(&p, QRectF(rect()), 8);

    const qreal dpr = devicePixelRatioF();
    const QPixmap icon = SymbolIcons::tinted(QStringLiteral("internaldrive.fill"), kIcon, XsanTheme::accent(), dpr);
    if (!icon.isNull())
        p.drawPixmap(QPointF(kPadX, height() / 2.0 - kIcon / 2.0), icon);

    const QFont firstFont = TextStyles::font(TextStyles::Style::body, QFont::Medium);
    const QFont secondFont = TextStyles::font(TextStyles::Style::caption);
    const QFontMetrics fm1(firstFont);
    const QFontMetrics fm2(secondFont);
    const QPixmap handle =
        SymbolIcons::tinted(QStringLiteral("line.3.horizontal"), 12, SystemColors::tertiaryLabel(), dpr);
    // At a width of 200 the text runs from 36 to 168, between the icon and the drag handle, and so
    // gets 132. In a very narrow row the difference would turn negative, hence the floor of 0.
    const int textLeft = kPadX + kIcon + 10;
    const int textRight = width() - kPadX - 12 - 10;
    const int textWidth = std::max(0, textRight - textLeft);
    const int top = (height() - (fm1.height() + 2 + fm2.height())) / 2;
    p.setFont(firstFont);
    p.setPen(SystemColors::label());
    p.drawText(QRect(textLeft, top, textWidth, fm1.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm1.elidedText(m_lun.label, Qt::ElideRight, textWidth));
    p.setFont(secondFont);
    p.setPen(SystemColors::secondaryLabel());
    // Shortened in the middle, so the size at the front and the end of the device path both stay
    // readable.
    p.drawText(QRect(textLeft, top + fm1.height() + 2, textWidth, fm2.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm2.elidedText(detailText(), Qt::ElideMiddle, textWidth));
    if (!handle.isNull())
        p.drawPixmap(QPointF(width() - kPadX - 12, height() / 2.0 - 6), handle);
}

void AvailableLUNRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPos = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void AvailableLUNRow::mouseMoveEvent(QMouseEvent* event) {
    // Small movements during a press still count as a click. With a drag distance of 10, moving 6
    // across and 3 down is 9 and ignored, while 6 and 4 make 10 and start the drag.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Disarmed before the drag begins, so a release that arrives afterwards is not taken for a
    // click.
    m_pressed = false;
    // The drag object takes ownership of the data, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(dragText(m_lun.id));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPixmap preview = dragPreview();
    drag->setPixmap(preview);
    drag->setHotSpot(QPoint(preview.width() / int(preview.devicePixelRatio()) / 2, 10));
    // exec() returns only when the drag is over, and other events are handled in the meantime. The
    // flag marks that span and is cleared before dragEnded(), so a listener that reads it finds
    // the drag finished.
    s_dragging = true;
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    s_dragging = false;
    emit dragEnded();
}

void AvailableLUNRow::mouseReleaseEvent(QMouseEvent* event) {
    // Releasing outside the row cancels the click, as with a button.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
    QWidget::mouseReleaseEvent(event);
}

void AvailableLUNRow::keyPressEvent(QKeyEvent* event) {
    // Space counts only without modifiers, apart from the keypad flag; Shift+Space, for example,
    // goes on to the base class.
    if (event->key() == Qt::Key_Space && !(event->modifiers() & ~Qt::KeypadModifier)) {
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

QPixmap AvailableLUNRow::dragPreview() const {
    const QFont font = TextStyles::font(TextStyles::Style::body);
    const QFontMetrics fm(font);
    const qreal dpr = devicePixelRatioF();
    // The text begins at 30, which is 8 + 16 + 6. A label 100 wide in a font 17 high gives a
    // preview of 138 by 33.
    const QSize size(8 + 16 + 6 + fm.horizontalAdvance(m_lun.label) + 8, 8 + std::max(16, fm.height()) + 8);
    // Allocated in device pixels, then given the ratio so that the painting below can use logical
    // units: at a ratio of 2, 138 by 33 becomes 276 by 66. A new pixmap has undefined content, so
    // it is cleared to keep the area outside the round corners transparent.
    QPixmap pm(size * dpr);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(Drawing::roundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 8),
               SystemColors::withOpacity(SystemColors::controlBackground(), 0.85));
    const QPixmap icon = SymbolIcons::tinted(QStringLiteral("internaldrive"), 16, SystemColors::label(), dpr);
    if (!icon.isNull())
        p.drawPixmap(QPointF(8, size.height() / 2.0 - 8), icon);
    p.setFont(font);
    p.setPen(SystemColors::label());
    p.drawText(QRect(30, 0, size.width() - 30, size.height()), Qt::AlignLeft | Qt::AlignVCenter, m_lun.label);
    return pm;
}
