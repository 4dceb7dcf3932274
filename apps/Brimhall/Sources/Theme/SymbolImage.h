// A symbol drawn in one colour in a square frame; draws nothing when the theme has no icon for it.
#pragma once

#include <QColor>
#include <QWidget>

#include <functional>

class SymbolImage : public QWidget {
    Q_OBJECT
public:
    SymbolImage(QString symbol, int pixelSize, QColor color, QWidget* parent = nullptr);
    // The colour is asked for at each paint, so it follows the appearance.
    SymbolImage(QString symbol, int pixelSize, std::function<QColor()> color, QWidget* parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString& symbol);
    void setColor(QColor color);
    void setColor(std::function<QColor()> color);

    QSize sizeHint() const override { return {m_pixelSize, m_pixelSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_pixelSize;
    std::function<QColor()> m_color;
};
