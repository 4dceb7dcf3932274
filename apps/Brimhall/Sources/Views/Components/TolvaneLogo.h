// The brand mark at a given size: the logo image when the resources have it, else a drawn storage symbol.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

namespace TolvaneBrand {
// The logo's accessibility label, the same in both languages.
inline const QString displayName = QStringLiteral("Tolvane丨存储网络管理");
} // namespace TolvaneBrand

class TolvaneLogo : public QWidget {
    Q_OBJECT
public:
    explicit TolvaneLogo(qreal size, QWidget* parent = nullptr);

    // The logo image, looked up once per run (a failed lookup is remembered too).
    static const std::optional<QImage>& image();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};

// Draws `image` scaled to fit `target` with its aspect ratio kept, centred, smoothly resampled. The resampled
// image is kept per image and size, so redrawing (over the animated backdrop, 30 times a second) is one copy.
void drawImageFitted(QPainter& p, const QImage& image, const QRectF& target, qreal devicePixelRatio);
