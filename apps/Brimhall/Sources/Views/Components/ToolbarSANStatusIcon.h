// The status card's icon: the toolbar image when the resources have it, else the accent-coloured drive symbol.
#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

class ToolbarSANStatusIcon : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarSANStatusIcon(qreal size, QWidget* parent = nullptr);

    static const std::optional<QImage>& image();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};
