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
    // A widget that shows the message in its place (one with controls of its own), centred under the title; the
    // message's text stays what message() answers.
    void setMessageWidget(QWidget* widget);

private:
    QLabel* m_title;
    QLabel* m_message;
    class QHBoxLayout* m_messageRow;
};
