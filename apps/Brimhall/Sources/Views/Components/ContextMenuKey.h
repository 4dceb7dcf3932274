// Opens the focused control's context menu on Shift+F10 as the Menu key does, so that keyboards without a Menu key
// (most laptops) reach the row actions of every table.
#pragma once

#include <QObject>

class ContextMenuKey : public QObject {
    Q_OBJECT
public:
    // Watches the whole application's key presses.
    explicit ContextMenuKey(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
