/*
 * Collects a new ACL entry for one file node and passes it to the caller's callback. The draft
 * holds the input: each control writes to it and then calls updateControls, which redraws the
 * sheet from the draft and the store. Names to pick from come from the store; reloadPrincipals
 * loads them on first show, after directory sign-in and on request, but only while a directory
 * administrator is signed in. Without that, a name can still be typed by hand. Store signals and
 * language changes lead to the same redraw, so the widgets hold no state of their own that must be
 * kept in step elsewhere.
 */
#include "AddACLEntrySheet.h"

#include "FileNameText.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/FormStyle.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/SheetKit/SheetPresenter.h"
#include "Views/SheetKit/SheetStyle.h"
#include "Views/Sheets/DirAdminAuthSheet.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
const QString kLDAPPrefix = QStringLiteral("/LDAPv3/");
}

AddACLEntrySheet::AddACLEntrySheet(RadaVuvod* store, LanguageManager* lang, FileNode node,
                                   std::function<void(ACLEntry)> onAdd, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang), m_node(std::move(node)), m_onAdd(std::move(onAdd)) {
    setObjectName(QStringLiteral("addACLEntrySheet"));
    // The presenter is given a factory, so the sign-in sheet is made by calling it rather than
    // built together with this sheet.
    m_authSheet = new SheetPresenter(this, lang,
                                     {QStringLiteral("wiz.dirAuth.title"),
                                      {},
                                      [this] { return new DirAdminAuthSheet(m_store, m_lang); },
                                      QStringLiteral("dirAdminAuthDialog")});
    // The sign-in dialog can also end without success, so the authentication state is checked
    // before loading.
    connect(m_authSheet, &SheetPresenter::finished, this, [this] {
        if (m_store && m_store->dirAdminAuthenticated())
            reloadPrincipals();
    });
    // The widgets must exist before the store's signals are connected, because updateControls uses
    // them without null checks.
    build();
    // A change of the picker lists also brings the draft's principal in line with the new names
    // before the redraw. A change of the directory lists further down only redraws and leaves the
    // principal as it is.
    connect(store, &RadaVuvod::aclPickerUsersChanged, this, [this] {
        syncPrincipalSelection();
        updateControls();
    });
    connect(store, &RadaVuvod::aclPickerGroupsChanged, this, [this] {
        syncPrincipalSelection();
        updateControls();
    });
    connect(store, &RadaVuvod::directoryUsersChanged, this, [this] { updateControls(); });
    connect(store, &RadaVuvod::directoryGroupsChanged, this, [this] { updateControls(); });
    connect(store, &RadaVuvod::resolvedLDAPNodePathChanged, this, [this] { updateControls(); });
    // Runs on sign-in and on sign-out. Signing out only redraws, which brings the notice back;
    // signing in also closes the dialog, if it is still open, and loads the names.
    connect(store, &RadaVuvod::dirAdminAuthenticatedChanged, this, [this] {
        updateControls();
        if (m_store && m_store->dirAdminAuthenticated()) {
            setShowDirAdminAuth(false);
            reloadPrincipals();
        }
    });
    connect(m_lang, &LanguageManager::languageChanged, this, [this] { updateControls(); });
    updateControls();
}

AddACLEntrySheet::~AddACLEntrySheet() = default;

QString AddACLEntrySheet::t(const QString& key) const {
    return m_lang->t(key);
}

// Gathers the names for the draft's current kind from two sources, the picker list and the short
// names of the loaded directory records, and lets ACLEntryDraft::offeredNames combine them. An
// empty result makes updateControls hide the picker row.
QStringList AddACLEntrySheet::suggestedPrincipals() const {
    if (!m_store)
        return {};
    QStringList directoryNames;
    if (m_draft.kind() == ACLPrincipalKind::group)
        for (const DirectoryGroup& g : m_store->directoryGroups())
            directoryNames << g.shortName;
    else
        for (const DirectoryUser& u : m_store->directoryUsers())
            directoryNames << u.shortName;
    const QStringList& picked =
        m_draft.kind() == ACLPrincipalKind::group ? m_store->aclPickerGroups() : m_store->aclPickerUsers();
    return ACLEntryDraft::offeredNames(m_draft.kind(), picked, directoryNames);
}

