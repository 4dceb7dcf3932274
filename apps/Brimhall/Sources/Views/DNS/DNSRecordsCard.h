// The DNS pane's records card: the zone's records in a table, and adding, editing, deleting and filling them from
// the SAN. Each change is saved at once by the DNS actions.
#pragma once

#include "Views/DNS/DNSCardParts.h"

#include <DNSServiceConfig.h>

#include <optional>

class DNSActions;
class DNSRecordsTableModel;
class LanguageManager;
class QLabel;
class QPushButton;
class QTableView;
class SheetPresenter;

class DNSRecordsCard : public DNSCardParts::Card {
public:
    DNSRecordsCard(DNSActions* actions, LanguageManager* lang, QWidget* parent);

    void retranslate();
    // The table follows the configuration; the selection is kept by record id.
    void updateRecords();

private:
    void addRecord();
    void editSelected();
    void deleteSelected();
    // Fill from SAN: asks before it replaces records of the administrator's.
    void fillFromSAN();
    void updateSelectionButtons();
    void tableSelectionChanged();
    // The editor of `m_editingRecord`, or of a new record when there is none.
    QWidget* makeEditor();

    DNSActions* m_actions;
    LanguageManager* m_lang;
    std::optional<dns::Uuid> m_selectedRecordID;
    std::optional<dns::DNSRecord> m_editingRecord;
    SheetPresenter* m_editor = nullptr;
    bool m_restoringSelection = false;

    QLabel* m_recordsTitle;
    QPushButton* m_addRecord;
    QPushButton* m_fromSAN;
    DNSRecordsTableModel* m_model;
    QTableView* m_table;
    QPushButton* m_editSelected;
    QPushButton* m_deleteSelected;
};
