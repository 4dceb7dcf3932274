// The right pane of File Management for a chosen item: its name and path, the toolbar (add, delete, propagate,
// apply), the entry table, the permission editor of the selected entry, and a footer with the POSIX mode, owner,
// group and the last message. It shows what the screen gives it and reports the user's acts.
#pragma once

#include "Models/Models.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class ACLEntryTableModel;
class ACLPermissionEditor;
class LanguageManager;
class QLabel;
class QPushButton;
class QTableView;
class RadaVuvod;

class ACLPane : public QWidget {
    Q_OBJECT
public:
    // What the toolbar offers for the shown item.
    struct Offers {
        bool addEntry = false;
        bool deleteEntry = false;
        bool propagate = false;
        bool apply = false;
    };

    ACLPane(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // Shows `node` with its entries, the entry `selected` (none: no editor), and `message` in the footer.
    void showNode(const FileNode& node, const QString& kind, const std::optional<QUuid>& selected, Offers offers,
                  const QString& message);
    // No item: the table is emptied.
    void clear();
    void retranslate();

    // The height of the header's three lines with their spacing.
    int headerLinesHeight() const;
    // The pane's widest row, which the split leaves room for.
    QWidget* toolbar() const { return m_toolbar; }

signals:
    void entryChosen(const std::optional<QUuid>& id);
    void addEntryRequested();
    void deleteRequested();
    void propagateRequested();
    void applyRequested();

private:
    QWidget* makeHeader();
    QWidget* makeToolbar();
    QWidget* makeEntryList();
    QWidget* makeFooter();
    void showEntries(const QList<ACLEntry>& entries, const std::optional<QUuid>& selected);

    LanguageManager* m_lang;
    ACLEntryTableModel* m_tableModel = nullptr;
    bool m_syncing = false;

    QLabel* m_aclTitle = nullptr;
    QLabel* m_nodeLine = nullptr;
    QLabel* m_pathLine = nullptr;
    QLabel* m_affinity = nullptr;
    QWidget* m_toolbar = nullptr;
    QPushButton* m_addEntry = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_propagate = nullptr;
    QPushButton* m_apply = nullptr;
    QLabel* m_entriesTitle = nullptr;
    QLabel* m_entryCount = nullptr;
    QLabel* m_noEntries = nullptr;
    QTableView* m_table = nullptr;
    QWidget* m_editorDivider = nullptr;
    ACLPermissionEditor* m_editor = nullptr;
    QLabel* m_posix = nullptr;
    QLabel* m_owner = nullptr;
    QLabel* m_group = nullptr;
    QLabel* m_message = nullptr;
};
