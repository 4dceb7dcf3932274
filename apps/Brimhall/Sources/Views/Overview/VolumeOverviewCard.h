// One volume on the Overview: state, capacity bar, used and available space, type and owning controller.
#pragma once

#include "Models/StorageModel.h"

#include <QWidget>

class LanguageManager;

class VolumeOverviewCard : public QWidget {
    Q_OBJECT
public:
    VolumeOverviewCard(const XsanVolume& volume, LanguageManager* lang, QWidget* parent = nullptr);

    const XsanVolume& volume() const { return m_volume; }
    // The outline: the standard one, or the offline colour at 0.35 for a stopped volume.
    QColor outlineColor() const;

signals:
    // A single click anywhere on the card, or Space or Return while it has the focus.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    XsanVolume m_volume;
};
