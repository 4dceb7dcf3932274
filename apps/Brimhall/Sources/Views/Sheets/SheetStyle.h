// Pieces the deployment wizard and the maintenance sheets are drawn from: the header row, dividers, the prominent
// confirming button, caption and error texts.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QWidget;

namespace SheetStyle {

// The desktop's red for failure texts.
QColor systemRed();

// A row padded by 20: a 28-point symbol in `tint`, then the title (third-level, semibold) over a caption subtitle.
QWidget* makeHeader(QWidget* parent, const QString& symbol, std::function<QColor()> tint, const QString& title,
                    const QString& subtitle);
// The accent-filled confirming button; it stays legible while disabled.
void makeProminent(QPushButton* button);
// A push button that never becomes the dialog's default on focus, so Return stays with the confirming button.
QPushButton* makePushButton(const QString& text, const QString& objectName, QWidget* parent);
// Wrapping caption text in the secondary colour.
QLabel* makeCaption(const QString& text, QWidget* parent);
// Wrapping caption text in red; `selectable` lets it be copied.
QLabel* makeErrorText(const QString& text, bool selectable, QWidget* parent);
// The last component of a path, as a file manager names the item ("/a/b/" gives "b").
QString lastPathComponent(const QString& path);

} // namespace SheetStyle
