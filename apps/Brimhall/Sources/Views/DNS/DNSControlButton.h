// The DNS pane's action chip: a coloured icon tile and a title on a rounded, bordered background.
#pragma once

#include <QAbstractButton>

class DNSControlButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { start, stop, accent, neutral };

    DNSControlButton(const QString& title, const QString& symbol, Style style, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    bool isHovering() const { return m_hovering; }
    // The whole chip's opacity: dimmed while disabled.
    double drawOpacity() const { return isEnabled() ? 1.0 : 0.42; }
    // Grows only while hovered and clickable.
    double drawScale() const { return m_hovering && isEnabled() ? 1.02 : 1.0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    void setHovering(bool value);

    QString m_symbol;
    Style m_style;
    bool m_hovering = false;
};
