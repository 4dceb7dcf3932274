// A one-line label that elides its text (in the middle, or at the end) instead of growing.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    ElidedLabel(const QString& text, const QFont& font, std::function<QColor()> color, Qt::TextElideMode mode,
                QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    std::function<QColor()> m_color;
    Qt::TextElideMode m_mode;
};
