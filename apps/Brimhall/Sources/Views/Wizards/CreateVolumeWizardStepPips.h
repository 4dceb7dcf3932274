// The Create Volume wizard's progress marks: one capsule per step, the current one wide, done steps in accent.
#pragma once

#include <QWidget>

class CreateVolumeWizardStepPips : public QWidget {
    Q_OBJECT
public:
    CreateVolumeWizardStepPips(int count, int current, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return m_current; }
    // The capsule of one step in widget coordinates.
    QRectF pipRect(int index) const;
    QColor pipColor(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
    int m_current;
};
