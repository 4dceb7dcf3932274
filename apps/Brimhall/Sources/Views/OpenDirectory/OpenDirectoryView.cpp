/*
 * Puts the directory screen together: a header with its toolbar above a stack of two tables, one
 * for users and one for groups. Signals from the store lead to reloadUsers(), reloadGroups() or
 * updateHeader(), which read the store's present state afresh. The search text goes through the
 * same reloads and applies to both tables, whichever is shown. Opening a row goes to the store's
 * directory actions, while the edit sheets find their record through the subject kept in the
 * store's sheet state.
 */
#include "Views/OpenDirectory/OpenDirectoryView.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/SectionHeaderBar.h"
#include "Views/Components/Divider.h"
#include "Views/Components/HeaderRow.h"
#include "Views/OpenDirectory/CreateDirectoryGroupSheet.h"
#include "Views/OpenDirectory/CreateDirectoryUserSheet.h"
#include "Views/OpenDirectory/DirectoryAccountTable.h"
#include "Views/OpenDirectory/DirectoryContextMenus.h"
#include "Views/OpenDirectory/DirectoryGroupTableModel.h"
#include "Views/OpenDirectory/DirectoryToolbar.h"
#include "Views/OpenDirectory/DirectoryUserTableModel.h"
#include "Views/OpenDirectory/EditDirectoryUserSheet.h"
#include "Views/OpenDirectory/EditGroupMembersSheet.h"
#include "Views/SheetKit/SheetPresenter.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What an edit sheet shows when its record is no longer listed: nothing but a way to close it.
QWidget* emptySheet(LanguageManager* lang) {
    auto* sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("emptyDirectorySheet"));
    auto* column = new QVBoxLayout(sheet);
    column->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* close = new QPushButton(lang->t(QStringLiteral("wiz.cancel")), sheet);
    close->setObjectName(QStringLiteral("sheetCancel"));
    row->addWidget(close);
    column->addLayout(row);
    // The dialog is looked up at the click, because the sheet is created without a parent and only
    // later placed in a window. In a window that is not a QDialog the button does nothing.
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] {
        if (auto* dialog = qobject_cast<QDialog*>(sheet->window()))
            dialog->reject();
    });
    return sheet;
}

} // namespace

OpenDirectoryView::OpenDirectoryView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("openDirectoryView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(Divider::horizontal(this));

    // Each table takes its model on construction, so the models come first. As children of the
    // view, they live as long as it does.
    m_usersModel = new DirectoryUserTableModel(lang, this);
    m_groupsModel = new DirectoryGroupTableModel(lang, this);
    m_usersTable = new DirectoryAccountTable(m_usersModel, DirectoryUserTableModel::kColumns, this);
    m_usersTable->setObjectName(QStringLiteral("usersTable"));
    m_groupsTable = new DirectoryAccountTable(m_groupsModel, DirectoryGroupTableModel::kColumns, this);
    m_groupsTable->setObjectName(QStringLiteral("groupsTable"));
    m_tables = new QStackedWidget(this);
    m_tables->addWidget(m_usersTable);
    m_tables->addWidget(m_groupsTable);
    column->addWidget(m_tables, 1);

    // The inspector shows a single record. Of several selected ids it gets whichever the set
    // yields first, as a QSet keeps no order.
    connect(m_usersTable, &DirectoryAccountTable::selectionChosen, this, [this](const QSet<QUuid>& ids) {
        m_store->input().setInspectorSelection(InspectorSelection::directoryUser(*ids.cbegin()));
    });
    connect(m_groupsTable, &DirectoryAccountTable::selectionChosen, this, [this](const QSet<QUuid>& ids) {
        m_store->input().setInspectorSelection(InspectorSelection::directoryGroup(*ids.cbegin()));
    });
    connect(m_usersTable, &DirectoryAccountTable::opened, this, &OpenDirectoryView::openUsers);
    connect(m_groupsTable, &DirectoryAccountTable::opened, this, &OpenDirectoryView::openGroups);
    connect(m_usersTable, &DirectoryAccountTable::contextMenuWanted, this,
            [this](const QSet<QUuid>& ids, const QPoint& at) {
                QMenu* menu = makeUsersContextMenu(ids, this);
                // popup() returns while the menu is still open, so the menu cannot be deleted
                // here. It deletes itself on closing instead of piling up as a child of the view.
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(at);
            });
    connect(m_groupsTable, &DirectoryAccountTable::contextMenuWanted, this,
            [this](const QSet<QUuid>& ids, const QPoint& at) {
                QMenu* menu = makeGroupsContextMenu(ids, this);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(at);
            });

    connect(store, &RadaVuvod::directoryUsersChanged, this, &OpenDirectoryView::reloadUsers);
    connect(store, &RadaVuvod::directoryGroupsChanged, this, &OpenDirectoryView::reloadGroups);
    // A braced list needs one type for all its elements, so a signal with different parameters
    // would need a connect() of its own.
    for (auto signal : {&RadaVuvod::dirAdminAuthenticatedChanged, &RadaVuvod::dirAdminAccountChanged,
                        &RadaVuvod::isBusyChanged, &RadaVuvod::directorySourceDescriptionChanged})
        connect(store, signal, this, &OpenDirectoryView::updateHeader);
    connect(lang, &LanguageManager::languageChanged, this, &OpenDirectoryView::retranslate);

    // The signals report only later changes, so the present state is loaded once by hand. The
    // header, models and tables that these calls use must all exist by now.
    reloadUsers();
    reloadGroups();
    updateHeader();
    buildSheetSlots();
}

