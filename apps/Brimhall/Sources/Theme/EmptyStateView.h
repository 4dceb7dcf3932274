// The centred placeholder shown where a list or a pane has nothing to show: a large symbol, a title, a message.
#pragma once

#include <QWidget>

class QLabel;

class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& systemImage, const QString& title, const QString& message, QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    void setTexts(const QString& title, const QString& message);

private:
    QLabel* m_title;
    QLabel* m_message;
};