void AddACLEntrySheet::syncPrincipalSelection() {
    m_draft.syncPrincipal(suggestedPrincipals());
}

// A coroutine whose callers do not wait for it: it runs up to the co_await, returns to them, and
// goes on once the names are loaded. When nobody is signed in, it skips the load and only syncs
// the selection and redraws.
QCoro::Task<> AddACLEntrySheet::reloadPrincipals() {
    QPointer<AddACLEntrySheet> self(this);
    if (m_store && m_store->dirAdminAuthenticated()) {
        // Set and drawn before the wait, so that the spinner shows and the reload button is
        // disabled while the load runs.
        m_draft.setLoadingPrincipals(true);
        updateControls();
        QPointer<RadaVuvod> store = m_store;
        co_await store->directoryActions()->loadACLPrincipals();
        // The sheet may have been closed and deleted during the wait; from here on members may be
        // touched only if it still exists.
        if (!self)
            co_return;
        m_draft.setLoadingPrincipals(false);
    }
    syncPrincipalSelection();
    updateControls();
}

// Hiding rejects the dialog only if it exists and is visible, so the call does no harm when
// sign-in happened elsewhere and the dialog was never opened.
void AddACLEntrySheet::setShowDirAdminAuth(bool show) {
    if (!show) {
        if (QDialog* dialog = m_authSheet->dialog(); dialog && dialog->isVisible())
            dialog->reject();
        return;
    }
    if (m_store)
        m_authSheet->present();
}

// Checks canAdd itself, so the rule holds however the method is reached and not just through the
// button's enabled state.
void AddACLEntrySheet::addAndWrite() {
    if (!m_draft.canAdd())
        return;
    // The callback is the caller's code and may lead to this sheet being deleted, so the guard is
    // taken before the call and tested before m_frame is used.
    QPointer<AddACLEntrySheet> self(this);
    if (m_onAdd)
        m_onAdd(m_draft.entry());
    if (self)
        m_frame->dismiss();
}

// A widget can receive several show events, for instance after being hidden and shown again. The
// flag limits the automatic load to the first one.
void AddACLEntrySheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    reloadPrincipals();
}

void AddACLEntrySheet::build() {
    m_frame = new SheetFrame(this);
    // The sheets' one header; the target is a path, so it keeps the monospaced face.
    m_spinner = new BusySpinner(14, this);
    m_spinner->setObjectName(QStringLiteral("aclSheet.spinner"));
    // Headed as the other sheets: the sheet's symbol beside its title.
    const SheetFrame::Header header = SheetFrame::header(
        this, QStringLiteral("person.badge.key.fill"), [] { return XsanTheme::accent(); }, QString(), QString(),
        m_spinner);
    m_title = header.title;
    m_title->setObjectName(QStringLiteral("aclSheet.title"));
    m_target = header.subtitle;
    m_target->setObjectName(QStringLiteral("aclSheet.target"));
    m_target->setFont(TextStyles::font(TextStyles::Style::caption, std::nullopt, TextStyles::Design::monospaced));
    m_target->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The subtitle is created with empty text and gets the path only in updateControls; it is made
    // visible here regardless of that.
    m_target->show();
    QVBoxLayout* column = m_frame->layOutForm(header.widget, 20, 16);
    buildNotice(column);
    buildForm(column);
    buildButtons();
}

