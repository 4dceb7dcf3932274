/*
 * Shows or hides an error band according to whether its message widget holds a failure. That
 * widget is the only store of the failure: setting and reading go through it, and render derives
 * the band's visibility from it. A language change runs render too, which renews the close
 * button's words.
 */
#include "Views/Components/ActionOutcomeBar.h"

#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/DetailsMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

QColor errorRed() {
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

} // namespace

ActionOutcomeBar::ActionOutcomeBar(LanguageManager* lang, QWidget* parent) : QWidget(parent), m_lang(lang) {
    setObjectName(QStringLiteral("actionOutcome"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    m_message = new DetailsMessage(QStringLiteral("actionOutcomeMessage"), this);
    m_message->label()->setFont(TextStyles::font(TextStyles::Style::callout));
    SystemColors::setTextColor(m_message->label(), SystemColors::label());
    row->addWidget(m_message, 1);

    m_close = new QToolButton(this);
    m_close->setObjectName(QStringLiteral("actionOutcomeClose"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::StrongFocus);
    m_close->setIcon(SymbolIcons::tintedIcon(QStringLiteral("xmark.circle.fill"), 16, SystemColors::secondaryLabel()));
    m_close->setIconSize(QSize(16, 16));
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
    // The failure is cleared before the signal goes out, so a slot that reads failure() finds
    // nothing. Only this click emits closed(); hiding the band through setFailure does not.
    connect(m_close, &QToolButton::clicked, this, [this] {
        setFailure(std::nullopt);
        emit closed();
    });
    row->addWidget(m_close, 0, Qt::AlignTop);

    connect(lang, &LanguageManager::languageChanged, this, &ActionOutcomeBar::render);
    render();
}

std::optional<UiText> ActionOutcomeBar::failure() const {
    return m_message->message();
}

void ActionOutcomeBar::setFailure(const std::optional<UiText>& failure) {
    // The message must be stored before render, which reads it back to decide visibility.
    m_message->setMessage(failure);
    render();
}

void ActionOutcomeBar::render() {
    m_close->setToolTip(m_lang->t(QStringLiteral("outcome.close")));
    m_close->setAccessibleName(m_lang->t(QStringLiteral("outcome.close")));
    const bool shown = m_message->message().has_value();
    setVisible(shown);
}

// The tint is translucent, the 3-pixel strip at the left edge is opaque, and the line takes the
// last pixel row: y = 39 in a band 40 high. The layout's left margin of 14 keeps the message clear
// of the strip.
void ActionOutcomeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), SystemColors::withOpacity(errorRed(), 0.14));
    p.fillRect(QRect(0, 0, 3, height()), errorRed());
    p.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::withOpacity(errorRed(), 0.5));
}
