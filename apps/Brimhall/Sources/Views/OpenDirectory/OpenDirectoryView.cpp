#include "Views/OpenDirectory/OpenDirectoryView.h"

#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/RadaVuvod.h"
#include "Theme/EmptyStateView.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/CachedTextItemDelegate.h"
#include "Views/Components/ColumnFit.h"
#include "Views/Components/Divider.h"
#include "Views/Components/FilterChipBar.h"
#include "Views/Components/HeaderRow.h"
#include "Views/OpenDirectory/CreateDirectoryGroupSheet.h"
#include "Views/OpenDirectory/CreateDirectoryUserSheet.h"
#include "Views/OpenDirectory/DirectoryGroupTableModel.h"
#include "Views/OpenDirectory/DirectoryUserTableModel.h"
#include "Views/OpenDirectory/EditDirectoryUserSheet.h"
#include "Views/OpenDirectory/EditGroupMembersSheet.h"
#include "Views/Sheets/SheetFrame.h"
#include "Views/Sheets/SheetPresenter.h"
#include "Views/Sheets/SheetStyle.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both tables keep a row's id under the same role, so the selection helpers serve both.
static_assert(int(DirectoryUserTableModel::IdRole) == int(DirectoryGroupTableModel::IdRole));

const QString kUsers = QStringLiteral("users");
const QString kGroups = QStringLiteral("groups");

QToolButton* symbolButton(const QString& symbol, const QString& name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(SymbolIcons::icon(symbol));
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    return b;
}

QSet<QUuid> selectedIDs(const QTableView* table) {
    QSet<QUuid> ids;
    for (const QModelIndex& index : table->selectionModel()->selectedRows())
        ids.insert(index.data(DirectoryUserTableModel::IdRole).toUuid());
    return ids;
}

// Selects the rows whose id is in `ids`, leaving the others unselected.
void selectRows(QTableView* table, const DirectoryAccountTableModel* model, const QSet<QUuid>& ids) {
    QItemSelection selection;
    if (!ids.isEmpty())
        for (int row = 0; row < model->rowCount(); ++row)
            if (ids.contains(model->idAt(row)))
                selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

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
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] {
        if (auto* dialog = qobject_cast<QDialog*>(sheet->window()))
            dialog->reject();
    });
    return sheet;
}

// Keeps a note laid over a table's viewport the viewport's size.
class FillViewport : public QObject {
public:
    FillViewport(QWidget* note, QWidget* viewport) : QObject(note), m_note(note) {
        viewport->installEventFilter(this);
        note->setGeometry(viewport->rect());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize)
            m_note->setGeometry(static_cast<QWidget*>(watched)->rect());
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

OpenDirectoryView::OpenDirectoryView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("openDirectoryView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(Divider::horizontal(this));

    m_usersModel = new DirectoryUserTableModel(lang, this);
    m_groupsModel = new DirectoryGroupTableModel(lang, this);
    m_usersTable = makeTable(m_usersModel);
    m_usersTable->setObjectName(QStringLiteral("usersTable"));
    m_groupsTable = makeTable(m_groupsModel);
    m_groupsTable->setObjectName(QStringLiteral("groupsTable"));
    using C = ColumnFit;
    // Short and full names are what the lists are read by: they have their width first.
    C::attach(m_usersTable, {C::read(100, 130), C::read(120, 160), C::fixed(60), C::flexible(100, 120),
                             C::flexible(160, 220), C::fixed(60)});
    C::attach(m_groupsTable,
              {C::read(100, 140), C::read(120, 180), C::fixed(60), C::fixed(80), C::fixed(70), C::fixed(60)});
    m_usersSignInNote = signInNote(m_usersTable);
    m_groupsSignInNote = signInNote(m_groupsTable);
    m_tables = new QStackedWidget(this);
    m_tables->addWidget(m_usersTable);
    m_tables->addWidget(m_groupsTable);
    column->addWidget(m_tables, 1);

    connect(m_usersTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OpenDirectoryView::userSelectionChanged);
    connect(m_groupsTable->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &OpenDirectoryView::groupSelectionChanged);
    connect(m_usersTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QUuid id = index.data(DirectoryUserTableModel::IdRole).toUuid();
        openUsers(m_userSelection.contains(id) ? m_userSelection : QSet<QUuid>{id});
    });
    connect(m_groupsTable, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const QUuid id = index.data(DirectoryGroupTableModel::IdRole).toUuid();
        openGroups(m_groupSelection.contains(id) ? m_groupSelection : QSet<QUuid>{id});
    });
    connect(m_usersTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = makeUsersContextMenu(contextIDs(m_usersTable, m_userSelection, pos), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_usersTable->viewport()->mapToGlobal(pos));
    });
    connect(m_groupsTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu* menu = makeGroupsContextMenu(contextIDs(m_groupsTable, m_groupSelection, pos), this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(m_groupsTable->viewport()->mapToGlobal(pos));
    });

    connect(store, &RadaVuvod::directoryUsersChanged, this, &OpenDirectoryView::reloadUsers);
    connect(store, &RadaVuvod::directoryGroupsChanged, this, &OpenDirectoryView::reloadGroups);
    for (auto signal : {&RadaVuvod::dirAdminAuthenticatedChanged, &RadaVuvod::dirAdminAccountChanged,
                        &RadaVuvod::isBusyChanged, &RadaVuvod::directorySourceDescriptionChanged})
        connect(store, signal, this, &OpenDirectoryView::updateHeader);
    connect(lang, &LanguageManager::languageChanged, this, &OpenDirectoryView::retranslate);

    reloadUsers();
    reloadGroups();
    updateHeader();
    buildSheetSlots();
}

