/*
 * Builds one statistics panel from strings the caller has already formatted. The constructor
 * stacks the title row, the value and the detail, and no setter changes them later. The getters
 * read the text back from the labels, which are its only store. paintEvent draws just the panel,
 * and Qt then paints the child labels over it.
 */
#include "Views/Overview/StatTile.h"

#include "Theme/Drawing.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Overview/CardStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

StatTile::StatTile(const QString& title, const QString& value, const QString& detail, const QString& symbol,
                   QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("statTile"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(5);
    const QFont captionFont = TextStyles::font(TextStyles::Style::caption, QFont::Medium);
    auto secondary = [] { return SystemColors::secondaryLabel(); };
    titleRow->addWidget(new SymbolImage(symbol, QFontMetrics(captionFont).height(), secondary, this));
    m_title = new ThemedLabel(title, captionFont, secondary, this);
    m_title->setObjectName(QStringLiteral("statTileTitle"));
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);

    // A plain QLabel, so the value takes its text colour from the palette, unlike the title and
    // detail, which use the secondary colour.
    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("statTileValue"));
    m_value->setFont(TextStyles::systemFont(28, QFont::DemiBold, TextStyles::Design::rounded));
    column->addWidget(m_value);

    m_detail = new ThemedLabel(detail, TextStyles::font(TextStyles::Style::caption), secondary, this);
    m_detail->setObjectName(QStringLiteral("statTileDetail"));
    m_detail->setWordWrap(true);
    // At most two lines; the tile grows to show both.
    m_detail->setText(QStringLiteral("X\nX"));
    // Width 1000 keeps either "X" from wrapping, so this measures two lines: at 14 pixels a line
    // the cap is about 28. The font must be set before this. A longer detail is clipped on screen,
    // yet detail() still returns all of it.
    m_detail->setMaximumHeight(m_detail->heightForWidth(1000));
    m_detail->setText(detail);
    m_detail->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_detail);
    // A row's tiles share the tallest one's height; the room a shorter detail leaves goes below it, so the titles
    // and values of the row stay on one line.
    column->addStretch(1);
}

QString StatTile::title() const {
    return m_title->text();
}

QString StatTile::value() const {
    return m_value->text();
}

QString StatTile::detail() const {
    return m_detail->text();
}

void StatTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Drawing::drawPanel(p, QRectF(rect()), 12, SystemColors::controlBackground(), CardStyle::standardOutline());
}
