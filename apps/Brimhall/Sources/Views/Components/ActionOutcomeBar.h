// The outcome of an action shown above the screens: an error-styled band that says what failed (what was done and
// what was not) in the interface language, with the tool's own lines behind a "Details" link. It stays until the
// user closes it or a newer failure replaces it, across a refresh, a change of screen and a change of language
// (it holds the message as a key and its parameters, and renders it again).
#pragma once

#include "Localization/UiText.h"

#include <QWidget>

#include <optional>

class DetailsMessage;
class LanguageManager;
class QLabel;
class QToolButton;

class ActionOutcomeBar : public QWidget {
    Q_OBJECT
public:
    explicit ActionOutcomeBar(LanguageManager* lang, QWidget* parent = nullptr);

    // A failure to show, or nothing to hide the band.
    void setFailure(const std::optional<UiText>& failure);
    std::optional<UiText> failure() const;
    DetailsMessage* message() const { return m_message; }

signals:
    // The user closed the band.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    LanguageManager* m_lang;
    DetailsMessage* m_message;
    QToolButton* m_close;
};
