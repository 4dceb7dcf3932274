/*
 * Stacks a heading and whatever is appended after it in one vertical layout, so the order of the
 * calls is the order on screen.
 */
#include "Views/Inspector/InspectorSection.h"

#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Inspector/InspectorRow.h"

#include <QVBoxLayout>

InspectorSection::InspectorSection(const QString& title, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inspectorSection"));
    // The preferred height is also the maximum, so a section does not stretch when the column has
    // height to spare.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(0, 0, 0, 14);
    m_body->setSpacing(8);
    m_title = new ThemedLabel(
        title, TextStyles::font(TextStyles::Style::caption, QFont::DemiBold),
        [] { return SystemColors::secondaryLabel(); }, this);
    m_title->setObjectName(QStringLiteral("inspectorSectionTitle"));
    m_body->addWidget(m_title);
}

QString InspectorSection::title() const {
    return m_title->text();
}

// Takes ownership of the widget, whatever parent it had before.
void InspectorSection::addWidget(QWidget* widget) {
    widget->setParent(this);
    m_body->addWidget(widget);
}

void InspectorSection::addRow(const QString& label, const QString& value) {
    addWidget(new InspectorRow(label, value, this));
}
