// One section of a grouped form: an optional header, a rounded group of rows separated by thin rules, and an
// optional caption footer. The rows share one grid: labels in the first column, fields aligned in the second.
#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

class GroupedFormSection : public QWidget {
    Q_OBJECT
public:
    // An empty header shows none.
    explicit GroupedFormSection(const QString& header, QWidget* parent = nullptr);

    // A row across both columns.
    void addRow(QWidget* row);
    // The label on the leading side, the value widget filling the rest; returns the label.
    QLabel* addLabelledRow(const QString& label, QWidget* value);
    // A label and a read-only value text on the trailing side; returns the value label.
    QLabel* addValueRow(const QString& label, const QString& value);
    // Shows or hides the labelled row `label` names, with its value and the rule above it.
    void setRowVisible(QLabel* label, bool visible);
    // The caption under the group (secondary colour); created on first use.
    QLabel* footer();

    // Gives every section under `form` one label column as wide as its widest label, so the fields of all
    // sections of a sheet start at one x.
    static void alignLabelColumns(QWidget* form);

private:
    class Group;
    QVBoxLayout* m_column;
    Group* m_group;
    QLabel* m_footer = nullptr;
};
