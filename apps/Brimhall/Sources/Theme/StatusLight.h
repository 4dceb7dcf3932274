// The coloured status dot: online, warning, offline or idle, with a soft glow except when idle.
#pragma once

#include <QColor>
#include <QWidget>

class StatusLight : public QWidget {
    Q_OBJECT
public:
    enum class Kind { online, warning, offline, idle };

    StatusLight(Kind kind, qreal size, QWidget* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    qreal diameter() const { return m_size; }

    static QColor color(Kind kind);
    static bool hasGlow(Kind kind) { return kind != Kind::idle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
    qreal m_size;
};