void AddACLEntrySheet::buildNotice(QVBoxLayout* column) {
    m_notice = new QFrame(this);
    m_notice->setObjectName(QStringLiteral("aclSheet.notice"));
    // The dot in the object name is escaped because a style sheet selector would otherwise read
    // the part after it as a class. The selector must match the name set above, and naming the
    // frame keeps the background off its child widgets. The alpha of 20 out of 255 gives a tint of
    // about 8 percent.
    m_notice->setStyleSheet(
        QStringLiteral("#aclSheet\\.notice { background: rgba(255, 149, 0, 20); border-radius: 8px; }"));
    auto* noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(10, 10, 10, 10);
    noticeRow->setSpacing(10);
    auto* key = new QLabel(m_notice);
    key->setPixmap(SymbolIcons::tinted(QStringLiteral("person.badge.key.fill"), 16, QColor(255, 149, 0)));
    noticeRow->addWidget(key);
    m_noticeText = SheetStyle::makeCaption(QString(), m_notice);
    noticeRow->addWidget(m_noticeText, 1);
    m_authButton = SheetStyle::makePushButton(QString(), QStringLiteral("aclSheet.auth"), m_notice);
    FormStyle::stylePrimary(m_authButton);
    connect(m_authButton, &QPushButton::clicked, this, [this] { setShowDirAdminAuth(true); });
    noticeRow->addWidget(m_authButton);
    // The notice and the statistics line share this place in the column: updateControls shows the
    // first when signed out and the second when signed in.
    column->addWidget(m_notice);
    m_stats = SheetStyle::makeCaption(QString(), this);
    m_stats->setObjectName(QStringLiteral("aclSheet.stats"));
    column->addWidget(m_stats);
}

void AddACLEntrySheet::buildForm(QVBoxLayout* column) {
    // Grouped like every other sheet's form: rounded groups, rules between the rows, labels in their own column.
    auto* formFrame = new QWidget(this);
    auto* formColumn = new QVBoxLayout(formFrame);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(4);
    m_form = new GroupedFormSection(QString(), formFrame);
    formColumn->addWidget(m_form);
    buildPrincipalRows(formFrame);
    buildEffectRow(formFrame);
    formColumn->addSpacing(8);
    buildPermissionRows(formFrame);
    formColumn->addStretch(1);
    column->addWidget(formFrame, 1);
}

// Offers two ways to give the name, a picker and a text field. Both write the same principal in
// the draft, and updateControls copies it back to both, so the last one used wins.
void AddACLEntrySheet::buildPrincipalRows(QWidget* formFrame) {
    m_kindPicker = new QComboBox(formFrame);
    m_kindPicker->setObjectName(QStringLiteral("aclSheet.kind"));
    // The two empty items reserve index 0 for user and 1 for group; updateControls fills in their
    // texts by these positions.
    m_kindPicker->addItems({QString(), QString()});
    // activated fires only when the user chooses an item, so setCurrentIndex in updateControls
    // does not come back here. When setKind returns false, the names and controls are left as they
    // are.
    connect(m_kindPicker, &QComboBox::activated, this, [this](int index) {
        if (!m_draft.setKind(index == 1 ? ACLPrincipalKind::group : ACLPrincipalKind::user))
            return;
        syncPrincipalSelection();
        updateControls();
    });
    m_kindLabel = m_form->addLabelledRow(QString(), m_kindPicker);
    m_picker = new QComboBox(formFrame);
    m_picker->setObjectName(QStringLiteral("aclSheet.picker"));
    connect(m_picker, &QComboBox::activated, this, [this](int index) {
        m_draft.setPrincipal(m_picker->itemText(index));
        updateControls();
    });
    m_pickerLabel = m_form->addLabelledRow(QString(), m_picker);
    auto* fieldColumn = new QWidget(formFrame);
    auto* fieldLayout = new QVBoxLayout(fieldColumn);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    m_field = new QLineEdit(fieldColumn);
    m_field->setObjectName(QStringLiteral("aclSheet.principal"));
    // textEdited reports typing but not setText, so the copy back from the draft in updateControls
    // cannot start a loop.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_draft.setPrincipal(text);
        updateControls();
    });
    fieldLayout->addWidget(m_field);
    m_hint = new QLabel(fieldColumn);
    m_hint->setObjectName(QStringLiteral("aclSheet.hint"));
    m_hint->setFont(TextStyles::font(TextStyles::Style::caption2));
    m_hint->setWordWrap(true);
    SystemColors::setTextColor(m_hint, SystemColors::tertiaryLabel());
    fieldLayout->addWidget(m_hint);
    m_fieldLabel = m_form->addLabelledRow(QString(), fieldColumn);
    m_fieldLabel->setObjectName(QStringLiteral("aclSheet.fieldLabel"));
}

