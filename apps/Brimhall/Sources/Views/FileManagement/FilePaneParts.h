// The pieces the File Management panes share: a named label in a text style and colour, a named push button.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace FilePaneParts {

QLabel* label(const QString& name, QFont font, QColor color, QWidget* parent);
QPushButton* button(const QString& name, QWidget* parent);

} // namespace FilePaneParts
