#include "Views/Inspector/AccentButton.h"

#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/FormStyle.h"

#include <QEvent>

AccentButton::AccentButton(const QString& text, const QString& symbol, bool prominent, QWidget* parent)
    : QPushButton(text, parent), m_symbol(symbol), m_prominent(prominent) {
    setFont(TextStyles::font(TextStyles::Style::callout));
    setCursor(Qt::PointingHandCursor);
    if (!symbol.isEmpty())
        setIconSize(QSize(12, 12));
    applyStyle();
}

bool AccentButton::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyStyle();
    return QPushButton::event(event);
}

void AccentButton::applyStyle() {
    if (!m_symbol.isEmpty()) {
        // Disabled, the prominent fill goes grey: the white mark on it would all but vanish, so it takes the
        // disabled text's colour.
        setIcon(m_prominent ? SymbolIcons::tintedIcon(m_symbol, 14, QColor(Qt::white), SystemColors::tertiaryLabel())
                            : SymbolIcons::tintedIcon(m_symbol, 14, SystemColors::label()));
    }
    if (m_prominent)
        FormStyle::stylePrimary(this);
}
