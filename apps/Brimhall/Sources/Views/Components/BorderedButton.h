// A small bordered push button with a text label in a given font (the language toggles use it).
#pragma once

#include <QAbstractButton>

class BorderedButton : public QAbstractButton {
    Q_OBJECT
public:
    BorderedButton(const QString& text, const QFont& font, QMargins padding, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QMargins m_padding;
    bool m_hover = false;
};
