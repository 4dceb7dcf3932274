// A titled group of an inspector: a small heading over its lines, with room below before the next group.
#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

class InspectorSection : public QWidget {
    Q_OBJECT
public:
    InspectorSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    // Appends a line to the group's body.
    void addWidget(QWidget* widget);
    // Appends a label/value line.
    void addRow(const QString& label, const QString& value);

private:
    QLabel* m_title;
    QVBoxLayout* m_body;
};
