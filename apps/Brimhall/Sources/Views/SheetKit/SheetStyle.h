// Small pieces the sheets' forms are drawn from: push buttons, caption and error texts.
#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace SheetStyle {

// The desktop's red for failure texts.
QColor systemRed();

// A push button that never becomes the dialog's default on focus, so Return stays with the confirming button.
QPushButton* makePushButton(const QString& text, const QString& objectName, QWidget* parent);
// Wrapping caption text in the secondary colour.
QLabel* makeCaption(const QString& text, QWidget* parent);
// Wrapping caption text in red; `selectable` lets it be copied.
QLabel* makeErrorText(const QString& text, bool selectable, QWidget* parent);

} // namespace SheetStyle
