/*
 * Lays a title and its controls in a grid, on one row or stacked on two, and switches when the
 * header's width crosses what one row needs. Resizes and layout requests both check that width
 * against the current arrangement, and only a mismatch rebuilds the grid. The reported minimum
 * width is that of the wider widget plus margins, so a parent layout can shrink the header far
 * enough to stack.
 */
#include "Views/Components/HeaderRow.h"

#include <QEvent>
#include <QGridLayout>

HeaderRow::HeaderRow(QWidget* title, QWidget* controls, QMargins margins, int spacing, QWidget* parent)
    : QWidget(parent), m_title(title), m_controls(controls), m_grid(new QGridLayout(this)) {
    title->setParent(this);
    controls->setParent(this);
    m_grid->setContentsMargins(margins);
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(6);
    // The layout must not hold the header at its one-row width: narrower is what the second row is for.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    arrange();
}

QSize HeaderRow::minimumSizeHint() const {
    const QMargins m = m_grid->contentsMargins();
    const int width = qMax(m_title->minimumSizeHint().width(), m_controls->minimumSizeHint().width());
    return {width + m.left() + m.right(), QWidget::minimumSizeHint().height()};
}

// Title 200, spacing 12, controls 150 and side margins of 16 each give 394: a width of 394 keeps
// one row, 393 stacks.
int HeaderRow::oneRowWidth() const {
    const QMargins m = m_grid->contentsMargins();
    return m_title->sizeHint().width() + m_grid->horizontalSpacing() + m_controls->sizeHint().width() + m.left() +
           m.right();
}

void HeaderRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if ((width() < oneRowWidth()) != m_stacked)
        arrange();
}

bool HeaderRow::event(QEvent* event) {
    // A control that changes its size (a text, a sign-in button for an account name) may change which arrangement fits.
    if (event->type() == QEvent::LayoutRequest && m_placed && (width() < oneRowWidth()) != m_stacked)
        arrange();
    return QWidget::event(event);
}

void HeaderRow::arrange() {
    // The first call comes from the constructor, before the header has been laid out, so it
    // chooses one row whatever width() says.
    m_stacked = m_placed && width() < oneRowWidth();
    m_placed = true;
    m_grid->removeWidget(m_title);
    m_grid->removeWidget(m_controls);
    if (m_stacked) {
        m_grid->addWidget(m_title, 0, 0, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_controls, 1, 0, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 0);
    } else {
        m_grid->addWidget(m_title, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(m_controls, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
        // Column 0 takes the spare width, which keeps the controls at the trailing edge.
        m_grid->setColumnStretch(0, 1);
        m_grid->setColumnStretch(1, 0);
    }
    updateGeometry();
}
