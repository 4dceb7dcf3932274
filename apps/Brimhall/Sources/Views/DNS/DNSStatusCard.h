// The DNS pane's status card: whether the service runs and where, its last message, what keeps the settings from
// being used, and the start, stop, restart and save controls.
#pragma once

#include "Localization/UiText.h"
#include "Views/DNS/DNSCardParts.h"

#include <functional>
#include <optional>

class DNSActions;
class DNSControlButton;
class LanguageManager;
class DetailsMessage;
class QLabel;
class QToolButton;

class DNSStatusCard : public DNSCardParts::Card {
public:
    // `portFieldText` is the port as the settings card's field reads it: a port that does not parse disables saving
    // and starting.
    DNSStatusCard(DNSActions* actions, LanguageManager* lang, std::function<QString()> portFieldText, QWidget* parent);

    void retranslate();
    void updateStatus();

private:
    DNSActions* m_actions;
    LanguageManager* m_lang;
    std::function<QString()> m_portFieldText;

    DNSCardParts::Dot* m_dot;
    QLabel* m_stateText;
    QWidget* m_spinner;
    QToolButton* m_refresh;
    QLabel* m_listening;
    DetailsMessage* m_message;
    QLabel* m_settingsProblem;
    DNSControlButton* m_stop;
    DNSControlButton* m_restart;
    DNSControlButton* m_start;
    DNSControlButton* m_applyStart;
    DNSControlButton* m_save;
};
