/*
 * Draws a clickable card from a small painted radio mark and two labels, on a background and
 * border painted by the card itself. The selected state is fixed at construction and handed to the
 * mark as well, so the two agree. Sizes come from the layout set up in the constructor, which the
 * size methods use without a null check.
 */
#include "Views/Wizards/ConfigureSANModeCard.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The radio mark of a mode card: a ring, filled with a centre dot when selected.
class RadioMark : public QWidget {
public:
    RadioMark(bool selected, QWidget* parent) : QWidget(parent), m_selected(selected) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the pen: 18 less 1.5 on each side gives a ring 15 wide, and
        // half the 1.5 pen reaches 0.75 beyond it, still inside the widget.
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor color = m_selected ? XsanTheme::accent() : SystemColors::secondaryLabel();
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            // This overload takes radii, so a ring 15 wide gives a dot of radius 15 * 0.28 = 4.2,
            // about 8.4 across.
            p.drawEllipse(ring.center(), ring.width() * 0.28, ring.height() * 0.28);
        }
    }

private:
    bool m_selected;
};

} // namespace

ConfigureSANModeCard::ConfigureSANModeCard(const QString& title, const QString& detail, bool selected, QWidget* parent)
    : QAbstractButton(parent), m_selected(selected) {
    // A click only emits clicked; it does not toggle a checked state, since the choice is held
    // outside the card.
    setCheckable(false);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    auto* markColumn = new QVBoxLayout;
    markColumn->setContentsMargins(0, 2, 0, 0);
    auto* mark = new RadioMark(selected, this);
    mark->setObjectName(QStringLiteral("modeCardMark"));
    markColumn->addWidget(mark);
    // Keeps the mark at the top, beside the title, when a wrapped detail makes the card taller.
    markColumn->addStretch(1);
    row->addLayout(markColumn);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleLabel = new ThemedLabel(
        title, TextStyles::font(TextStyles::Style::headline), [] { return SystemColors::label(); }, this);
    auto* detailLabel = new ThemedLabel(
        detail, TextStyles::font(TextStyles::Style::callout), [] { return SystemColors::secondaryLabel(); }, this);
    detailLabel->setWordWrap(true);
    for (QLabel* l : {static_cast<QLabel*>(titleLabel), static_cast<QLabel*>(detailLabel)}) {
        // Mouse events over the text go to the card, so the whole surface acts as one button.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Inside a button a label would otherwise draw in the button's text colour.
        l->setForegroundRole(QPalette::WindowText);
        texts->addWidget(l);
    }
    row->addLayout(texts, 1);
}

QSize ConfigureSANModeCard::sizeHint() const {
    return layout()->totalSizeHint();
}

QSize ConfigureSANModeCard::minimumSizeHint() const {
    return layout()->totalMinimumSize();
}

// The detail text wraps, so a narrower card needs more lines and more height; the layout works
// this out for the given width.
int ConfigureSANModeCard::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

void ConfigureSANModeCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(Drawing::roundedRect(r, 10), SystemColors::controlBackground());
    if (m_selected)
        Drawing::strokeInside(p, r, 10, XsanTheme::accent(), 2.0);
    else
        Drawing::strokeInside(p, r, 10, SystemColors::separator(), 1.0);
}
