// The DNS pane: the local DNS service's state and controls, its zone settings, its records and usage hints. It
// shows the DNS service manager's state; what the controls do is the DNS actions' work.
#pragma once

#include "Store/DNSActions.h"

#include <DNSServiceConfig.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class DNSControlButton;
class DNSRecordEditorSheet;
class DNSRecordsTableModel;
class LanguageManager;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

class DNSView : public QWidget {
public:
    // `actions` belongs to the shell and outlives the pane.
    DNSView(DNSActions* actions, LanguageManager* lang, QWidget* parent = nullptr);

    std::optional<dns::Uuid> selectedRecordID() const { return m_selectedRecordID; }
    bool showAddSheet() const { return m_showAddSheet; }
    std::optional<dns::DNSRecord> editingRecord() const { return m_editingRecord; }
    DNSRecordsTableModel* recordsModel() const { return m_model; }
    QTableView* recordsTable() const { return m_table; }

    // Fill from SAN: asks before it replaces records of the administrator's.
    void fillFromSAN();
    DNSActions& actions() { return *m_actions; }

    void addRecord();
    void editSelected();
    void deleteSelected();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildStatusCard();
    QWidget* buildSettingsCard();
    QWidget* buildRecordsCard();
    QWidget* buildHintCard();
    void retranslate();
    void updateStatus();
    void updateFields();
    void updateRecords();
    void updateSelectionButtons();
    void tableSelectionChanged();
    void presentSheet(std::optional<dns::DNSRecord> record);

    LanguageManager* m_lang;
    DNSActions* m_actions;

    std::optional<dns::Uuid> m_selectedRecordID;
    bool m_showAddSheet = false;
    std::optional<dns::DNSRecord> m_editingRecord;

    bool m_started = false;
    bool m_restoringSelection = false;
    QLineEdit* m_fieldBeingEdited = nullptr;

    QWidget* m_header = nullptr;
    QWidget* m_dot;
    QLabel* m_stateText;
    QWidget* m_spinner;
    QToolButton* m_refresh;
    QLabel* m_listening;
    QLabel* m_message;
    QLabel* m_settingsProblem;
    DNSControlButton* m_stop;
    DNSControlButton* m_restart;
    DNSControlButton* m_start;
    DNSControlButton* m_applyStart;
    DNSControlButton* m_save;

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

    QLabel* m_recordsTitle;
    QPushButton* m_addRecord;
    QPushButton* m_fromSAN;
    DNSRecordsTableModel* m_model;
    QTableView* m_table;
    QPushButton* m_editSelected;
    QPushButton* m_deleteSelected;

    QLabel* m_usageTitle;
    QList<QLabel*> m_hints;
};