void AddACLEntrySheet::buildEffectRow(QWidget* formFrame) {
    auto* segments = new QWidget(formFrame);
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    auto* effect = new QButtonGroup(segments);
    m_allowButton = SheetStyle::makePushButton(QString(), QStringLiteral("aclSheet.allow"), segments);
    m_denyButton = SheetStyle::makePushButton(QString(), QStringLiteral("aclSheet.deny"), segments);
    for (QPushButton* b : {m_allowButton, m_denyButton}) {
        b->setCheckable(true);
        effect->addButton(b);
        segmentRow->addWidget(b);
    }
    segmentRow->addStretch(1);
    // clicked is not sent for setChecked, so updateControls can set both buttons from the draft
    // without calling back into it.
    connect(m_allowButton, &QPushButton::clicked, this, [this] {
        m_draft.setAllow(true);
        updateControls();
    });
    connect(m_denyButton, &QPushButton::clicked, this, [this] {
        m_draft.setAllow(false);
        updateControls();
    });
    m_effectLabel = m_form->addLabelledRow(QString(), segments);
}

void AddACLEntrySheet::buildPermissionRows(QWidget* formFrame) {
    // The permissions' own group, under a title styled as a section header.
    m_permsTitle = new QLabel(formFrame);
    m_permsTitle->setFont(TextStyles::font(TextStyles::Style::subheadline, QFont::DemiBold));
    SystemColors::setTextColor(m_permsTitle, SystemColors::secondaryLabel());
    m_permsTitle->setContentsMargins(4, 0, 0, 0);
    auto* permissions = new GroupedFormSection(QString(), formFrame);
    // The cast is unchecked: formFrame must already have the QVBoxLayout that buildForm gives it.
    auto* formColumn = static_cast<QVBoxLayout*>(formFrame->layout());
    formColumn->addWidget(m_permsTitle);
    formColumn->addWidget(permissions);
    for (ACLPermission p : ACLEntryDraft::commonPresets()) {
        auto* box = new QCheckBox(formFrame);
        box->setObjectName(QStringLiteral("aclSheet.perm.") + rawValue(p));
        // toggled also fires when code sets the box, so updateControls blocks the box's signals
        // while it restores the state from the draft; otherwise that would call updateControls
        // again from inside itself.
        connect(box, &QCheckBox::toggled, this, [this, p](bool on) {
            m_draft.setPermission(p, on);
            updateControls();
        });
        m_permBoxes << box;
        permissions->addRow(box);
    }
}

void AddACLEntrySheet::buildButtons() {
    m_reload = SheetStyle::makePushButton(QString(), QStringLiteral("aclSheet.reloadOD"), this);
    connect(m_reload, &QPushButton::clicked, this, [this] { reloadPrincipals(); });
    m_cancel = SheetStyle::makePushButton(QString(), QStringLiteral("aclSheet.cancel"), this);
    m_frame->setCancelButton(m_cancel);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("aclSheet.add"));
    FormStyle::stylePrimary(m_add);
    m_frame->setPrimary(m_add);
    connect(m_add, &QPushButton::clicked, this, [this] { addAndWrite(); });
    m_frame->addButtonBar({m_reload}, {m_cancel, m_add});
}

