/*
 * Builds styled widgets for sheets and hands them back for the caller to place in a layout. The
 * texts go through ThemedLabel with a function for the colour, while the confirming button gets a
 * fixed style sheet. The header's labels carry object names by which other code can find them;
 * SheetPresenter takes a window title from "sheetTitle".
 */
#include "Views/Sheets/SheetStyle.h"

#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ControlText.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using TextStyles::Style;

namespace SheetStyle {

// About 255, 59, 48 in 8-bit channels.
QColor systemRed() {
    return QColor::fromRgbF(1.0f, 0.231f, 0.188f);
}

QWidget* makeHeader(QWidget* parent, const QString& symbol, std::function<QColor()> tint, const QString& title,
                    const QString& subtitle) {
    auto* header = new QWidget(parent);
    header->setObjectName(QStringLiteral("sheetHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(12);
    row->addWidget(new SymbolImage(symbol, 28, std::move(tint), header), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* titleLabel = new ThemedLabel(
        title, TextStyles::font(Style::title3, QFont::DemiBold), [] { return SystemColors::label(); }, header);
    titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    texts->addWidget(titleLabel);
    auto* subtitleLabel = new ThemedLabel(
        subtitle, TextStyles::font(Style::caption), [] { return SystemColors::secondaryLabel(); }, header);
    subtitleLabel->setObjectName(QStringLiteral("sheetSubtitle"));
    // Long subtitles wrap under the title rather than being cut at the sheet's edge.
    subtitleLabel->setWordWrap(true);
    texts->addWidget(subtitleLabel);
    // The stretch of 1 gives the texts all the width the symbol leaves, which is the width a long
    // subtitle wraps in.
    row->addLayout(texts, 1);
    return header;
}

// The accent is read once, so the button keeps these colours until this is called again. Pressed
// divides the accent's HSV value by 1.15, and disabled multiplies it by 1.5. Automatic default is
// turned off while default is turned on, so the button answers Return by explicit choice and not
// by focus.
void makeProminent(QPushButton* button) {
    const QColor accent = XsanTheme::accent();
    button->setAutoDefault(false);
    button->setDefault(true);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                         " padding: 5px 14px; }"
                                         "QPushButton:pressed { background: %2; }"
                                         "QPushButton:disabled { background: %3; color: rgba(255,255,255,170); }")
                              .arg(accent.name(), accent.darker(115).name(), accent.lighter(150).name()));
}

QPushButton* makePushButton(const QString& text, const QString& objectName, QWidget* parent) {
    auto* button = new QPushButton(ControlText::literal(text), parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    return button;
}

QLabel* makeCaption(const QString& text, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(Style::caption), [] { return SystemColors::secondaryLabel(); }, parent);
    label->setWordWrap(true);
    return label;
}

QLabel* makeErrorText(const QString& text, bool selectable, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(Style::caption), [] { return systemRed(); }, parent);
    label->setWordWrap(true);
    if (selectable)
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

// Trailing slashes go first, since the section after a final slash would be empty: "/data//"
// becomes "/data" and gives "data". The loop stops at one character, so "///" ends as "/" and is
// returned whole. An empty path gives an empty string.
QString lastPathComponent(const QString& path) {
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p == QStringLiteral("/"))
        return p;
    return p.section(QLatin1Char('/'), -1);
}

} // namespace SheetStyle
