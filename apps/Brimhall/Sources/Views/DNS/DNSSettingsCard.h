// The DNS pane's settings card: the zone's domain, the listening address and port, the TTL and the forwarders.
// Each keystroke writes through to the DNS actions; nothing is saved here.
#pragma once

#include "Views/DNS/DNSCardParts.h"

#include <functional>

class DNSActions;
class LanguageManager;
class QLabel;
class QLineEdit;

class DNSSettingsCard : public DNSCardParts::Card {
public:
    // `edited` runs after each keystroke has been written through.
    DNSSettingsCard(DNSActions* actions, LanguageManager* lang, std::function<void()> edited, QWidget* parent);

    void retranslate();
    // The fields follow the configuration, but for the one being typed in.
    void updateFields();
    QString portFieldText() const;

private:
    DNSActions* m_actions;
    LanguageManager* m_lang;
    std::function<void()> m_edited;
    QLineEdit* m_fieldBeingEdited = nullptr;

    QLabel* m_settingsTitle;
    QLabel* m_domainLabel;
    QLabel* m_listenLabel;
    QLabel* m_portLabel;
    QLabel* m_ttlLabel;
    QLabel* m_forwardersLabel;
    QLineEdit* m_domain;
    QLineEdit* m_listen;
    QLineEdit* m_port;
    QLineEdit* m_ttl;
    QLineEdit* m_forwarders;
};
