// The LUNs section: every LUN of the last scan in an eight-column table narrowed by four filter chips, with the
// rescan, the Label LUN sheet for the selected or all unlabelled free LUNs, and restoring an expected label.
#pragma once

#include "Models/Models.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <QWidget>

class EmptyStateView;
class FilterChipBar;
class LanguageManager;
class LUNTableModel;
class QLabel;
class QLayout;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableView;
class RadaVuvod;
class SectionHeaderBar;

class LUNsView : public QWidget {
    Q_OBJECT
public:
    enum class LUNFilter { all, labeled, unlabeled, free };

    LUNsView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The store's LUNs that pass the filter, in store order.
    static QList<XsanLUN> filterLUNs(const QList<XsanLUN>& luns, LUNFilter filter);
    QList<XsanLUN> filteredLUNs() const;
    // Selected ids whose LUN exists and is on no volume.
    QSet<QUuid> labelableSelection() const;
    QString selectionHelp() const;

    LUNFilter filter() const { return m_filter; }
    void setFilter(LUNFilter filter);
    QSet<QUuid> selection() const { return m_selection; }
    // The table's selection binding: keeps the set and hands its first LUN to the inspector.
    void setSelection(const QSet<QUuid>& ids);

    // The context menu for the rows it opens on (the empty set for the empty area).
    QMenu* makeContextMenu(const QList<QUuid>& ids, QWidget* parent);

    LUNTableModel* model() const { return m_model; }

private:
    QSet<QUuid> labelableOf(const QList<QUuid>& ids) const;
    bool hasUnlabeledFreeLUN() const;
    QLayout* buildHeader();
    QWidget* buildTable();
    void connectTable();
    void rebuild();
    void updateButtons();
    void rebuildEmptyState();
    // Shown while the list on screen is the one a failed scan left standing.
    void updateStaleNote();
    void syncTableSelection();
    void retranslate();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    QSet<QUuid> m_selection;
    LUNFilter m_filter = LUNFilter::all;
    bool m_syncing = false;

    SectionHeaderBar* m_header = nullptr;
    FilterChipBar* m_chips = nullptr;
    QPushButton* m_refresh = nullptr;
    QPushButton* m_labelSelected = nullptr;
    QPushButton* m_labelUnlabeled = nullptr;
    QStackedWidget* m_content = nullptr;
    EmptyStateView* m_empty = nullptr;
    QLabel* m_staleNote = nullptr;
    // Whether the failed scan's tool lines are open under the empty state's message.
    bool m_emptyDetailsShown = false;
    QTableView* m_table = nullptr;
    LUNTableModel* m_model = nullptr;
};

Q_DECLARE_METATYPE(LUNsView::LUNFilter)
