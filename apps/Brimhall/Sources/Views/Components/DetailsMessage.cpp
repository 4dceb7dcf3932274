#include "Views/Components/DetailsMessage.h"

#include "Localization/LanguageManager.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* namedLabel(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    return label;
}

} // namespace

DetailsMessage::DetailsMessage(const QString& labelName, QWidget* parent)
    : DetailsMessage(namedLabel(labelName), parent) {}

DetailsMessage::DetailsMessage(QLabel* label, QWidget* parent) : QWidget(parent), m_label(label) {
    const QString labelName = label->objectName();
    setObjectName(labelName + QStringLiteral("Box"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label->setParent(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    // Copied with the mouse; the message is no stop of the Tab chain, its link is.
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A word too long for the line (a path, a tool's token) is cut at the edge rather than widening what holds it.
    m_label->setMinimumWidth(1);
    column->addWidget(m_label);

    m_link = new QPushButton(this);
    m_link->setObjectName(labelName + QStringLiteral("Details"));
    m_link->setFlat(true);
    m_link->setCursor(Qt::PointingHandCursor);
    m_link->setFocusPolicy(Qt::StrongFocus);
    // Return opens it too, outside a dialog as inside one; the sheet's Return goes to the link, not its button.
    m_link->setAutoDefault(true);
    m_link->setDefault(false);
    m_link->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 1px 2px; text-align: left;"
                                         " color: %1; text-decoration: underline; }")
                              .arg(XsanTheme::accent().name()));
    connect(m_link, &QPushButton::clicked, this, [this] { setDetailsShown(!m_shown); });
    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(0, 0, 0, 0);
    linkRow->addWidget(m_link);
    linkRow->addStretch(1);
    column->addLayout(linkRow);

    m_area = new QPlainTextEdit(this);
    m_area->setObjectName(labelName + QStringLiteral("DetailsArea"));
    m_area->setReadOnly(true);
    m_area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_area->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Selected and scrolled by the mouse; the link before it is the keyboard's stop.
    m_area->setTabChangesFocus(true);
    m_area->setFocusPolicy(Qt::ClickFocus);
    m_area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setDetailRows(6);
    column->addWidget(m_area);

    // The shared manager, as UiText::render() reads it: sheets attach this where no owner hands one down.
    connect(&LanguageManager::shared(), &LanguageManager::languageChanged, this, &DetailsMessage::render);
    render();
}

void DetailsMessage::setDetailRows(int rows) {
    const int rowHeight = QFontMetrics(m_area->font()).lineSpacing();
    m_area->setFixedHeight(rowHeight * rows + 2 * m_area->frameWidth() + 8);
}

void DetailsMessage::setMessage(const std::optional<UiText>& message) {
    if (message != m_message)
        m_shown = false;
    m_message = message;
    render();
}

void DetailsMessage::setPlainText(const QString& text) {
    setMessage(std::nullopt);
    m_label->setText(text);
}

void DetailsMessage::setDetailsShown(bool shown) {
    if (shown == m_shown)
        return;
    m_shown = shown;
    render();
    emit detailsToggled(shown);
}

void DetailsMessage::render() {
    const QStringList details = m_message ? m_message->details() : QStringList();
    const bool hasDetails = !details.isEmpty();
    m_label->setText(m_message ? m_message->summary().render() : QString());
    m_link->setVisible(hasDetails);
    m_link->setText(
        LanguageManager::shared().t(m_shown ? QStringLiteral("error.hideDetails") : QStringLiteral("error.details")));
    m_area->setVisible(hasDetails && m_shown);
    const QString lines = details.join(QLatin1Char('\n'));
    if (m_area->toPlainText() != lines)
        m_area->setPlainText(lines);
}
