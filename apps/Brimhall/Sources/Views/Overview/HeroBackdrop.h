// The Overview banner's ground: the animated backdrop clipped to a rounded rectangle, a fading veil for the text,
// a hairline edge, and the panel behind the status box.
#pragma once

#include "Views/Components/NeuralNetworkBackground.h"

#include <QPointer>

class HeroBackdrop : public NeuralNetworkBackground {
    Q_OBJECT
public:
    explicit HeroBackdrop(QWidget* parent = nullptr);

    // The child whose panel (fill, edge and shadow) the backdrop draws behind it.
    void setStatusBox(QWidget* box) { m_statusBox = box; }

protected:
    void drawOverlay(QPainter& p, QSizeF size, bool dark) override;
    QPainterPath clearArea(QSizeF size) const override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> m_statusBox;
};
