// The Computers pane: a header and one table of every metadata controller and client of the last refresh;
// selecting a row shows that computer in the inspector.
#pragma once

#include <QSet>
#include <QUuid>
#include <QWidget>

class ComputersTableModel;
class LanguageManager;
class QTableView;
class RadaVuvod;

class ComputersView : public QWidget {
    Q_OBJECT
public:
    ComputersView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    ComputersTableModel* model() const { return m_model; }
    // The ids of the selected rows.
    QSet<QUuid> selection() const { return m_selection; }

private:
    void reload();
    void selectionChanged();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    ComputersTableModel* m_model;
    QTableView* m_table;
    QSet<QUuid> m_selection;
    bool m_restoring = false;
};
