/*
 * Builds a fixed-size row of chips, one per item, and keeps the chosen value as a QVariant that is
 * compared with each item's value. A click sets the selection first and is then announced through
 * chipClicked; setSelection alone emits nothing. Each chip runs its own fade, whose progress sets
 * the strength of its fill and edge. m_chips and m_items share their indexes, so they must stay in
 * step.
 */
#include "Views/Components/FilterChipBar.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/ControlText.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

namespace {

// One chip: its text at its ideal width, padded 12 x 6, with the accent highlight faded in over 0.15 s.
class Chip : public QAbstractButton {
public:
    Chip(const QString& title, QColor accent, QWidget* parent) : QAbstractButton(parent), m_accent(accent) {
        ControlText::set(this, title);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        m_fade.setDuration(150);
        m_fade.setEasingCurve(QEasingCurve::OutCubic);
        connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toReal();
            update();
        });
    }

    bool isSelectedChip() const { return m_selected; }
    void setSelectedChip(bool selected, bool animated) {
        if (selected == m_selected)
            return;
        m_selected = selected;
        // A fade still running would go on writing m_progress over the value set below.
        m_fade.stop();
        if (animated) {
            // Starts from the progress reached so far: a chip deselected at 0.4 fades from 0.4 to
            // 0 instead of jumping to 1 first.
            m_fade.setStartValue(m_progress);
            m_fade.setEndValue(selected ? 1.0 : 0.0);
            m_fade.start();
        } else {
            m_progress = selected ? 1.0 : 0.0;
        }
        updateGeometry();
        update();
    }

    QSize sizeHint() const override {
        // Measured in the heavier selected font whatever the state, so the chip keeps its width
        // when the selection moves.
        const QFontMetrics fm(fontFor(true));
        return {fm.horizontalAdvance(ControlText::shown(text())) + 24, fm.height() + 12};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (m_progress > 0.0) {
            p.fillPath(Drawing::roundedRect(r, 7), SystemColors::withOpacity(m_accent, 0.12 * m_progress));
            Drawing::strokeInside(p, r, 7, SystemColors::withOpacity(m_accent, 0.28 * m_progress));
        }
        p.setFont(fontFor(m_selected));
        // The text colour is picked against the tint at its full 0.12, and switches at once with
        // the selection instead of following the fade.
        p.setPen(m_selected ? SystemColors::readable(m_accent, SystemColors::withOpacity(m_accent, 0.12))
                            : SystemColors::secondaryLabel());
        p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, ControlText::shown(text()));
    }

    // Clicks in the cut-off corners outside the rounded shape do not count.
    bool hitButton(const QPoint& pos) const override { return Drawing::roundedRect(rect(), 7).contains(pos); }

private:
    static QFont fontFor(bool selected) {
        return TextStyles::systemFont(12, selected ? QFont::DemiBold : QFont::Medium, TextStyles::Design::rounded);
    }

    QColor m_accent;
    bool m_selected = false;
    qreal m_progress = 0.0;
    QVariantAnimation m_fade;
};

} // namespace

FilterChipBar::FilterChipBar(QList<Item> items, QVariant selection, QColor accent, QWidget* parent)
    : QWidget(parent), m_items(std::move(items)), m_selection(std::move(selection)), m_accent(accent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    // Holds the bar at the row's size hint, so it is not stretched by what contains it.
    row->setSizeConstraint(QLayout::SetFixedSize);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        auto* chip = new Chip(m_items[i].title, m_accent, this);
        chip->setObjectName(QStringLiteral("chip%1").arg(i));
        // Set without a fade, so the first choice is fully highlighted from the first paint.
        chip->setSelectedChip(m_items[i].value == m_selection, false);
        // Copied into the click handler, which then depends on neither the loop index nor the
        // list.
        const QVariant value = m_items[i].value;
        connect(chip, &QAbstractButton::clicked, this, [this, value] {
            setSelection(value);
            emit chipClicked(value);
        });
        row->addWidget(chip, 0, Qt::AlignVCenter);
        m_chips.append(chip);
    }
    if (m_items.isEmpty())
        setMinimumSize(8, 8);
}

// A value that no item holds leaves every chip unselected. The fade runs only while the bar is
// visible; a hidden bar takes the end state directly.
void FilterChipBar::setSelection(const QVariant& value) {
    m_selection = value;
    for (qsizetype i = 0; i < m_chips.size(); ++i)
        static_cast<Chip*>(m_chips[i])->setSelectedChip(m_items[i].value == m_selection, isVisible());
}

bool FilterChipBar::isChipSelected(int index) const {
    // value() gives null for an index out of range, which reads as not selected. The cast holds
    // because the constructor appends nothing but Chips.
    const auto* chip = static_cast<const Chip*>(m_chips.value(index));
    return chip && chip->isSelectedChip();
}

void FilterChipBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(Drawing::roundedRect(r, 10), SystemColors::withOpacity(SystemColors::controlBackground(), 0.85));
    Drawing::strokeInside(p, r, 10, SystemColors::withOpacity(SystemColors::separator(), 0.45));
}
