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
    // The symbol's tints and the prominent look, in the current appearance.
    void applyStyle();
    QString m_symbol;
    bool m_prominent;
};
