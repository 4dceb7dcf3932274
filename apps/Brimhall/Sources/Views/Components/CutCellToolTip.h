// Shows a table cell's whole text as its tooltip while the cell is drawn too narrow for it and the model gives the
// cell no tooltip of its own: at the window's minimum size some long texts are cut, and this is where they read whole.
#pragma once

#include <QObject>

#include <functional>

class QAbstractItemView;
class QHelpEvent;
class QModelIndex;

class CutCellToolTip : public QObject {
    Q_OBJECT
public:
    using WholeText = std::function<QString(const QModelIndex&)>;

    // Watches `view`'s cells. `wholeText` gives a cell's text where the cell shows more than its display text (a
    // note under a name); without it the display text is shown.
    static CutCellToolTip* attach(QAbstractItemView* view, WholeText wholeText = {});

    // True when `index`'s cell is drawn narrower than its delegate asks for.
    static bool isCut(const QAbstractItemView* view, const QModelIndex& index);
    // Shows `whole` for a cut cell without a tooltip of its own; true when it did. For a delegate whose own tooltips
    // come first.
    static bool showWhole(const QHelpEvent* help, QAbstractItemView* view, const QModelIndex& index,
                          const QString& whole);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CutCellToolTip(QAbstractItemView* view, WholeText wholeText);

    QAbstractItemView* m_view;
    WholeText m_wholeText;
};
