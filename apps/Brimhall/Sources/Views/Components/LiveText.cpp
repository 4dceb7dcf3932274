/*
 * Applies a text at once, then again on each languageChanged signal; the helpers hand follow() a
 * closure that looks its key up afresh each time.
 */
#include "Views/Components/LiveText.h"

#include "Localization/LanguageManager.h"
#include "Views/Components/ControlText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

namespace LiveText {

void follow(LanguageManager* lang, QObject* owner, std::function<void()> apply) {
    apply();
    // With the owner as context object, Qt drops the connection when the owner is destroyed, so
    // the helpers' closures never run on a deleted widget.
    QObject::connect(lang, &LanguageManager::languageChanged, owner, [apply = std::move(apply)] { apply(); });
}

void label(LanguageManager* lang, QLabel* label, const QString& key) {
    follow(lang, label, [lang, label, key] { label->setText(lang->t(key)); });
}

void button(LanguageManager* lang, QAbstractButton* button, const QString& key) {
    follow(lang, button, [lang, button, key] { ControlText::set(button, lang->t(key)); });
}

void placeholder(LanguageManager* lang, QLineEdit* field, const QString& key) {
    follow(lang, field, [lang, field, key] { field->setPlaceholderText(lang->t(key)); });
}

void toolTip(LanguageManager* lang, QWidget* widget, const QString& key) {
    follow(lang, widget, [lang, widget, key] { widget->setToolTip(lang->t(key)); });
}

} // namespace LiveText
