// One label/value line of an inspector: the label at the top left, the value wrapping under itself on the right,
// selectable.
#pragma once

#include <QWidget>

class QLabel;

class InspectorRow : public QWidget {
    Q_OBJECT
public:
    InspectorRow(const QString& label, const QString& value, QWidget* parent = nullptr);

    QString label() const;
    QString value() const;
    QLabel* valueLabel() const { return m_value; }

private:
    QLabel* m_label;
    QLabel* m_value;
};
