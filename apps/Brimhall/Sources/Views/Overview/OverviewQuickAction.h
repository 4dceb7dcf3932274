// A large action card of the Overview: a tinted icon tile, a title and a subtitle; the whole card is one button and
// lifts a little, with a deeper shadow and a tinted outline, while the pointer is over it.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>

#include <functional>

class OverviewQuickAction : public QAbstractButton {
    Q_OBJECT
public:
    OverviewQuickAction(const QString& title, const QString& subtitle, const QString& symbol, QColor tint,
                        std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QString symbol() const { return m_symbol; }
    QColor tint() const { return m_tint; }
    bool isHovering() const { return m_hovering; }
    // 0 at rest, 1 fully hovered; follows the pointer over 0.16 s.
    qreal hoverProgress() const { return m_progress; }

    QSize sizeHint() const override;
    // The card's width with its title and subtitle on one line each, whole.
    int wholeTextWidth() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);

    QString m_title;
    QString m_subtitle;
    QString m_symbol;
    QColor m_tint;
    bool m_hovering = false;
    qreal m_progress = 0;
    QVariantAnimation m_animation;
};