// The sheets stay shown in the store, so one open when the screen goes is presented again when it comes back.
OpenDirectoryView::~OpenDirectoryView() = default;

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
    m_header->setMinimumWidth(160);
    m_header->setMaximumWidth(360);

    auto* header = new QWidget(this);
    auto* controls = new QHBoxLayout(header);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(10);
    m_paneSwitch = FilterChipBar::make<QString>(
        {{kUsers, m_lang->t(QStringLiteral("od.users"))}, {kGroups, m_lang->t(QStringLiteral("od.groups"))}}, kUsers,
        XsanTheme::accent(),
        [this](const QString& value) { setPane(value == kGroups ? ODPane::groups : ODPane::users); }, header);
    m_paneSwitch->setObjectName(QStringLiteral("odPaneSwitch"));
    controls->addWidget(m_paneSwitch);

    m_search = new QLineEdit(header);
    m_search->setObjectName(QStringLiteral("odSearch"));
    m_search->setMinimumWidth(90);
    m_search->setMaximumWidth(140);
    m_search->setClearButtonEnabled(false);
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_searchText = text;
        reloadUsers();
        reloadGroups();
    });
    controls->addWidget(m_search);

    m_authLabel = new QWidget(header);
    m_authLabel->setObjectName(QStringLiteral("odAuthLabel"));
    auto* authRow = new QHBoxLayout(m_authLabel);
    authRow->setContentsMargins(0, 0, 0, 0);
    authRow->setSpacing(4);
    authRow->addWidget(new SymbolImage(
        QStringLiteral("checkmark.shield.fill"), 12, [] { return XsanTheme::statusOnline(); }, m_authLabel));
    m_authAccount = new QLabel(m_authLabel);
    m_authAccount->setObjectName(QStringLiteral("odAuthAccount"));
    m_authAccount->setFont(TextStyles::font(TextStyles::Style::caption, QFont::Medium));
    SystemColors::setTextColor(m_authAccount, XsanTheme::statusOnline());
    authRow->addWidget(m_authAccount);
    controls->addWidget(m_authLabel);

    m_authButton = new QPushButton(header);
    m_authButton->setObjectName(QStringLiteral("odAuthButton"));
    m_authButton->setAutoDefault(false);
    SheetFrame::stylePrimary(m_authButton);
    m_authButton->setFont(TextStyles::font(TextStyles::Style::callout));
    connect(m_authButton, &QPushButton::clicked, this, [this] { m_store->sheets()->present(Sheet::dirAdminAuth); });
    controls->addWidget(m_authButton);

    m_refresh = symbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("odRefresh"), header);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_store->refreshDirectory(); });
    controls->addWidget(m_refresh);

    m_menuButton = symbolButton(QStringLiteral("ellipsis.circle"), QStringLiteral("odMenu"), header);
    m_menu = new QMenu(m_menuButton);
    m_menu->setObjectName(QStringLiteral("odDirectoryMenu"));
    m_menuButton->setMenu(m_menu);
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    controls->addWidget(m_menuButton);

    m_create = symbolButton(QStringLiteral("plus"), QStringLiteral("odCreate"), header);
    connect(m_create, &QToolButton::clicked, this, [this] {
        if (!m_store->dirAdminAuthenticated())
            m_store->sheets()->present(Sheet::dirAdminAuth);
        else if (m_pane == ODPane::groups)
            m_store->sheets()->present(Sheet::createGroup);
        else
            m_store->sheets()->present(Sheet::createUser);
    });
    controls->addWidget(m_create);
    // Too narrow for title and controls side by side, the controls take a row of their own under the title.
    auto* row = new HeaderRow(m_header, header, QMargins(0, 0, 12, 0), 12, this);
    row->setObjectName(QStringLiteral("odHeader"));
    return row;
}

