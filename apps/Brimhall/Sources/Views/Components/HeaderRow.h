// A pane's header row: its title on the leading side and its controls on the trailing side while both fit at their
// natural widths; in a narrower pane the controls move under the title, trailing-aligned, rather than run into it.
#pragma once

#include <QWidget>

class QGridLayout;

class HeaderRow : public QWidget {
    Q_OBJECT
public:
    // Takes both widgets; `margins` go round the whole header, `spacing` between title and controls.
    HeaderRow(QWidget* title, QWidget* controls, QMargins margins, int spacing, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int oneRowWidth() const;
    void arrange();

    QWidget* m_title;
    QWidget* m_controls;
    QGridLayout* m_grid;
    bool m_stacked = false;
    bool m_placed = false;
};
