// The Logs pane: a header with a severity filter over one table of the log entries of the last refresh, newest
// first; selecting a row shows the entry in the inspector, the context menu goes to the entry's section.
#pragma once

#include "Models/NavigationModel.h"
#include "Views/Components/CoalescedCall.h"

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <optional>

class FilterChipBar;
class LanguageManager;
class LogsTableModel;
class QMenu;
class QTableView;
class RadaVuvod;

class LogsView : public QWidget {
    Q_OBJECT
public:
    // The chips' choices; the raw value is the identity.
    enum class LogFilter { all, error, warning, info };
    static QString rawValue(LogFilter filter);
    static std::optional<SANLogSeverity> severityOf(LogFilter filter);

    LogsView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    LogFilter filter() const { return m_filter; }
    void setFilter(LogFilter filter);
    QSet<QUuid> selection() const { return QSet<QUuid>(m_selection.cbegin(), m_selection.cend()); }
    LogsTableModel* model() const { return m_model; }
    // The context menu for the current selection: one item to the related section, or no item at all.
    QMenu* makeContextMenu(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Row heights follow the wrapped titles; measured again once the table has its final width.
    void scheduleRowHeights();
    // Whether any height changed; the table is then laid out again.
    bool fitRowHeights();
    void reload();
    // After the model's rows changed: the selection put back on the rows still shown, heights measured.
    void restoreRows();
    void selectionChanged();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    LogsTableModel* m_model;
    QTableView* m_table;
    FilterChipBar* m_chips = nullptr;
    LogFilter m_filter = LogFilter::all;
    QList<QUuid> m_selection; // in table order when it was made
    bool m_restoring = false;
    CoalescedCall m_fitRowHeightsSoon{this, [this] { fitRowHeights(); }};
};
