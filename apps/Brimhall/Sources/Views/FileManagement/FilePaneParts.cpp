/*
 * Creates labels and push buttons with an object name under the given parent.
 */
#include "Views/FileManagement/FilePaneParts.h"

#include "Theme/SystemColors.h"

#include <QLabel>
#include <QPushButton>

namespace FilePaneParts {

QLabel* label(const QString& name, QFont font, QColor color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFont(font);
    SystemColors::setTextColor(l, color);
    return l;
}

QPushButton* button(const QString& name, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    // In a QDialog a focused auto-default button would also answer Return.
    b->setAutoDefault(false);
    return b;
}

} // namespace FilePaneParts
