// Texts that follow the interface language: each is set now and again after every language change, for as long as
// the widget that shows it lives, so the language switches where the administrator stands.
#pragma once

#include <QString>

#include <functional>

class LanguageManager;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

namespace LiveText {

// Runs `apply` now and after each language change while `owner` lives.
void follow(LanguageManager* lang, QObject* owner, std::function<void()> apply);

// The key's text as the label's text, a button's title, a field's placeholder or a widget's tooltip.
void label(LanguageManager* lang, QLabel* label, const QString& key);
void button(LanguageManager* lang, QAbstractButton* button, const QString& key);
void placeholder(LanguageManager* lang, QLineEdit* field, const QString& key);
void toolTip(LanguageManager* lang, QWidget* widget, const QString& key);

} // namespace LiveText
