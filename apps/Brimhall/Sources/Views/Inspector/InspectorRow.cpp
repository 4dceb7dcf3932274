/*
 * Places a label and its value side by side in one font, sharing the width through their size
 * policies. The label is capped at its preferred width, while the value expands, takes the
 * remaining space and is aligned to the right edge.
 */
#include "Views/Inspector/InspectorRow.h"

#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"

#include <QHBoxLayout>

InspectorRow::InspectorRow(const QString& label, const QString& value, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inspectorRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QFont font = TextStyles::font(TextStyles::Style::callout);

    m_label = new ThemedLabel(
        label, font, [] { return SystemColors::secondaryLabel(); }, this);
    m_label->setObjectName(QStringLiteral("inspectorRowLabel"));
    // Maximum lets the label shrink and wrap but not grow past its preferred width, so spare width
    // goes to the value.
    m_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Word wrap is set after the policy, which would otherwise drop the wrapped height.
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_value = new QLabel(value, this);
    m_value->setObjectName(QStringLiteral("inspectorRowValue"));
    m_value->setFont(font);
    // Values are shown literally; one that contains markup characters is not interpreted as rich
    // text.
    m_value->setTextFormat(Qt::PlainText);
    m_value->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_value->setWordWrap(true);
    m_value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    m_value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    // Both labels sit at the top, so a one-line label stays level with the first line of a value
    // that wraps.
    row->addWidget(m_label, 0, Qt::AlignTop);
    // At least 8 points between label and value, however long both are.
    row->addSpacing(8);
    row->addWidget(m_value, 1, Qt::AlignTop);
}

QString InspectorRow::label() const {
    return m_label->text();
}

QString InspectorRow::value() const {
    return m_value->text();
}
