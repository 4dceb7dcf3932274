// A small push button of the inspectors: filled with the accent colour when prominent, else the desktop's own.
#pragma once

#include <QPushButton>

class AccentButton : public QPushButton {
    Q_OBJECT
public:
    AccentButton(const QString& text, const QString& symbol, bool prominent, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;

private:
    void applyStyle();
    bool m_prominent;
};