QTableView* OpenDirectoryView::makeTable(QAbstractItemModel* model) {
    auto* table = new QTableView(this);
    table->setModel(model);
    table->setItemDelegate(new CachedTextItemDelegate(table));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSortingEnabled(false);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->setFrameShape(QFrame::NoFrame);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->setContextMenuPolicy(Qt::CustomContextMenu);
    return table;
}

void OpenDirectoryView::setPane(ODPane pane) {
    m_pane = pane;
    m_paneSwitch->setSelectionValue(pane == ODPane::groups ? kGroups : kUsers);
    m_tables->setCurrentWidget(pane == ODPane::groups ? m_groupsTable : m_usersTable);
    updateHeader();
}

void OpenDirectoryView::reloadUsers() {
    m_restoringSelection = true;
    const QList<DirectoryUser>& users = m_store->directoryUsers();
    m_usersModel->setUsers(users, m_searchIndex.userRows(users, m_searchText));
    selectRows(m_usersTable, m_usersModel, m_userSelection);
    m_restoringSelection = false;
    updateSignInNotes();
}

void OpenDirectoryView::reloadGroups() {
    m_restoringSelection = true;
    const QList<DirectoryGroup>& groups = m_store->directoryGroups();
    m_groupsModel->setGroups(groups, m_searchIndex.groupRows(groups, m_searchText));
    selectRows(m_groupsTable, m_groupsModel, m_groupSelection);
    m_restoringSelection = false;
    updateSignInNotes();
}

void OpenDirectoryView::userSelectionChanged() {
    if (m_restoringSelection)
        return;
    const QSet<QUuid> ids = selectedIDs(m_usersTable);
    if (ids == m_userSelection)
        return;
    m_userSelection = ids;
    // An emptied selection leaves the inspector as it is.
    if (!ids.isEmpty())
        m_store->setInspectorSelection(InspectorSelection::directoryUser(*ids.cbegin()));
}

void OpenDirectoryView::groupSelectionChanged() {
    if (m_restoringSelection)
        return;
    const QSet<QUuid> ids = selectedIDs(m_groupsTable);
    if (ids == m_groupSelection)
        return;
    m_groupSelection = ids;
    if (!ids.isEmpty())
        m_store->setInspectorSelection(InspectorSelection::directoryGroup(*ids.cbegin()));
}

QSet<QUuid> OpenDirectoryView::contextIDs(QTableView* table, const QSet<QUuid>& selection, const QPoint& pos) const {
    const QModelIndex index = table->indexAt(pos);
    if (!index.isValid())
        return {};
    const QUuid id = index.data(DirectoryUserTableModel::IdRole).toUuid();
    return selection.contains(id) ? selection : QSet<QUuid>{id};
}

void OpenDirectoryView::openUsers(const QSet<QUuid>& ids) {
    if (!ids.isEmpty())
        m_store->openEditDirectoryUser(*ids.cbegin());
}

void OpenDirectoryView::openGroups(const QSet<QUuid>& ids) {
    if (!ids.isEmpty())
        m_store->openEditGroupMembers(*ids.cbegin());
}

QMenu* OpenDirectoryView::makeUsersContextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("odUsersContextMenu"));
    QPointer<RadaVuvod> store(m_store);
    QAction* create = menu->addAction(m_lang->t(QStringLiteral("od.newUser")));
    create->setObjectName(QStringLiteral("od.newUser"));
    connect(create, &QAction::triggered, menu, [store] {
        if (store)
            store->sheets()->present(Sheet::createUser);
    });
    if (ids.isEmpty())
        return menu;
    const QUuid id = *ids.cbegin();
    QAction* edit = menu->addAction(m_lang->t(QStringLiteral("od.editUserMenu")));
    edit->setObjectName(QStringLiteral("od.editUserMenu"));
    connect(edit, &QAction::triggered, menu, [store, id] {
        if (store)
            store->openEditDirectoryUser(id);
    });
    menu->addSeparator();
    const std::optional<DirectoryUser> user = m_store->directoryUser(id);
    const bool enable = user && user->state == DirectoryAccountState::disabled;
    const QString key = enable ? QStringLiteral("od.enableAccount") : QStringLiteral("od.disableAccount");
    QAction* toggle = menu->addAction(m_lang->t(key));
    toggle->setObjectName(key);
    // The store refuses to disable the directory administrator, by the default name or the signed-in account.
    if (!enable && user && m_store->isDirectoryAdministrator(*user))
        toggle->setEnabled(false);
    connect(toggle, &QAction::triggered, menu, [store, id, enable] {
        if (store)
            store->setDirectoryUserEnabled(id, enable);
    });
    return menu;
}

