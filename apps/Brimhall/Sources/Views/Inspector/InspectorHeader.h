// The head line of an inspector: a status light or symbol, then the object's name in large type.
#pragma once

#include <QWidget>

class QLabel;

class InspectorHeader : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `leading`. `maxLines` 0 lets the title wrap without limit.
    InspectorHeader(QWidget* leading, const QString& title, int maxLines = 0, QWidget* parent = nullptr);

    QString title() const;
    QWidget* leading() const { return m_leading; }

private:
    QWidget* m_leading;
    QLabel* m_title;
};
