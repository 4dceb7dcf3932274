#include "Views/Components/FormStyle.h"

#include "Theme/SystemColors.h"
#include "Theme/ThemeStyle.h"
#include "Theme/XsanTheme.h"

#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace FormStyle {

QLineEdit* textField(QWidget* parent, const QString& objectName, const QString& text, const QString& placeholder,
                     Echo echo) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    if (echo == Echo::secure)
        field->setEchoMode(QLineEdit::Password);
    return field;
}

void stylePrimary(QPushButton* button) {
    const QColor accent = XsanTheme::accentFill();
    button->setAutoDefault(false);
    button->setDefault(true);
    // The disabled fill is the desktop's own button grey, so a disabled confirming button no longer reads as one
    // that can be pressed; the focus ring takes the place of the edge, in a colour that stands out from the fill and
    // from the window behind it.
    const QColor disabledFill = SystemColors::withOpacity(SystemColors::label(), 0.12);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 2px solid %1; border-radius: 6px;"
                       " padding: 3px 12px; }"
                       "QPushButton:focus { border-color: %4; }"
                       "QPushButton:pressed { background: %2; border-color: %2; }"
                       "QPushButton:disabled { background: %3; border-color: transparent; color: %5; }")
            .arg(accent.name(), accent.darker(115).name(), disabledFill.name(QColor::HexArgb),
                 ThemeStyle::focusRingColor(accent).name(), SystemColors::tertiaryLabel().name(QColor::HexArgb)));
}

void closeOnCancelKeys(QWidget* window) {
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        auto* shortcut = new QShortcut(keys, window);
        QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
    }
}

} // namespace FormStyle