// The sheets stay shown in the store, so one open when the screen goes is presented again when it comes back.
OpenDirectoryView::~OpenDirectoryView() = default;

// Keeps, in the order given, the users whose short name, full name or email contains the text,
// ignoring case: "LAB" finds "lab1". An empty search keeps everyone. A match can come from the
// email alone, which has no column in the table.
QList<DirectoryUser> OpenDirectoryView::filteredUsers(const QList<DirectoryUser>& users, const QString& search) {
    if (search.isEmpty())
        return users;
    const QString query = search.toLower();
    QList<DirectoryUser> kept;
    for (const DirectoryUser& u : users)
        if (u.shortName.toLower().contains(query) || u.fullName.toLower().contains(query) ||
            u.email.toLower().contains(query))
            kept.append(u);
    return kept;
}

// Works like filteredUsers(), but looks only at the short and the full name.
QList<DirectoryGroup> OpenDirectoryView::filteredGroups(const QList<DirectoryGroup>& groups, const QString& search) {
    if (search.isEmpty())
        return groups;
    const QString query = search.toLower();
    QList<DirectoryGroup> kept;
    for (const DirectoryGroup& g : groups)
        if (g.shortName.toLower().contains(query) || g.fullName.toLower().contains(query))
            kept.append(g);
    return kept;
}

QWidget* OpenDirectoryView::makeHeader() {
    m_header =
        new SectionHeaderBar(m_lang->t(QStringLiteral("od.title")), m_store->directorySourceDescription().render(),
                             QStringLiteral("person.2.fill"), QColor::fromRgbF(0.42f, 0.38f, 0.72f), this);
    // The title can shrink to 160 pixels but takes no more than 360, which leaves the rest of a
    // wide row to the controls.
    m_header->setMinimumWidth(160);
    m_header->setMaximumWidth(360);
    m_toolbar = new DirectoryToolbar(m_store, m_lang, this);
    m_search = m_toolbar->searchField();
    connect(m_toolbar, &DirectoryToolbar::paneChosen, this, &OpenDirectoryView::setPane);
    // The text is stored first because both reloads read it from m_searchText. Both tables are
    // refilled, so a later change of pane needs no new search.
    connect(m_toolbar, &DirectoryToolbar::searchChanged, this, [this](const QString& text) {
        m_searchText = text;
        reloadUsers();
        reloadGroups();
    });
    // Too narrow for title and controls side by side, the controls take a row of their own under the title.
    auto* row = new HeaderRow(m_header, m_toolbar, QMargins(0, 0, 12, 0), 12, this);
    row->setObjectName(QStringLiteral("odHeader"));
    return row;
}

QSet<QUuid> OpenDirectoryView::userSelection() const {
    return m_usersTable->selection();
}

QSet<QUuid> OpenDirectoryView::groupSelection() const {
    return m_groupsTable->selection();
}

// Serves the toolbar's switch and direct callers alike, so the pane is also passed to the toolbar
// to keep the switch and the Create button in step with the table shown.
void OpenDirectoryView::setPane(ODPane pane) {
    m_pane = pane;
    m_toolbar->setPane(pane);
    m_tables->setCurrentWidget(pane == ODPane::groups ? m_groupsTable : m_usersTable);
    updateHeader();
}

void OpenDirectoryView::reloadUsers() {
    const QList<DirectoryUser>& users = m_store->directoryUsers();
    // The rows are positions in the same list that is passed beside them: if the first and third
    // of three users match, they are {0, 2}. The lambda captures by reference, so refill() has to
    // run it before returning. Going through refill() puts the table in charge around the model's
    // reset, which makes a Qt view drop its selection.
    m_usersTable->refill([&] { m_usersModel->setUsers(users, m_searchIndex.userRows(users, m_searchText)); });
    updateSignInNotes();
}

void OpenDirectoryView::reloadGroups() {
    const QList<DirectoryGroup>& groups = m_store->directoryGroups();
    m_groupsTable->refill([&] { m_groupsModel->setGroups(groups, m_searchIndex.groupRows(groups, m_searchText)); });
    updateSignInNotes();
}

// Opens one user for editing even if several are given, and does nothing for an empty set.
void OpenDirectoryView::openUsers(const QSet<QUuid>& ids) {
    if (!ids.isEmpty())
        m_store->directoryActions()->openEditDirectoryUser(*ids.cbegin());
}

