// The one look of the forms' parts wherever a form is, in a sheet or in a window: the text field, the confirming
// button, and the keys that close a window as they cancel a sheet.
#pragma once

#include <QString>

class QLineEdit;
class QPushButton;
class QWidget;

namespace FormStyle {

enum class Echo { normal, secure };
// The one text field of the forms: named, with its text, placeholder and echo.
QLineEdit* textField(QWidget* parent, const QString& objectName, const QString& text = {},
                     const QString& placeholder = {}, Echo echo = Echo::normal);
// The one look of a confirming button: filled with the accent, a visible ring while focused, dimmed while disabled.
void stylePrimary(QPushButton* button);
// Escape and Ctrl+W close `window` (the help and settings windows).
void closeOnCancelKeys(QWidget* window);

} // namespace FormStyle
