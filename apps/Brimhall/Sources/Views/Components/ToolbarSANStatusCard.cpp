/*
 * Shows one SAN's name, host and connection as a small card that paints its own shadow, fill and
 * border behind child widgets. The constructor builds the children once and then passes its
 * arguments to setValues, which is also the way to change them later. setValues turns the values
 * into texts through statusWord and hostLine and gives the chip both the kind, for its colour, and
 * the word. The chip computes its own width from that word, so the card's layout follows it.
 */
#include "Views/Components/ToolbarSANStatusCard.h"

#include "Localization/UiText.h"
#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/ToolbarSANStatusIcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Room around the card for its shadow.
constexpr int kShadowMargin = 4;
} // namespace

// The capsule with a dot and the status word in the state colour.
class StatusChip : public QWidget {
public:
    explicit StatusChip(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

    void setState(StatusLight::Kind kind, const QString& word) {
        m_kind = kind;
        m_word = word;
        // A new word changes sizeHint, and with a fixed size policy the layout has to be told
        // before the chip can change its width.
        updateGeometry();
        update();
    }
    QString word() const { return m_word; }

    // The width is a 9 pixel inset, the 6 pixel dot, a gap of 5 with the word, and 9 again: a word
    // 50 wide gives 79, no word gives 24. paintEvent uses the same numbers, so change both
    // together.
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        const int text = m_word.isEmpty() ? 0 : 5 + fm.horizontalAdvance(m_word);
        return {9 + 6 + text + 9, qMax(6, fm.height()) + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = StatusLight::color(m_kind);
        const QRectF r = rect();
        p.fillPath(Drawing::capsule(r), SystemColors::withOpacity(c, 0.14));
        p.setPen(QPen(SystemColors::withOpacity(c, 0.28), 0.8));
        p.setBrush(Qt::NoBrush);
        // Half the 0.8 pen width is taken off each side, so the outline stays inside the widget
        // instead of being cut at its edge.
        p.drawPath(Drawing::capsule(r.adjusted(0.4, 0.4, -0.4, -0.4)));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(9, r.height() / 2 - 3, 6, 6));
        if (!m_word.isEmpty()) {
            p.setPen(c);
            p.setFont(font());
            // The text starts at 20 and leaves 9 free on the right; in a chip 79 wide that is 50,
            // just the width sizeHint measured for the word.
            p.drawText(QRectF(9 + 6 + 5, 0, r.width() - 20 - 9, r.height()), Qt::AlignVCenter | Qt::AlignLeft, m_word);
        }
    }

private:
    StatusLight::Kind m_kind = StatusLight::Kind::idle;
    QString m_word;
};

ToolbarSANStatusCard::ToolbarSANStatusCard(const QString& sanName, const std::optional<QString>& hostName,
                                           StatusLight::Kind connection, const std::optional<QString>& backendLabel,
                                           QWidget* parent)
    : QWidget(parent), m_connection(connection) {
    setObjectName(QStringLiteral("sanStatusCard"));
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    // The shadow margin is added on each side because the visible card begins that far inside the
    // widget; the 6, 5, 8 and 5 are the padding within the card.
    row->setContentsMargins(kShadowMargin + 6, kShadowMargin + 5, kShadowMargin + 8, kShadowMargin + 5);
    row->setSpacing(10);
    row->addWidget(new ToolbarSANStatusIcon(30, this), 0, Qt::AlignVCenter);

    auto* column = new QVBoxLayout;
    column->setSpacing(1);
    m_san = new QLabel(this);
    m_san->setObjectName(QStringLiteral("cardSanName"));
    m_san->setFont(TextStyles::systemFont(13, QFont::DemiBold, TextStyles::Design::rounded));
    m_host = new QLabel(this);
    m_host->setObjectName(QStringLiteral("cardHostName"));
    m_host->setFont(TextStyles::systemFont(9, QFont::Medium, TextStyles::Design::monospaced));
    QPalette pal = m_host->palette();
    pal.setColor(QPalette::WindowText, SystemColors::tertiaryLabel());
    m_host->setPalette(pal);
    column->addWidget(m_san);
    column->addWidget(m_host);
    row->addLayout(column);

    m_chip = new StatusChip(this);
    m_chip->setObjectName(QStringLiteral("cardChip"));
    m_chip->setFont(TextStyles::systemFont(10, QFont::DemiBold, TextStyles::Design::rounded));
    row->addWidget(m_chip, 0, Qt::AlignVCenter);
    // Comes last, since it writes into the labels and the chip created above.
    setValues(sanName, hostName, connection, backendLabel);
}

UiText ToolbarSANStatusCard::statusWord(StatusLight::Kind connection, const std::optional<QString>& backendLabel) {
    if (backendLabel)
        return UiText::raw(*backendLabel);
    switch (connection) {
    case StatusLight::Kind::online:
        return UiText("sanCard.connected");
    case StatusLight::Kind::warning:
        return UiText("sanCard.degraded");
    case StatusLight::Kind::offline:
        return UiText("sanCard.disconnected");
    case StatusLight::Kind::idle:
        break;
    }
    return UiText("sanCard.idle");
}

UiText ToolbarSANStatusCard::hostLine(const std::optional<QString>& hostName) {
    // An empty host name counts as absent here, whereas statusWord takes an empty backend label as
    // it is.
    if (hostName && !hostName->isEmpty())
        return UiText::raw(*hostName);
    return UiText("sanCard.storageNetwork");
}

// The texts are rendered to plain strings here, so after a change of language they stay as they
// were until this is called again.
void ToolbarSANStatusCard::setValues(const QString& sanName, const std::optional<QString>& hostName,
                                     StatusLight::Kind connection, const std::optional<QString>& backendLabel) {
    m_connection = connection;
    m_san->setText(sanName);
    m_host->setText(hostLine(hostName).render());
    const UiText word = statusWord(connection, backendLabel);
    m_chip->setState(connection, word.render());
    setAccessibleName(UiText("sanCard.accessibleName", sanName, word).render());
    update();
}

QString ToolbarSANStatusCard::sanNameText() const {
    return m_san->text();
}

QString ToolbarSANStatusCard::hostText() const {
    return m_host->text();
}

QString ToolbarSANStatusCard::chipText() const {
    return m_chip->word();
}

void ToolbarSANStatusCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A widget of 100x48 gives a card of 92x40 at (4, 4); the strip around it is left for the
    // shadow.
    const QRectF card = QRectF(rect()).adjusted(kShadowMargin, kShadowMargin, -kShadowMargin, -kShadowMargin);
    Drawing::drawShadow(p, card, 10, 3, QPointF(0, 1), QColor(0, 0, 0, 15));
    // The fill covers the part of the shadow under the card, and the border is drawn over the
    // fill.
    p.fillPath(Drawing::roundedRect(card, 10), SystemColors::controlBackground());
    Drawing::strokeInside(p, card, 10, SystemColors::withOpacity(SystemColors::separator(), 0.5));
}