// Opening a group leads to the choice of its members, where opening a user leads to the user's own
// fields.
void OpenDirectoryView::openGroups(const QSet<QUuid>& ids) {
    if (!ids.isEmpty())
        m_store->directoryActions()->openEditGroupMembers(*ids.cbegin());
}

QMenu* OpenDirectoryView::makeUsersContextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    return DirectoryContextMenus::users(m_store, m_lang, ids, parent);
}

QMenu* OpenDirectoryView::makeGroupsContextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    return DirectoryContextMenus::groups(m_store, m_lang, ids, parent);
}

void OpenDirectoryView::updateHeader() {
    // The header may have no subtitle label, in which case there is nothing to refresh.
    if (QLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_store->directorySourceDescription().render());
    // This is DirectoryToolbar::update(), which hides the QWidget method of the same name. Called
    // through a QWidget pointer, it would merely schedule a repaint.
    m_toolbar->update();
    updateSignInNotes();
}

// Runs after each refill as well as on a change of the sign-in state, so both tables have an
// up-to-date note, including the one not shown.
void OpenDirectoryView::updateSignInNotes() {
    const bool authed = m_store->dirAdminAuthenticated();
    for (DirectoryAccountTable* table : {m_usersTable, m_groupsTable})
        if (table)
            table->updateSignInNote(authed, *m_lang);
}

void OpenDirectoryView::retranslate() {
    m_header->titleLabel()->setText(m_lang->t(QStringLiteral("od.title")));
    m_toolbar->retranslate();
    m_usersModel->retranslate();
    m_groupsModel->retranslate();
    // The source description is rendered to text when it is set, so it has to be rendered again
    // for the new language.
    updateHeader();
}

void OpenDirectoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. The section was not newly opened then, so nothing is refreshed.
    if (event->spontaneous())
        return;
    m_search->setPlaceholderText(m_lang->t(QStringLiteral("od.search")));
    // Sheets raised while another section was shown come up now.
    QTimer::singleShot(0, this, &OpenDirectoryView::updateSheets);
    // While signed in, the directory is read again each time the section is opened; otherwise the
    // listing stays as the store has it.
    if (m_store->dirAdminAuthenticated())
        m_store->directoryActions()->refreshDirectory();
}

void OpenDirectoryView::buildSheetSlots() {
    // The makers below can run after this method has returned, so they capture these locals by
    // value. References to them would dangle.
    QPointer<RadaVuvod> store(m_store);
    LanguageManager* lang = m_lang;
    // The sheet's content, or, for an edit sheet whose record is gone, a sheet with nothing but a way to close it.
    const auto spec = [lang](QSize size, std::function<QWidget*()> make) {
        return SheetPresenter::Spec{{},
                                    SheetPresenter::fixedSize(size),
                                    [make = std::move(make), lang] {
                                        QWidget* content = make();
                                        return content ? content : emptySheet(lang);
                                    },
                                    {}};
    };
    m_sheets = new SheetTable(
        this, lang, m_store->sheets(),
        {// Room for its six rows at a menu's height: at 420 the text fields were squeezed below the menu.
         {Sheet::createUser,
          spec({440, 440}, [store, lang]() -> QWidget* { return new CreateDirectoryUserSheet(store, lang); })},
         {Sheet::createGroup,
          spec({440, 360}, [store, lang]() -> QWidget* { return new CreateDirectoryGroupSheet(store, lang); })},
         {Sheet::editUser, spec({440, 480},
                                [store, lang]() -> QWidget* {
                                    // The subject and its record are looked up when the sheet is
                                    // made, not when the table is built, so the form starts from
                                    // the listing of that moment. An empty subject or a user no
                                    // longer listed gives null, which spec() turns into the empty
                                    // sheet.
                                    const SheetSubject id = store->sheets()->subject(Sheet::editUser);
                                    const std::optional<DirectoryUser> user =
                                        id.isEmpty() ? std::nullopt : store->directoryUser(*id.cbegin());
                                    return user ? new EditDirectoryUserSheet(*user, store, lang) : nullptr;
                                })},
         {Sheet::editGroupMembers, spec({420, 480}, [store, lang]() -> QWidget* {
              // The lookup is the same as for a user. The sheet gets its own copy of the group, so
              // later changes in the store do not alter the group it was opened with.
              const SheetSubject id = store->sheets()->subject(Sheet::editGroupMembers);
              const std::optional<DirectoryGroup> group =
                  id.isEmpty() ? std::nullopt : store->directoryGroup(*id.cbegin());
              return group ? new EditGroupMembersSheet(*group, store, lang) : nullptr;
          })}});
}

// showEvent() reaches this through a zero timer, so sheets are brought up once the event loop runs
// again and not in the middle of showing the view. With the view as the timer's context, the call
// is dropped if the view is destroyed first.
void OpenDirectoryView::updateSheets() {
    m_sheets->update();
}
