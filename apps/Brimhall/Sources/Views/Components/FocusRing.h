// Rings the controls that paint themselves (section rows, chips, cards, drawn buttons) and the tables, trees and
// lists while they hold the keyboard focus, the way the style rings the standard controls; a click does not ring
// them. The ring is drawn just inside the control's edge, so no pane it sits in can cut it off.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QObject* parent = nullptr);
    ~FocusRing() override;

    // The control now ringed, if any.
    QWidget* ringed() const;
    // True for a focusable control whose own painting shows no focus.
    static bool paintsItself(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ring(QWidget* widget);

    QPointer<QWidget> m_overlay;
};
