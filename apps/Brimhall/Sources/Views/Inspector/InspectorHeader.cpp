#include "Views/Inspector/InspectorHeader.h"

#include "Theme/TextStyles.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>

InspectorHeader::InspectorHeader(QWidget* leading, const QString& title, int maxLines, QWidget* parent)
    : QWidget(parent), m_leading(leading) {
    setObjectName(QStringLiteral("inspectorHeader"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 12);
    leading->setParent(this);
    row->addWidget(leading, 0, Qt::AlignVCenter);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("inspectorHeaderTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(TextStyles::font(TextStyles::Style::title3, QFont::DemiBold));
    m_title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Word wrap is set after the policy, which would otherwise drop the wrapped height.
    m_title->setWordWrap(true);
    if (maxLines > 0) {
        // A longer name is cut after its last allowed line.
        m_title->setMaximumHeight(QFontMetrics(m_title->font()).lineSpacing() * maxLines);
        m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    row->addWidget(m_title, 1, Qt::AlignTop);
}

QString InspectorHeader::title() const {
    return m_title->text();
}
