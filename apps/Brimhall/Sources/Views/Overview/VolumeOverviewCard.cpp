/*
 * Builds a clickable card for one volume and draws its panel, outline and focus ring. The
 * constructor fills every label from the volume and the current language, and nothing here updates
 * them afterwards, so a new state or language needs a new card. Painting reads the stored volume's
 * state to pick the outline colour. Mouse and keyboard input both end in the clicked signal, and
 * what opens is left to whoever connects to it.
 */
#include "Views/Overview/VolumeOverviewCard.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/CapacityBar.h"
#include "Theme/Drawing.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemeStyle.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/ElidedLabel.h"
#include "Views/Components/StatusLights.h"
#include "Views/Overview/CardStyle.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

VolumeOverviewCard::VolumeOverviewCard(const XsanVolume& volume, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_volume(volume) {
    setObjectName(QStringLiteral("volumeOverviewCard"));
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab and opened with Space or Return like a button; a click does not take the focus, so the ring
    // shows only for the keyboard.
    setFocusPolicy(Qt::TabFocus);
    // The card is a bare QWidget with no text of its own, so a screen reader needs the volume's
    // name set here.
    setAccessibleName(volume.name);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(12);
    auto secondary = [] { return SystemColors::secondaryLabel(); };

    auto* header = new QHBoxLayout;
    auto* light = new StatusLight(StatusLights::of(volume.state), 9, this);
    light->setObjectName(QStringLiteral("volumeCardLight"));
    header->addWidget(light);
    auto* name = new QLabel(volume.name, this);
    name->setObjectName(QStringLiteral("volumeCardName"));
    // Plain text keeps QLabel from guessing at markup: a volume named "<b>A</b>" shows just those
    // characters.
    name->setTextFormat(Qt::PlainText);
    name->setFont(TextStyles::font(TextStyles::Style::headline));
    header->addWidget(name);
    header->addStretch(1);
    const bool stopped = volume.state == VolumeState::stopped;
    // The two lambdas have different types, so each branch is wrapped in std::function to give the
    // conditional one common type. Only a stopped volume gets the offline colour; any other state
    // keeps the secondary one.
    auto* state = new ThemedLabel(title(volume.state).render(lang->language()),
                                  TextStyles::font(TextStyles::Style::caption, QFont::Medium),
                                  stopped ? std::function<QColor()>([] { return XsanTheme::statusOffline(); })
                                          : std::function<QColor()>(secondary),
                                  this);
    state->setObjectName(QStringLiteral("volumeCardState"));
    header->addWidget(state);
    column->addLayout(header);

    // The row exists only when there is a reason, so a card without one has no gap here.
    if (volume.failureReason) {
        auto* reason = new ThemedLabel(
            volume.failureReason->render(), TextStyles::font(TextStyles::Style::caption2),
            [] { return XsanTheme::statusOffline(); }, this);
        reason->setObjectName(QStringLiteral("volumeCardFailure"));
        reason->setTextFormat(Qt::PlainText);
        reason->setWordWrap(true);
        reason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Caps the wrapped reason at two lines: a line spacing of 13 gives 26 pixels. With the top
        // alignment above, a longer reason loses its end and not its beginning.
        reason->setMaximumHeight(QFontMetrics(reason->font()).lineSpacing() * 2);
        column->addWidget(reason);
    }

    column->addWidget(new CapacityBar(volume.used, volume.capacity, 10, this));

    auto* usage = new QHBoxLayout;
    const QFont caption = TextStyles::font(TextStyles::Style::caption);
    auto* used = new ThemedLabel(L10nFormat::format(lang->t(QStringLiteral("overview.usedShort")),
                                                    ByteCountText::formatOf(volume.used, volume.capacity)),
                                 caption, secondary, this);
    used->setObjectName(QStringLiteral("volumeCardUsed"));
    usage->addWidget(used);
    usage->addStretch(1);
    auto* free = new ThemedLabel(L10nFormat::format(lang->t(QStringLiteral("overview.freeShort")),
                                                    ByteCountText::formatOf(volume.free, volume.capacity)),
                                 caption, secondary, this);
    free->setObjectName(QStringLiteral("volumeCardFree"));
    usage->addWidget(free);
    column->addLayout(usage);

    auto* typeRow = new QHBoxLayout;
    const QFont caption2 = TextStyles::font(TextStyles::Style::caption2);
    typeRow->setSpacing(4);
    typeRow->addWidget(new SymbolImage(QStringLiteral("film.stack"), QFontMetrics(caption2).height(), secondary, this));
    auto* type = new ElidedLabel(volume.volumeType, caption2, secondary, Qt::ElideRight, this);
    type->setObjectName(QStringLiteral("volumeCardType"));
    // The stretch of 1 gives the type the row's spare width, while the owner, with 0, stays at the
    // right edge. Both are elided labels, as either text may be too long for a narrow card.
    typeRow->addWidget(type, 1);
    auto* owner = new ElidedLabel(volume.ownerMDC, caption2, secondary, Qt::ElideRight, this);
    owner->setObjectName(QStringLiteral("volumeCardOwner"));
    typeRow->addWidget(owner, 0, Qt::AlignRight);
    column->addLayout(typeRow);
}

QColor VolumeOverviewCard::outlineColor() const {
    // Matches the state label: a stopped volume tints the outline with the same offline colour, at
    // 35 percent opacity so that it stays fainter than the text.
    if (m_volume.state == VolumeState::stopped)
        return SystemColors::withOpacity(XsanTheme::statusOffline(), 0.35);
    return CardStyle::standardOutline();
}

void VolumeOverviewCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    Drawing::drawPanel(p, QRectF(rect()), 12, SystemColors::controlBackground(), outlineColor());
    // Drawn after the panel so that the ring lies on top, with the same radius of 12 to follow its
    // corners. QWidget's own focus handlers request the repaint when focus comes or goes.
    if (hasFocus())
        ThemeStyle::drawFocusRing(&p, QRectF(rect()), 12);
}

void VolumeOverviewCard::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Holding the key down emits clicked once. The repeats are still accepted below, so they
        // don't travel on to a parent widget, where Space might scroll.
        if (!event->isAutoRepeat())
            emit clicked();
        event->accept();
        return;
    default:
        // The base class ignores keys it has no use for, which lets them reach the parent widgets.
        QWidget::keyPressEvent(event);
    }
}

void VolumeOverviewCard::mousePressEvent(QMouseEvent* event) {
    // QWidget ignores a press by default, and it would pass to the parent along with the matching
    // release. Accepting it makes the card the mouse grabber, so mouseReleaseEvent is called even
    // when the pointer has left the card.
    event->accept();
}

void VolumeOverviewCard::mouseReleaseEvent(QMouseEvent* event) {
    // Acting on release lets the user cancel by dragging off the card before letting go. Releases
    // of other buttons do nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
