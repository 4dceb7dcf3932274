/*
 * Shows directory accounts in a table whose selection is remembered as a set of row ids, not row
 * positions, so it can be restored after the rows are replaced. User selection changes pass
 * through userSelectionChanged(), which stores the ids and announces a non-empty set. Row changes
 * belong inside refill(), which mutes that path while it runs and then reselects by id.
 * updateSignInNote() reads the row count, so it should be called after a refill.
 */
#include "Views/OpenDirectory/DirectoryAccountTable.h"

#include "Localization/LanguageManager.h"
#include "Theme/EmptyStateView.h"
#include "Views/Components/CachedTextItemDelegate.h"
#include "Views/OpenDirectory/DirectoryAccountTableModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace {

// Keeps a note laid over a table's viewport the viewport's size.
class FillViewport : public QObject {
public:
    // The note is this object's parent, so both are destroyed together. The geometry is set once
    // here because the filter reacts only to later resizes.
    FillViewport(QWidget* note, QWidget* viewport) : QObject(note), m_note(note) {
        viewport->installEventFilter(this);
        note->setGeometry(viewport->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_note->setGeometry(static_cast<QWidget*>(watched)->rect());
        // Returning false lets the viewport handle its own resize too.
        return false;
    }

private:
    QWidget* m_note;
};

// The note an empty table shows before directory sign-in. Clicks pass through to the table, whose context menu
// still offers to create.
EmptyStateView* signInNote(QTableView* table) {
    auto* note = new EmptyStateView(QStringLiteral("person.badge.key"), QString(), QString(), table->viewport());
    note->setObjectName(QStringLiteral("odSignInNote"));
    note->setAttribute(Qt::WA_TransparentForMouseEvents);
    new FillViewport(note, table->viewport());
    return note;
}

} // namespace

DirectoryAccountTable::DirectoryAccountTable(DirectoryAccountTableModel* model, ColumnSpecs::List columns,
                                             QWidget* parent)
    : QTableView(parent), m_model(model) {
    model->setParent(this);
    setModel(model);
    setItemDelegate(new CachedTextItemDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setShowGrid(false);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    ColumnSpecs::attach(this, columns);
    m_signInNote = signInNote(this);

    // The selection model exists only after setModel(), and setting another model would replace it
    // and leave this connection behind.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DirectoryAccountTable::userSelectionChanged);
    connect(this, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { emit opened(idsAround(index)); });
    // The position is in viewport coordinates, so the viewport does the mapping. A click below the
    // rows sends an empty set.
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex index = indexAt(pos);
        emit contextMenuWanted(index.isValid() ? idsAround(index) : QSet<QUuid>{}, viewport()->mapToGlobal(pos));
    });
}

// With A and B selected, acting on B gives both, while acting on an unselected C gives C alone.
// The stored selection is not changed.
QSet<QUuid> DirectoryAccountTable::idsAround(const QModelIndex& index) const {
    const QUuid id = index.data(DirectoryAccountTableModel::IdRole).toUuid();
    return m_selection.contains(id) ? m_selection : QSet<QUuid>{id};
}

// The flag keeps selection changes caused by the fill from overwriting m_selection, which is
// needed afterwards to find the rows. If A and C were selected and the new order is C, B, A, rows
// 0 and 2 are selected.
void DirectoryAccountTable::refill(const std::function<void()>& fill) {
    m_restoringSelection = true;
    fill();
    // Selects the rows whose id is in the selection, leaving the others unselected.
    QItemSelection rows;
    if (!m_selection.isEmpty())
        for (int row = 0; row < m_model->rowCount(); ++row)
            if (m_selection.contains(m_model->idAt(row)))
                rows.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    // The ranges span every column because selectedRows() reports only fully selected rows. An
    // empty selection clears the table.
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    m_restoringSelection = false;
}

void DirectoryAccountTable::userSelectionChanged() {
    if (m_restoringSelection)
        return;
    QSet<QUuid> ids;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        ids.insert(index.data(DirectoryAccountTableModel::IdRole).toUuid());
    if (ids == m_selection)
        return;
    m_selection = ids;
    // An emptied selection leaves the inspector as it is.
    if (!ids.isEmpty())
        emit selectionChosen(ids);
}

// Texts are set on each call, so a language change takes effect here. A signed-out table that
// still has rows shows no note.
void DirectoryAccountTable::updateSignInNote(bool signedIn, const LanguageManager& lang) {
    m_signInNote->setTexts(lang.t(QStringLiteral("od.help.refreshLocked")), lang.t(QStringLiteral("od.help.needAuth")));
    m_signInNote->setVisible(!signedIn && m_model->rowCount() == 0);
}
