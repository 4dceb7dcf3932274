// A label whose text colour comes from a function of the appearance (secondary, tertiary, a theme colour),
// applied again when the desktop's palette changes.
#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

class ThemedLabel : public QLabel {
    Q_OBJECT
public:
    ThemedLabel(const QString& text, const QFont& font, std::function<QColor()> color, QWidget* parent = nullptr);

    void setColor(std::function<QColor()> color);

protected:
    bool event(QEvent* event) override;

private:
    void applyColor();
    std::function<QColor()> m_color;
};
