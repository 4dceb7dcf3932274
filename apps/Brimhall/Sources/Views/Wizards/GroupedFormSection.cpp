/*
 * Builds a form section as a column: an optional header, a rounded panel of rows, and a footer
 * label that is made when first asked for. A value row is a labelled row around a selectable text,
 * and labelled rows and ready-made ones both end in the panel's own addRow, which puts the
 * dividers in. Rows become children of the panel, so Qt deletes them together with the section.
 */
#include "Views/Wizards/GroupedFormSection.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Wizards/SheetStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using TextStyles::Style;

class GroupedFormSection::Group : public QWidget {
public:
    explicit Group(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
        m_layout->setContentsMargins(10, 2, 10, 2);
        m_layout->setSpacing(0);
    }
    void addRow(QWidget* row) {
        // A divider goes in before a row rather than after it, so none stands at the panel's lower
        // edge: three rows make five layout items.
        if (m_layout->count() > 0)
            m_layout->addWidget(SheetStyle::makeDivider(this));
        m_layout->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill comes first, or it would cover the border.
        p.fillPath(Drawing::roundedRect(rect(), 6), SystemColors::controlBackground());
        Drawing::strokeInside(p, rect(), 6, SystemColors::separator());
    }

private:
    QVBoxLayout* m_layout;
};

GroupedFormSection::GroupedFormSection(const QString& header, QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_group(new Group(this)) {
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(4);
    if (!header.isEmpty()) {
        auto* h = new ThemedLabel(
            header, TextStyles::font(Style::subheadline, QFont::DemiBold),
            [] { return SystemColors::secondaryLabel(); }, this);
        h->setObjectName(QStringLiteral("sectionHeader"));
        h->setContentsMargins(4, 0, 0, 0);
        m_column->addWidget(h);
    }
    m_column->addWidget(m_group);
}

void GroupedFormSection::addRow(QWidget* row) {
    row->setParent(m_group);
    // A row that brings margins of its own keeps them; one with four zeros gets the same 5 above
    // and below as a labelled row.
    if (row->contentsMargins().isNull())
        row->setContentsMargins(0, 5, 0, 5);
    m_group->addRow(row);
}

QWidget* GroupedFormSection::addLabelledRow(const QString& label, QWidget* value) {
    auto* row = new QWidget(m_group);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 5, 0, 5);
    l->setSpacing(12);
    auto* title = new ThemedLabel(
        label, TextStyles::font(Style::body), [] { return SystemColors::label(); }, row);
    title->setObjectName(QStringLiteral("rowLabel"));
    l->addWidget(title);
    value->setParent(row);
    // The stretch gives the value the width that the title leaves over.
    l->addWidget(value, 1);
    m_group->addRow(row);
    return row;
}

QLabel* GroupedFormSection::addValueRow(const QString& label, const QString& value) {
    // Made without a parent; addLabelledRow hands it to the row, which owns it from then on.
    auto* v = new ThemedLabel(
        value, TextStyles::font(Style::body), [] { return SystemColors::secondaryLabel(); }, nullptr);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addLabelledRow(label, v);
    return v;
}

QLabel* GroupedFormSection::footer() {
    // Later calls return the same label, so a caller may fetch it again to change the text without
    // stacking a second footer.
    if (!m_footer) {
        m_footer = SheetStyle::makeCaption(QString(), this);
        m_footer->setObjectName(QStringLiteral("sectionFooter"));
        m_footer->setContentsMargins(4, 0, 4, 0);
        m_column->addWidget(m_footer);
    }
    return m_footer;
}
