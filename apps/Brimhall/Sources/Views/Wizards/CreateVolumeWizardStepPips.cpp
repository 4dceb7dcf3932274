/*
 * Draws a row of capsules whose places, widths and colours all follow from the count and the
 * current index: pipRect and pipColor work out one capsule each, paintEvent fills them, and
 * setCurrent stores the new index and asks for a repaint.
 */
#include "Views/Wizards/CreateVolumeWizardStepPips.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"

#include <QPainter>

namespace {

constexpr qreal kHeight = 8;
constexpr qreal kNarrow = 8;
constexpr qreal kWide = 18;
constexpr qreal kSpacing = 6;

} // namespace

CreateVolumeWizardStepPips::CreateVolumeWizardStepPips(int count, int current, QWidget* parent)
    : QWidget(parent), m_count(count), m_current(current) {
    setObjectName(QStringLiteral("wizardStepPips"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void CreateVolumeWizardStepPips::setCurrent(int current) {
    if (current == m_current)
        return;
    m_current = current;
    update();
}

QRectF CreateVolumeWizardStepPips::pipRect(int index) const {
    qreal x = 0;
    // The wide pip pushes those after it along: with m_current 1, pip 2 starts at 8 + 6 + 18 + 6 =
    // 38.
    for (int i = 0; i < index; ++i)
        x += (i == m_current ? kWide : kNarrow) + kSpacing;
    const qreal y = (height() - kHeight) / 2;
    return {x, y, index == m_current ? kWide : kNarrow, kHeight};
}

QColor CreateVolumeWizardStepPips::pipColor(int index) const {
    return index <= m_current ? XsanTheme::accent() : SystemColors::withOpacity(SystemColors::secondaryLabel(), 0.25);
}

QSize CreateVolumeWizardStepPips::sizeHint() const {
    // One wide pip whatever the current step, so the size hint holds still as the wizard advances:
    // four steps give 18 + 24 + 18 = 60.
    const qreal width = kWide + (m_count - 1) * kNarrow + (m_count - 1) * kSpacing;
    return {int(std::ceil(width)), int(kHeight) + 4};
}

void CreateVolumeWizardStepPips::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_count; ++i)
        p.fillPath(Drawing::capsule(pipRect(i)), pipColor(i));
}