QMenu* OpenDirectoryView::makeGroupsContextMenu(const QSet<QUuid>& ids, QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("odGroupsContextMenu"));
    QPointer<RadaVuvod> store(m_store);
    QAction* create = menu->addAction(m_lang->t(QStringLiteral("od.newGroup")));
    create->setObjectName(QStringLiteral("od.newGroup"));
    connect(create, &QAction::triggered, menu, [store] {
        if (store)
            store->sheets()->present(Sheet::createGroup);
    });
    if (ids.isEmpty())
        return menu;
    const QUuid id = *ids.cbegin();
    QAction* edit = menu->addAction(m_lang->t(QStringLiteral("od.editMembersMenu")));
    edit->setObjectName(QStringLiteral("od.editMembersMenu"));
    connect(edit, &QAction::triggered, menu, [store, id] {
        if (store)
            store->openEditGroupMembers(id);
    });
    return menu;
}

void OpenDirectoryView::updateHeader() {
    const bool authed = m_store->dirAdminAuthenticated();
    if (QLabel* subtitle = m_header->subtitleLabel())
        subtitle->setText(m_store->directorySourceDescription().render());
    m_authLabel->setVisible(authed);
    m_authAccount->setText(m_store->dirAdminAccount());
    m_authLabel->setToolTip(m_lang->t(QStringLiteral("od.help.authed")));
    m_authButton->setVisible(!authed);
    m_authButton->setText(m_lang->t(QStringLiteral("od.auth")));
    m_authButton->setToolTip(m_lang->t(QStringLiteral("od.help.needAuth")));
    m_refresh->setEnabled(authed && !m_store->isBusy());
    m_refresh->setToolTip(
        m_lang->t(authed ? QStringLiteral("od.help.refreshAuthed") : QStringLiteral("od.help.refreshLocked")));
    m_create->setToolTip(
        m_lang->t(m_pane == ODPane::groups ? QStringLiteral("od.newGroup") : QStringLiteral("od.newUser")));

    updateSignInNotes();

    m_menu->clear();
    QAction* auth = m_menu->addAction(m_lang->t(QStringLiteral("od.auth")));
    auth->setObjectName(QStringLiteral("od.auth"));
    connect(auth, &QAction::triggered, this, [this] { m_store->sheets()->present(Sheet::dirAdminAuth); });
    if (authed) {
        QAction* clear = m_menu->addAction(m_lang->t(QStringLiteral("od.clearCreds")));
        clear->setObjectName(QStringLiteral("od.clearCreds"));
        connect(clear, &QAction::triggered, this, [this] { m_store->clearDirectoryAdminCredentials(); });
    }
}

void OpenDirectoryView::updateSignInNotes() {
    const bool authed = m_store->dirAdminAuthenticated();
    for (auto [note, model] : {std::pair<EmptyStateView*, QAbstractItemModel*>{m_usersSignInNote, m_usersModel},
                               {m_groupsSignInNote, m_groupsModel}}) {
        if (!note)
            continue;
        note->setTexts(m_lang->t(QStringLiteral("od.help.refreshLocked")),
                       m_lang->t(QStringLiteral("od.help.needAuth")));
        note->setVisible(!authed && model->rowCount() == 0);
    }
}

void OpenDirectoryView::retranslate() {
    m_header->titleLabel()->setText(m_lang->t(QStringLiteral("od.title")));
    m_paneSwitch->chip(0)->setText(m_lang->t(QStringLiteral("od.users")));
    m_paneSwitch->chip(1)->setText(m_lang->t(QStringLiteral("od.groups")));
    m_search->setPlaceholderText(m_lang->t(QStringLiteral("od.search")));
    m_usersModel->retranslate();
    m_groupsModel->retranslate();
    updateHeader();
}

void OpenDirectoryView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    m_search->setPlaceholderText(m_lang->t(QStringLiteral("od.search")));
    // Sheets raised while another section was shown come up now.
    QTimer::singleShot(0, this, &OpenDirectoryView::updateSheets);
    if (m_store->dirAdminAuthenticated())
        m_store->refreshDirectory();
}

void OpenDirectoryView::buildSheetSlots() {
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
                                    QStringLiteral("odSheetDialog")};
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
                                    const SheetSubject id = store->sheets()->subject(Sheet::editUser);
                                    const std::optional<DirectoryUser> user =
                                        id.isEmpty() ? std::nullopt : store->directoryUser(*id.cbegin());
                                    return user ? new EditDirectoryUserSheet(*user, store, lang) : nullptr;
                                })},
         {Sheet::editGroupMembers, spec({420, 480}, [store, lang]() -> QWidget* {
              const SheetSubject id = store->sheets()->subject(Sheet::editGroupMembers);
              const std::optional<DirectoryGroup> group =
                  id.isEmpty() ? std::nullopt : store->directoryGroup(*id.cbegin());
              return group ? new EditGroupMembersSheet(*group, store, lang) : nullptr;
          })}});
}

void OpenDirectoryView::updateSheets() {
    m_sheets->update();
}

QDialog* OpenDirectoryView::presentedSheet(Sheet sheet) const {
    return m_sheets->dialog(sheet);
}
