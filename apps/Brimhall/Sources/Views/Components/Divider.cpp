/*
 * Builds separator lines as plain widgets or a QFrame, each taking the separator colour into its
 * palette once, when it is built.
 */
#include "Views/Components/Divider.h"

#include "Theme/SystemColors.h"

#include <QFrame>
#include <QPalette>
#include <QWidget>

namespace Divider {

namespace {

QWidget* rule(QWidget* parent) {
    auto* line = new QWidget(parent);
    // A plain QWidget paints no background of its own; without auto-fill the palette colour set
    // below would not show.
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, SystemColors::separator());
    line->setPalette(pal);
    return line;
}

} // namespace

QWidget* horizontal(QWidget* parent) {
    QWidget* line = rule(parent);
    line->setFixedHeight(1);
    return line;
}

QWidget* vertical(QWidget* parent) {
    QWidget* line = rule(parent);
    line->setFixedWidth(1);
    return line;
}

QWidget* framedHorizontal(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette pal = line->palette();
    // A plain-shadowed QFrame line is drawn in the foreground role, so WindowText is coloured here
    // rather than Window.
    pal.setColor(QPalette::WindowText, SystemColors::separator());
    line->setPalette(pal);
    return line;
}

} // namespace Divider
