// A small indeterminate progress indicator (a turning arc); it turns only while shown.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int size, QWidget* parent = nullptr);
    void setColor(std::function<QColor()> color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer m_timer;
    int m_angle = 0;
    std::function<QColor()> m_color;
};