// Redraws everything from the draft, the store and the current language. It may run at any time
// after build and must not change the draft, since nearly every handler ends here.
void AddACLEntrySheet::updateControls() {
    if (!m_store)
        return;
    const bool authed = m_store->dirAdminAuthenticated();
    m_title->setText(t(QStringLiteral("files.addSheetTitle")));
    m_target->setText(
        L10nFormat::format(t(QStringLiteral("files.addSheetTarget")), FileNameText::visible(m_node.absolutePath)));
    m_spinner->setVisible(m_draft.isLoadingPrincipals());

    m_notice->setVisible(!authed);
    m_noticeText->setText(t(QStringLiteral("files.needDirAuth")));
    m_authButton->setText(t(QStringLiteral("files.auth")));
    m_stats->setVisible(authed);
    const std::optional<QString> kept = m_store->resolvedLDAPNodePath();
    // Only a path under the LDAPv3 prefix is shown as the node: "/LDAPv3/host" is used as it is,
    // while "/Search" or no path at all gives the default.
    const QString nodePath = kept && kept->startsWith(kLDAPPrefix) ? *kept : RadaVuvod::defaultLDAPNodePath;
    m_stats->setText(L10nFormat::format(t(QStringLiteral("files.odPrincipalStats")), m_store->aclPickerUsers().size(),
                                        m_store->aclPickerGroups().size(), nodePath));

    const bool group = m_draft.kind() == ACLPrincipalKind::group;
    m_kindLabel->setText(t(QStringLiteral("files.principalKind")));
    m_kindPicker->setItemText(0, m_lang->t(titleKey(ACLPrincipalKind::user)));
    m_kindPicker->setItemText(1, m_lang->t(titleKey(ACLPrincipalKind::group)));
    m_kindPicker->setCurrentIndex(group ? 1 : 0);

    const QStringList offered = suggestedPrincipals();
    const bool hasPicker = !offered.isEmpty();
    {
        const QSignalBlocker block(m_picker);
        QStringList shown;
        for (int i = 0; i < m_picker->count(); ++i)
            shown << m_picker->itemText(i);
        // The list is refilled only when the names or their order differ, so a redraw for another
        // reason does not rebuild it.
        if (shown != offered) {
            m_picker->clear();
            m_picker->addItems(offered);
        }
        // clear and addItems move the current index on their own, so it is set last. With "anna"
        // and "ben" offered, "ben" selects index 1; a typed "carl" gives -1, which leaves the
        // picker with no selection.
        m_picker->setCurrentIndex(offered.indexOf(m_draft.principal()));
    }
    m_form->setRowVisible(m_pickerLabel, hasPicker);
    m_pickerLabel->setText(t(group ? QStringLiteral("files.odGroup") : QStringLiteral("files.odUser")));
    // With a picker above it, the field is labelled as the manual alternative; alone, it is
    // labelled as the group or user name itself.
    m_fieldLabel->setText(hasPicker ? t(QStringLiteral("files.orManual"))
                                    : t(group ? QStringLiteral("files.groupName") : QStringLiteral("files.userName")));
    // Setting equal text would still move the cursor to the end, which would disturb typing in the
    // middle of a name, as each keystroke leads here.
    if (m_field->text() != m_draft.principal())
        m_field->setText(m_draft.principal());
    m_hint->setVisible(!hasPicker);
    m_hint->setText(t(authed ? QStringLiteral("files.manualEmpty") : QStringLiteral("files.manualBeforeAuth")));

    m_effectLabel->setText(t(QStringLiteral("files.effect")));
    m_allowButton->setText(t(QStringLiteral("files.allow")));
    m_denyButton->setText(t(QStringLiteral("files.deny")));
    m_allowButton->setChecked(m_draft.allow());
    m_denyButton->setChecked(!m_draft.allow());

    m_permsTitle->setText(t(QStringLiteral("files.commonPerms")));
    for (int i = 0; i < m_permBoxes.size(); ++i) {
        // Box i belongs to preset i because buildPermissionRows made the boxes in this order;
        // commonPresets must return the same order each time.
        const ACLPermission p = ACLEntryDraft::commonPresets()[i];
        const QSignalBlocker block(m_permBoxes[i]);
        m_permBoxes[i]->setText(m_lang->t(titleKey(p)));
        m_permBoxes[i]->setChecked(m_draft.hasPermission(p));
    }

    m_reload->setText(t(QStringLiteral("files.reloadOD")));
    // Loading needs a signed-in administrator, and the button stays off during a load so that it
    // cannot start a second one.
    m_reload->setEnabled(authed && !m_draft.isLoadingPrincipals());
    m_cancel->setText(t(QStringLiteral("action.cancel")));
    ControlText::set(m_add, t(QStringLiteral("files.addAndWrite")));
    m_add->setEnabled(m_draft.canAdd());
}
