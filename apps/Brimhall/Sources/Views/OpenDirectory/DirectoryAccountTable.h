// One pane of the Users & Groups screen: the table of network users or of network groups, with the selection it
// keeps across reloads and the note it shows while empty before directory sign-in. It reports the user's
// selection, double-clicks and context-menu requests; the screen decides what they do.
#pragma once

#include "Views/Components/ColumnSpec.h"

#include <QSet>
#include <QTableView>
#include <QUuid>

#include <functional>

class DirectoryAccountTableModel;
class EmptyStateView;
class LanguageManager;

class DirectoryAccountTable : public QTableView {
    Q_OBJECT
public:
    // Shows `model` (kept by the table), its columns fitted by `columns`.
    DirectoryAccountTable(DirectoryAccountTableModel* model, ColumnSpecs::List columns, QWidget* parent = nullptr);

    QSet<QUuid> selection() const { return m_selection; }
    // Refills the model through `fill` and selects again the rows of the kept selection, without reporting it.
    void refill(const std::function<void()>& fill);
    // The note over the empty table, shown while no directory administrator is signed in.
    void updateSignInNote(bool signedIn, const LanguageManager& lang);

signals:
    // The user changed the selection to `ids` (not empty).
    void selectionChosen(const QSet<QUuid>& ids);
    // A double-click: the selection when the row is in it, else the row.
    void opened(const QSet<QUuid>& ids);
    // The context menu for `ids` (the selection, the row, or none off the rows), at `globalPos`.
    void contextMenuWanted(const QSet<QUuid>& ids, const QPoint& globalPos);

private:
    void userSelectionChanged();
    QSet<QUuid> idsAround(const QModelIndex& index) const;

    DirectoryAccountTableModel* m_model;
    QSet<QUuid> m_selection;
    bool m_restoringSelection = false;
    EmptyStateView* m_signInNote = nullptr;
};
