/*
 * Stacks a symbol, a title and a message in a column held in the middle by equal stretches above
 * and below. The message sits in a row of its own, so that another widget can take its place
 * there. The message label stays alive when replaced and goes on holding the text.
 */
#include "Theme/EmptyStateView.h"

#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EmptyStateView::EmptyStateView(const QString& systemImage, const QString& title, const QString& message,
                               QWidget* parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addStretch(1);

    auto* column = new QVBoxLayout;
    column->setSpacing(12);
    auto* symbol = new SymbolImage(
        systemImage, 40, [] { return SystemColors::secondaryLabel(); }, this);
    column->addWidget(symbol, 0, Qt::AlignHCenter);

    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("emptyStateTitle"));
    m_title->setFont(TextStyles::font(TextStyles::Style::title3, QFont::DemiBold));
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title, 0, Qt::AlignHCenter);

    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setFont(TextStyles::font(TextStyles::Style::callout));
    m_message->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_message->setWordWrap(true);
    m_message->setMaximumWidth(360);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The label draws its text with WindowText. The colour is read once here, so a later change of
    // appearance does not reach this palette.
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, SystemColors::secondaryLabel());
    m_message->setPalette(pal);
    // Centred, at most 360 wide, wrapping within the width it gets.
    m_messageRow = new QHBoxLayout;
    m_messageRow->addStretch(0);
    m_messageRow->addWidget(m_message, 1);
    m_messageRow->addStretch(0);
    column->addLayout(m_messageRow);

    outer->addLayout(column);
    outer->addStretch(1);
}

QString EmptyStateView::title() const {
    return m_title->text();
}

QString EmptyStateView::message() const {
    return m_message->text();
}

void EmptyStateView::setTexts(const QString& title, const QString& message) {
    // Both labels are updated even when the message is hidden; a widget put in its place has to be
    // updated by its owner.
    m_title->setText(title);
    m_message->setText(message);
}

void EmptyStateView::setMessageWidget(QWidget* widget) {
    // A hidden label takes no room in the row.
    m_message->hide();
    widget->setParent(this);
    widget->setMaximumWidth(480);
    // The row holds spacer, message, spacer at 0, 1 and 2, so index 2 lands between the message
    // and the trailing spacer. Nothing removes an earlier widget: a second call would put the new
    // one beside it.
    m_messageRow->insertWidget(2, widget, 1);
}
