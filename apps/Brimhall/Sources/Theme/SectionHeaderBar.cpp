/*
 * Lays out a mark on the left and a column of title and optional subtitle beside it. The mark
 * paints itself as a tinted tile or as a plain stripe, depending on whether a symbol was given at
 * construction. Title and subtitle are ordinary labels, reachable through the accessors for later
 * changes.
 */
#include "Theme/SectionHeaderBar.h"

#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The 34 x 34 symbol tile, or the 3 x 28 stripe when there is no symbol.
class HeaderMark : public QWidget {
public:
    HeaderMark(std::optional<QString> symbol, QColor tint, QWidget* parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_tint(tint) {
        // What counts is whether a symbol was given, not whether its name is empty: an empty name
        // still makes a tile. The object name tells the two forms apart.
        setObjectName(m_symbol ? QStringLiteral("headerTile") : QStringLiteral("headerStripe"));
        if (m_symbol)
            setFixedSize(34, 34);
        else
            setFixedSize(3, 28);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        if (!m_symbol) {
            // The stripe is 3 wide, so roundedRect lowers the radius of 2 to 1.5 and the ends
            // become half circles.
            p.fillPath(Drawing::roundedRect(r, 2), m_tint);
            return;
        }
        // The tint fades from the upper left corner to the lower right, and the border added after
        // it is stronger than either end.
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, SystemColors::withOpacity(m_tint, 0.16));
        g.setColorAt(1, SystemColors::withOpacity(m_tint, 0.08));
        p.fillPath(Drawing::roundedRect(r, 9), g);
        Drawing::strokeInside(p, r, 9, SystemColors::withOpacity(m_tint, 0.22));
        const QPixmap pm = SymbolIcons::tinted(*m_symbol, 17, m_tint, devicePixelRatioF());
        // A symbol that cannot be drawn leaves the tile empty but keeps its size, so the title
        // does not move.
        if (!pm.isNull()) {
            // The pixmap's size is in device pixels and is divided back to logical ones. At a
            // ratio of 2 it is 34 pixels, so 17 units, and it starts 8.5 units in from each edge.
            const QSizeF s = QSizeF(pm.size()) / pm.devicePixelRatio();
            p.drawPixmap(QPointF((r.width() - s.width()) / 2, (r.height() - s.height()) / 2), pm);
        }
    }

private:
    std::optional<QString> m_symbol;
    QColor m_tint;
};

} // namespace

SectionHeaderBar::SectionHeaderBar(const QString& title, const std::optional<QString>& subtitle,
                                   const std::optional<QString>& systemImage, QColor tint, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 11, 16, 11);
    row->setSpacing(12);
    row->addWidget(new HeaderMark(systemImage, tint, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    m_title->setFont(TextStyles::systemFont(16, QFont::DemiBold, TextStyles::Design::rounded));
    column->addWidget(m_title);
    // Without a subtitle no label is made and m_subtitle stays null; a given but empty one still
    // makes a label.
    if (subtitle) {
        m_subtitle = new QLabel(*subtitle, this);
        m_subtitle->setObjectName(QStringLiteral("headerSubtitle"));
        m_subtitle->setFont(TextStyles::systemFont(11, QFont::Medium));
        QPalette pal = m_subtitle->palette();
        pal.setColor(QPalette::WindowText, SystemColors::secondaryLabel());
        m_subtitle->setPalette(pal);
        // An empty subtitle still takes its line.
        m_subtitle->setMinimumHeight(m_subtitle->fontMetrics().height());
        column->addWidget(m_subtitle);
    }
    row->addLayout(column);
    row->addStretch(0);
}
