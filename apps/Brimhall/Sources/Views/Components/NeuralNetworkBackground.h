// The decorative animated backdrop: sky, soft blooms, aurora ribbons with beads, an orbit ring, stars and comets.
// Each frame is a pure function of size, clock time and appearance; it redraws at most 30 times a second while
// shown and lets every click through. Frames are drawn into an image on a worker thread and copied to the screen,
// which keeps the painter's own parallel fills (a thread hand-off per large fill) off the user-interface thread.
#pragma once

#include <QFutureWatcher>
#include <QHash>
#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <array>

class NeuralNetworkBackground : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxFramesPerSecond = 30;
    // The rate it draws at: nothing in it crosses the window in less than four seconds, which 24 frames a second
    // (film's rate) show as smoothly as 30, for four fifths of the work.
    static constexpr int framesPerSecond = 24;
    static_assert(framesPerSecond <= maxFramesPerSecond);

    explicit NeuralNetworkBackground(QWidget* parent = nullptr);
    ~NeuralNetworkBackground() override;

    // The whole drawing's opacity over what lies behind it, per appearance (1.0 by default).
    void setOpacity(qreal dark, qreal light);

    // Seconds since 1 January 2001 00:00:00 UTC, the clock the drawing follows.
    static double referenceTime();

    // Draws one frame of the backdrop (without the underlay) into `p`. Not while the widget animates.
    void drawFrame(QPainter& p, QSizeF size, double t, bool dark);
    // The glow and the line of ribbon i (without its bead) as a frame draws them, at opacities glowAlpha and
    // lineAlpha, at `dpr` device pixels a point. Not while the widget animates.
    void strokeRibbon(QPainter& p, QSizeF size, qreal dpr, int i, double t, double glowAlpha, double lineAlpha);

protected:
    // An opaque layer a subclass draws under the backdrop (on the user-interface thread, once per size and
    // appearance); when present the widget paints opaquely.
    virtual void drawUnderlay(QPainter& p, QSizeF size, bool dark);
    virtual bool hasUnderlay() const { return false; }
    // Drawn at full opacity over the still layers and under the moving ones, once per size and appearance, e.g. the
    // shadows of what sits in front of the backdrop; stillLayersChanged() asks for it again.
    virtual void drawOverlay(QPainter& p, QSizeF size, bool dark);
    // What the moving layers leave alone (on the user-interface thread, with every frame): the opaque panels the
    // overlay draws, which nothing of the backdrop crosses.
    virtual QPainterPath clearArea(QSizeF size) const;
    void stillLayersChanged();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    struct FrameRequest {
        QSizeF size;
        qreal devicePixelRatio;
        double t;
        bool dark;
        qreal opacity;
        QImage underlay; // the underlay and the sky, already drawn
        QPainterPath clear; // kept free of the moving layers
    };

    void tick();
    FrameRequest request();
    // Runs on the worker thread, or on the user-interface thread while no worker runs.
    QImage renderFrame(const FrameRequest& r);
    // Copies the pixels of `source` into `target`, reusing target's memory when it can.
    static void copyInto(QImage& target, const QImage& source);
    // Where the blooms sit at time t, as a text that changes when one of them moves by a pixel.
    static QString bloomPlacement(QSizeF size, double t);
    void drawSky(QPainter& p, QSizeF size, bool dark);
    void drawSoftBlooms(QPainter& p, QSizeF size, double t, bool dark);
    void drawAuroraRibbons(QPainter& p, QSizeF size, double t, bool dark);
    void drawOrbitRing(QPainter& p, QSizeF size, double t, bool dark);
    void drawStars(QPainter& p, QSizeF size, double t, bool dark);
    void drawComets(QPainter& p, QSizeF size, double t, bool dark);
    // A radial glow (colour at `alpha` fading to clear) of radius `radius`, rendered once and reused.
    const QImage& glowSprite(QColor color, double alpha, double radius);

    QTimer m_timer;
    double m_frameTime;
    qreal m_opacityDark = 1.0;
    qreal m_opacityLight = 1.0;
    // User-interface thread only.
    QImage m_static;
    bool m_staticDark = false;
    QImage m_frame;
    QFutureWatcher<QImage> m_worker;
    // Worker (renderFrame) only.
    QHash<QString, QImage> m_sprites;
    QImage m_bloomed;
    QString m_bloomKey;
    std::array<QImage, 3> m_buffers;
    size_t m_nextBuffer = 0;
    QImage m_ring;
    bool m_ringDark = false;
    std::array<QImage, 3> m_strips;
};
