/*
 * Shows a single wrapped, secondary-coloured hint in place of file details; the text is translated
 * once in the constructor, so a language change shows only when the widget is built again.
 */
#include "Views/Inspector/FileInspectorPlaceholder.h"

#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"

#include <QVBoxLayout>

FileInspectorPlaceholder::FileInspectorPlaceholder(LanguageManager* lang, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fileInspectorPlaceholder"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* hint = new ThemedLabel(
        lang->t(QStringLiteral("insp.fileHint")), TextStyles::font(TextStyles::Style::callout),
        [] { return SystemColors::secondaryLabel(); }, this);
    hint->setObjectName(QStringLiteral("fileInspectorHint"));
    hint->setWordWrap(true);
    column->addWidget(hint);
}
