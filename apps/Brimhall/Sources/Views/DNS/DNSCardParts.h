// The pieces the DNS pane's cards share: the rounded card itself, the status dot, and the caption-over-field and
// headline labels.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <string>

class QLabel;
class QVBoxLayout;

namespace DNSCardParts {

// A rounded, filled rectangle with a faint inner border; each card of the pane is one.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override;
};

class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor m_color;
};

// The DNS library's UTF-8 text as shown.
QString qText(const std::string& text);

QVBoxLayout* cardColumn(QWidget* card, int spacing);
QLabel* headline(QWidget* parent, const QString& name);
QString secondaryStyle();
// A caption label above its control.
QWidget* labeledField(QWidget* parent, QLabel* label, QWidget* control);

} // namespace DNSCardParts
