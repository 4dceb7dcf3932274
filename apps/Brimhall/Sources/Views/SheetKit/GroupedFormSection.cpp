/*
 * Lays out one titled group of a sheet: an optional header, a rounded box of rows and a footer
 * made on demand. The section creates the labels and hands each row to its inner Group, which
 * places it in a two-column grid and draws the box. Rows take the even grid rows and the rules
 * between them the odd ones, and hiding a row relies on that numbering. Once the sections of a
 * form are filled, alignLabelColumns gives them a common label width.
 */
#include "Views/SheetKit/GroupedFormSection.h"

#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/SheetKit/SheetStyle.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

using TextStyles::Style;

namespace {

// Rows sit 5 from the group's edges and from the rules between them.
constexpr int kRowPadding = 5;

// The thin rule between two rows, with the rows' padding above and below it.
class RowRule : public QWidget {
public:
    explicit RowRule(QWidget* parent) : QWidget(parent) {
        // With a padding of 5 this is 11 high, and the line is drawn at y 5, leaving 5 clear on
        // each side.
        setFixedHeight(2 * kRowPadding + 1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(QRect(0, kRowPadding, width(), 1), SystemColors::separator());
    }
};

} // namespace

// One grid for the whole section, so every field starts at the same x whatever the length of its label.
class GroupedFormSection::Group : public QWidget {
public:
    explicit Group(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this)) {
        m_grid->setContentsMargins(10, 2 + kRowPadding, 10, 2 + kRowPadding);
        m_grid->setHorizontalSpacing(12);
        // No grid spacing, because the rules already carry the padding between rows.
        m_grid->setVerticalSpacing(0);
        m_grid->setColumnStretch(1, 1);
    }
    // A row without a title spans both columns and gets no minimum height.
    void addRow(QWidget* row) {
        const int r = nextRow();
        m_grid->addWidget(row, r, 0, 1, 2);
    }
    // A spanning row or rule is found in column 1 as well as column 0, so the check for a second
    // cell does not rule it out; the object name set by addLabelledRow does. Hidden labels count
    // too, so showing a row later does not shift the fields.
    int widestLabel() const {
        int widest = 0;
        for (int r = 0; r < m_grid->rowCount(); ++r)
            if (QLayoutItem* item = m_grid->itemAtPosition(r, 0);
                item && item->widget() && m_grid->itemAtPosition(r, 1))
                if (item->widget()->objectName() == QLatin1String("rowLabel"))
                    widest = qMax(widest, item->widget()->sizeHint().width());
        return widest;
    }
    void setLabelColumnWidth(int width) { m_grid->setColumnMinimumWidth(0, width); }
    void addRow(QLabel* label, QWidget* value) {
        const int r = nextRow();
        m_grid->addWidget(label, r, 0, Qt::AlignLeft | Qt::AlignVCenter);
        m_grid->addWidget(value, r, 1);
        // Every labelled row as tall as the tallest control a row holds, so text fields and menus make even rows.
        m_grid->setRowMinimumHeight(r, controlRowHeight(value));
    }
    void setRowVisible(QLabel* label, bool visible) {
        // Any widget placed in the grid finds its row, so the label returned by addValueRow works
        // as well as a title. One the grid does not hold is ignored.
        const int index = m_grid->indexOf(label);
        if (index < 0)
            return;
        int row = 0, column = 0, rows = 0, columns = 0;
        m_grid->getItemPosition(index, &row, &column, &rows, &columns);
        // Covers the row and the rule above it. For the first row, row - 1 is -1, which the check
        // on r skips. A rule spans both columns and is simply set twice.
        for (int r : {row, row - 1})
            for (int c = 0; c < 2; ++c)
                if (QLayoutItem* item = r >= 0 ? m_grid->itemAtPosition(r, c) : nullptr; item && item->widget())
                    item->widget()->setVisible(visible);
        // A hidden row takes no height: its minimum would leave a blank band in the group.
        if (QLayoutItem* value = m_grid->itemAtPosition(row, 1); value && value->widget())
            m_grid->setRowMinimumHeight(row, visible ? controlRowHeight(value->widget()) : 0);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        Drawing::groupBox(p, rect());
    }

private:
    // Measures throwaway controls in the value's font, whatever kind of widget the value is, so a
    // plain text row comes out as tall as one with a menu. The sample item gives the menu some
    // text to measure.
    static int controlRowHeight(const QWidget* value) {
        QComboBox menu;
        menu.setFont(value->font());
        menu.addItem(QStringLiteral("Xg"));
        QLineEdit field;
        field.setFont(value->font());
        return qMax(menu.sizeHint().height(), field.sizeHint().height());
    }
    // Returns the grid row for the next form row, first adding a rule above it unless it is the
    // first. Successive calls return 0, 2 and 4, with rules at 1 and 3.
    int nextRow() {
        if (m_rows > 0)
            m_grid->addWidget(new RowRule(this), 2 * m_rows - 1, 0, 1, 2);
        return 2 * m_rows++;
    }

    QGridLayout* m_grid;
    int m_rows = 0;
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
    m_group->addRow(row);
}

// Returns the title label, which setRowVisible accepts as the handle of the row.
QLabel* GroupedFormSection::addLabelledRow(const QString& label, QWidget* value) {
    auto* title = new ThemedLabel(
        label, TextStyles::font(Style::body), [] { return SystemColors::label(); }, m_group);
    title->setObjectName(QStringLiteral("rowLabel"));
    value->setParent(m_group);
    m_group->addRow(title, value);
    return title;
}

void GroupedFormSection::setRowVisible(QLabel* label, bool visible) {
    m_group->setRowVisible(label, visible);
}

// Returns the value label, not the title, so the caller can change the text later. The label is
// created without a parent; addLabelledRow gives it to the group, which then owns it.
QLabel* GroupedFormSection::addValueRow(const QString& label, const QString& value) {
    auto* v = new ThemedLabel(
        value, TextStyles::font(Style::body), [] { return SystemColors::secondaryLabel(); }, nullptr);
    v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->setWordWrap(true);
    v->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addLabelledRow(label, v);
    return v;
}

// Call it after the rows are added, since only labels present now are measured. Sections whose
// widest labels are 60 and 90 both get a column at least 90 wide. Sections at any depth below the
// form are included.
void GroupedFormSection::alignLabelColumns(QWidget* form) {
    const QList<GroupedFormSection*> sections = form->findChildren<GroupedFormSection*>();
    int widest = 0;
    for (const GroupedFormSection* section : sections)
        widest = qMax(widest, section->m_group->widestLabel());
    for (GroupedFormSection* section : sections)
        section->m_group->setLabelColumnWidth(widest);
}

// Creates the caption on the first call and returns the same one afterwards. The group is already
// in the column by then, so the footer lands below it; it starts empty and the caller sets its
// text.
QLabel* GroupedFormSection::footer() {
    if (!m_footer) {
        m_footer = SheetStyle::makeCaption(QString(), this);
        m_footer->setObjectName(QStringLiteral("sectionFooter"));
        // Room below the last line: in Chinese the fallback face hangs underscores below the line's own box.
        m_footer->setContentsMargins(4, 0, 4, 4);
        m_column->addWidget(m_footer);
    }
    return m_footer;
}
