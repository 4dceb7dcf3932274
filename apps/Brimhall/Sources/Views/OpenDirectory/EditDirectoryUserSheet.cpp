/*
 * Builds the form for one user from a copy of the record, or a note and a close button when the
 * record could not be read. The chosen group is held by name, and PrimaryGroupChoice turns it into
 * an id against the groups the store lists at that moment, both to enable the confirm button and
 * to send it. Changes to the passwords, the choice or the store's groups lead to updateConfirm().
 * save() checks the group and the passwords again and hands the update to the base class through
 * submit().
 */
#include "Views/OpenDirectory/EditDirectoryUserSheet.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/FormStyle.h"
#include "Views/OpenDirectory/PrimaryGroupChoice.h"

#include "Store/RadaVuvodDirectoryActions.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetFrame.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The parameter has been moved from by the time m_readOnly is set, so it is read from m_user. That
// works because m_user is declared before m_readOnly and is therefore initialised first.
EditDirectoryUserSheet::EditDirectoryUserSheet(DirectoryUser user, RadaVuvod* store, LanguageManager* lang,
                                               QWidget* parent)
    : DirectorySheet(store, lang, parent), m_user(std::move(user)), m_readOnly(m_user.isUnreadRecord()) {
    setObjectName(QStringLiteral("editDirectoryUserSheet"));
    m_primaryGroup = PrimaryGroupChoice::initialEditChoice(store->directoryGroups(), m_user.primaryGroup);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleRow(QStringLiteral("od.editUser"), m_user.shortName));
    column->addWidget(divider());

    auto* formHost = new QWidget(this);
    formHost->setObjectName(QStringLiteral("odEditForm"));
    auto* form = new QVBoxLayout(formHost);
    form->setContentsMargins(20, 12, 20, 12);
    form->setSpacing(0);
    auto* shortName = new ThemedLabel(
        m_user.shortName, TextStyles::font(TextStyles::Style::body), [] { return SystemColors::secondaryLabel(); },
        this);
    shortName->setObjectName(QStringLiteral("odShortNameValue"));
    shortName->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fullName = FormStyle::textField(this, QStringLiteral("odFullName"), m_user.fullName);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("odPrimaryGroup"));
    GroupedFormSection* account = addSection(form, QStringLiteral("od.accountSection"));
    addRow(account, QStringLiteral("od.shortName"), shortName);
    addRow(account, QStringLiteral("od.fullName"), m_fullName);
    addRow(account, QStringLiteral("od.primaryGroup"), m_group);

    m_home = FormStyle::textField(this, QStringLiteral("odHome"), m_user.home);
    m_shell = FormStyle::textField(this, QStringLiteral("odShell"), m_user.shell);
    GroupedFormSection* directory = addSection(form, QStringLiteral("od.homeSection"));
    addRow(directory, QStringLiteral("od.home"), m_home);
    addFixedRow(directory, QStringLiteral("Shell"), m_shell);

    m_password = FormStyle::textField(this, QStringLiteral("odNewPassword"), {}, {}, FormStyle::Echo::secure);
    m_verify = FormStyle::textField(this, QStringLiteral("odVerifyNewPassword"), {}, {}, FormStyle::Echo::secure);
    GroupedFormSection* password = addSection(form, QStringLiteral("od.passwordSection"));
    addRow(password, QStringLiteral("od.newPassword"), m_password);
    addRow(password, QStringLiteral("od.verifyNewPassword"), m_verify);
    addFooter(password, QStringLiteral("od.passwordHint"))->setObjectName(QStringLiteral("odHint"));
    form->addStretch(1);
    column->addWidget(formHost, 1);

    m_groupNote = makePrimaryGroupNote();
    column->addWidget(m_groupNote);
    // The form is hidden rather than left unbuilt, since updateConfirm(), reloadChoices() and the
    // destructor use its fields in the read-only case too.
    if (m_readOnly) {
        // Saving would write the placeholders over the directory's real values.
        formHost->hide();
        auto* noteHost = new QWidget(this);
        auto* noteColumn = new QVBoxLayout(noteHost);
        noteColumn->setContentsMargins(20, 16, 20, 16);
        QLabel* note =
            keyedLabel(QStringLiteral("od.recordUnreadable"), TextStyles::font(TextStyles::Style::body), noteHost);
        note->setObjectName(QStringLiteral("odUnreadNote"));
        note->setWordWrap(true);
        noteColumn->addWidget(note);
        noteColumn->addStretch(1);
        column->addWidget(noteHost, 1);
    }

    column->addWidget(makeErrorLabel(16));
    column->addWidget(divider());
    column->addWidget(
        buttonRow(m_readOnly ? QStringLiteral("od.close") : QStringLiteral("wiz.cancel"), QStringLiteral("od.store")));
    confirmButton()->setVisible(!m_readOnly);

    reloadChoices();
    // activated is emitted only for a choice made by the user, so the index changes in
    // reloadChoices() never come back through this handler.
    connect(m_group, &QComboBox::activated, this, [this](int index) {
        m_primaryGroup = m_group->itemText(index);
        updateConfirm();
    });
    for (QLineEdit* e : {m_password, m_verify})
        connect(e, &QLineEdit::textChanged, this, &EditDirectoryUserSheet::updateConfirm);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (confirmButton()->isEnabled())
            save();
    });
    // A new group list can change both the names offered and the id the chosen name stands for, so
    // the button is judged again after the refill.
    connect(store, &RadaVuvod::directoryGroupsChanged, this, [this] {
        reloadChoices();
        updateConfirm();
    });
    updateConfirm();
}

