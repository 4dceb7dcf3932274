// The outcome of an action shown on the screen it was started from: an error-styled band above the screen that
// says what failed (what was done and what was not) in the interface language, with the tool's own lines behind a
// "Details" link. It stands until the next outcome or until the screen goes.
#pragma once

#include "Localization/UiText.h"

#include <QWidget>

#include <optional>

class LanguageManager;
class QLabel;

class ActionOutcomeBar : public QWidget {
    Q_OBJECT
public:
    explicit ActionOutcomeBar(LanguageManager* lang, QWidget* parent = nullptr);

    // A failure to show, or nothing to hide the band.
    void setFailure(const std::optional<UiText>& failure);
    std::optional<UiText> failure() const { return m_failure; }
    QLabel* messageLabel() const { return m_message; }

    // The message as rich text: the summary, then a link that shows or hides the tool's lines, then those lines.
    // Plain text when there are no lines.
    static QString messageText(const UiText& message, bool detailsShown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    QLabel* m_message;
    std::optional<UiText> m_failure;
    bool m_detailsShown = false;
};
