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
    // A message with links, which the view reports rather than opens.
    void setRichMessage(const QString& html);

signals:
    void linkActivated(const QString& link);

private:
    QLabel* m_title;
    QLabel* m_message;
};
