// One statistic of the Overview: a caption with its symbol, the value in large type and a detail line or two.
#pragma once

#include <QWidget>

class QLabel;

class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString& title, const QString& value, const QString& detail, const QString& symbol,
             QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    QString detail() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_value;
    QLabel* m_detail;
};
