#include "Views/Inspector/AccentButton.h"

#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"

#include <QEvent>

AccentButton::AccentButton(const QString& text, const QString& symbol, bool prominent, QWidget* parent)
    : QPushButton(text, parent), m_prominent(prominent) {
    setFont(TextStyles::font(TextStyles::Style::callout));
    setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty()) {
        setIcon(SymbolIcons::tintedIcon(symbol, 14, prominent ? QColor(Qt::white) : SystemColors::label()));
        setIconSize(QSize(12, 12));
    }
    applyStyle();
}

bool AccentButton::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyStyle();
    return QPushButton::event(event);
}

void AccentButton::applyStyle() {
    if (!m_prominent)
        return;
    const QColor accent = XsanTheme::accent();
    setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 5px;"
                                 " padding: 3px 10px; }"
                                 "QPushButton:pressed { background: %2; }"
                                 "QPushButton:disabled { background: %3; color: %4; }")
                      .arg(accent.name(), accent.darker(120).name(),
                           SystemColors::withOpacity(accent, 0.35).name(QColor::HexArgb),
                           SystemColors::withOpacity(QColor(Qt::white), 0.7).name(QColor::HexArgb)));
}
