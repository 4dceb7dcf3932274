// The DNS pane: the local DNS service's state and controls, its zone settings, its records and usage hints, one
// card each. It shows what the DNS actions report and forwards what the user does to them.
#pragma once

#include <QList>
#include <QWidget>

class DNSActions;
class DNSRecordsCard;
class DNSSettingsCard;
class DNSStatusCard;
class LanguageManager;
class QLabel;

class DNSView : public QWidget {
public:
    // `actions` belongs to the shell and outlives the pane.
    DNSView(DNSActions* actions, LanguageManager* lang, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHintCard();
    void retranslate();

    LanguageManager* m_lang;
    DNSActions* m_actions;
    bool m_started = false;

    QWidget* m_header = nullptr;
    DNSStatusCard* m_status;
    DNSSettingsCard* m_settings;
    DNSRecordsCard* m_records;
    QLabel* m_usageTitle;
    QList<QLabel*> m_hints;
};
