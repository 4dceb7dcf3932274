/*
 * Handles the "&" that Qt controls take as a shortcut marker. The setters double it through
 * literal, while shown and hasShortcutMarker read a text from left to right, taking "&&" as one
 * character before looking for a lone marker.
 */
#include "Views/Components/ControlText.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabBar>

namespace ControlText {

// Meant for raw text, once: a second pass would turn "A && B" into "A &&&& B", which shows two.
QString literal(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return out;
}

void set(QAbstractButton* button, const QString& text) {
    button->setText(literal(text));
}

void set(QAction* action, const QString& text) {
    action->setText(literal(text));
}

void setTab(QTabBar* tabs, int index, const QString& text) {
    tabs->setTabText(index, literal(text));
}

QString shown(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // For example, "&Save && Close" comes out as "Save & Close".
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out.append(QLatin1Char('&'));
                ++i;
            }
            continue;
        }
        out.append(text.at(i));
    }
    return out;
}

bool hasShortcutMarker(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != QLatin1Char('&'))
            continue;
        // Skipping both halves keeps the second from being read as a marker. In "a&&&b" the pair
        // is passed over and the third "&" marks the b.
        if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        // A trailing "&" marks nothing and is shown as itself.
        if (i + 1 < text.size())
            return true;
    }
    return false;
}

} // namespace ControlText
