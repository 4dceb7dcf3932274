// A LUN of the Create Volume wizard's available list: shows the LUN and whether it is the wizard's selection,
// reports clicks (or Space while it holds the focus), and drags the LUN's identifier as plain text.
#pragma once

#include "Models/StorageModel.h"

#include <QPoint>
#include <QWidget>

class AvailableLUNRow : public QWidget {
    Q_OBJECT
public:
    AvailableLUNRow(const XsanLUN& lun, bool isSelected, QWidget* parent = nullptr);

    const XsanLUN& lun() const { return m_lun; }
    bool isSelected() const { return m_selected; }
    // The drag payload: the identifier in its 36-character upper-case text form.
    static QString dragText(const QUuid& id);
    // What the row's second line reads: size, " · ", device path.
    QString detailText() const;

    // True while a row's drag runs; the list must not be rebuilt under it.
    static bool dragInProgress() { return s_dragging; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    // The drag started from this row has ended, dropped or not.
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QPixmap dragPreview() const;

    XsanLUN m_lun;
    bool m_selected;
    QPoint m_pressPos;
    bool m_pressed = false;
    static inline bool s_dragging = false;
};
