#include "Views/Components/ActionOutcomeBar.h"

#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

QColor errorRed() {
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

} // namespace

ActionOutcomeBar::ActionOutcomeBar(LanguageManager* lang, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("actionOutcome"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 14, 8);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("actionOutcomeMessage"));
    m_message->setWordWrap(true);
    m_message->setFont(TextStyles::font(TextStyles::Style::callout));
    // By the mouse: a label is no Tab stop.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    SystemColors::setTextColor(m_message, SystemColors::label());
    row->addWidget(m_message, 1);
    connect(m_message, &QLabel::linkActivated, this, [this] {
        m_detailsShown = !m_detailsShown;
        render();
    });
    connect(lang, &LanguageManager::languageChanged, this, &ActionOutcomeBar::render);
    hide();
}

void ActionOutcomeBar::setFailure(const std::optional<UiText>& failure) {
    if (failure != m_failure)
        m_detailsShown = false;
    m_failure = failure;
    render();
}

QString ActionOutcomeBar::messageText(const UiText& message, bool detailsShown) {
    const QStringList details = message.details();
    const QString summary = message.summary().render();
    if (details.isEmpty())
        return summary;
    // In the language UiText::render() uses: the sheet frame, which has no owner, shows it too.
    const QString link = LanguageManager::shared().t(detailsShown ? QStringLiteral("error.hideDetails")
                                                                  : QStringLiteral("error.details"));
    // No paragraph: its margins would stand around a one-line message.
    QString html = summary.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")) +
                   QStringLiteral(" <a href=\"#details\">") + link.toHtmlEscaped() + QStringLiteral("</a>");
    if (detailsShown)
        html += QStringLiteral("<pre style=\"white-space: pre-wrap\">") +
                details.join(QLatin1Char('\n')).toHtmlEscaped() + QStringLiteral("</pre>");
    return html;
}

void ActionOutcomeBar::render() {
    if (!m_failure) {
        m_message->clear();
        hide();
        return;
    }
    m_message->setTextFormat(m_failure->hasDetails() ? Qt::RichText : Qt::PlainText);
    m_message->setText(messageText(*m_failure, m_detailsShown));
    show();
}

void ActionOutcomeBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), SystemColors::withOpacity(errorRed(), 0.14));
    p.fillRect(QRect(0, 0, 3, height()), errorRed());
    p.fillRect(QRect(0, height() - 1, width(), 1), SystemColors::withOpacity(errorRed(), 0.5));
}
