#include "Views/Inspector/AccentButton.h"

#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/FormStyle.h"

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
    FormStyle::stylePrimary(this);
}