// The fields are still alive here, as QWidget deletes its children only after this body. Clearing
// a filled field emits textChanged, so updateConfirm() can run once more during destruction.
EditDirectoryUserSheet::~EditDirectoryUserSheet() {
    m_password->clear();
    m_verify->clear();
}

QStringList EditDirectoryUserSheet::groupChoices() const {
    return PrimaryGroupChoice::editGroupChoices(store()->directoryGroups(), m_primaryGroup);
}

// Worked out anew on each call from the groups now listed, the chosen name and the group the user
// came with. The answer can therefore change while the sheet is open.
QString EditDirectoryUserSheet::resolvedPrimaryGroupID() const {
    return PrimaryGroupChoice::editResolvedPrimaryGroupID(store()->directoryGroups(), m_primaryGroup,
                                                          m_user.primaryGroup);
}

bool EditDirectoryUserSheet::primaryGroupResolves() const {
    return PrimaryGroupChoice::isDecimalID(resolvedPrimaryGroupID());
}

void EditDirectoryUserSheet::setPrimaryGroup(const QString& name) {
    m_primaryGroup = name;
    reloadChoices();
    updateConfirm();
}

// The choice lives in m_primaryGroup and not in the box, so it survives the clearing. The blocker
// keeps listeners from seeing the passing index changes.
void EditDirectoryUserSheet::reloadChoices() {
    const QSignalBlocker block(m_group);
    m_group->clear();
    m_group->addItems(groupChoices());
    // Case counts, so "staff" does not select "Staff". Without a match findText() gives -1, which
    // leaves the box with no current entry.
    m_group->setCurrentIndex(m_group->findText(m_primaryGroup, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void EditDirectoryUserSheet::updateConfirm() {
    const QString password = m_password->text();
    // An empty password means that no change is wanted, so it never counts as a mismatch, whatever
    // the second field holds.
    const bool mismatch = !password.isEmpty() && password != m_verify->text();
    const bool groupResolves = primaryGroupResolves();
    m_groupNote->setVisible(!m_readOnly && !groupResolves);
    confirmButton()->setEnabled(!m_readOnly && groupResolves && !store()->isBusy() && !mismatch);
}

// Can be called without the button, so it does not rely on the button's state for the group and
// the passwords.
QCoro::Task<> EditDirectoryUserSheet::save() {
    if (m_readOnly || !primaryGroupResolves())
        return submit({});
    const QString password = m_password->text();
    if (!password.isEmpty() && password != m_verify->text()) {
        setErrorMessage(UiText("od.passwordMismatch"));
        return submit({});
    }
    // No value, as opposed to an empty string, tells the store that no new password was given.
    const std::optional<QString> newPassword = password.isEmpty() ? std::nullopt : std::optional<QString>(password);
    // The fields are read now, so typing while the update runs does not alter what is sent. An
    // emptied full name is replaced by the short name: for "lab1" the full name sent is "lab1".
    return submit([store = QPointer<RadaVuvod>(store()), id = m_user.id,
                   fullName = m_fullName->text().isEmpty() ? m_user.shortName : m_fullName->text(),
                   home = m_home->text(), shell = m_shell->text(), primaryGroupID = resolvedPrimaryGroupID(),
                   newPassword]() -> QCoro::Task<> {
        co_await store->directoryActions()->updateDirectoryUser(id, fullName, home, shell, primaryGroupID, newPassword);
    });
}
