// Rings the controls that paint themselves (section rows, chips, cards, drawn buttons) while they hold the keyboard
// focus, the way the style rings the standard controls; a click does not ring them.
#pragma once

#include <QObject>
#include <QPointer>

class QFocusFrame;
class QWidget;

class FocusRing : public QObject {
    Q_OBJECT
public:
    explicit FocusRing(QObject* parent = nullptr);

    // The control now ringed, if any.
    QWidget* ringed() const;
    // True for a focusable control whose own painting shows no focus.
    static bool paintsItself(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ring(QWidget* widget);

    QPointer<QFocusFrame> m_frame;
};
