#include "Views/Sheets/DirAdminAuthSheet.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/TextStyles.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetStyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Spaces and tabs only: a line break in the account passes here and is refused by the directory client.
bool blankAccount(const QString& account) {
    for (QChar c : account)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

} // namespace

DirAdminAuthSheet::DirAdminAuthSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : MaintenanceSheet(store, lang,
                       {QStringLiteral("person.badge.key.fill"), [] { return QColor::fromRgbF(0.42f, 0.38f, 0.72f); },
                        QStringLiteral("wiz.dirAuth.title"), QStringLiteral("wiz.dirAuth.subtitle")},
                       QSize(480, 540), parent) {
    setObjectName(QStringLiteral("dirAdminAuthSheet"));
    // The stored account as it is; the default only when none is stored.
    if (!store->dirAdminAccount().isEmpty())
        m_account = store->dirAdminAccount();
    rebuild();
}

DirAdminAuthSheet::~DirAdminAuthSheet() {
    m_password.clear();
}

void DirAdminAuthSheet::buildForm(QVBoxLayout* form) {
    auto* section = new GroupedFormSection(t(QStringLiteral("wiz.dirAuth.section")), this);
    QLabel* service = section->addValueRow(t(QStringLiteral("wiz.dirAuth.directoryService")),
                                           t(QStringLiteral("wiz.dirAuth.localOD")));
    service->setObjectName(QStringLiteral("dirAuthService"));
    service->setFont(TextStyles::font(TextStyles::Style::caption));
    section->addLabelledRow(t(QStringLiteral("wiz.dirAuth.account")),
                            makeTextField(QStringLiteral("dirAuthAccount"), &m_account));
    // The field of the form built last: a rebuild puts the one before aside until it is deleted.
    m_passwordField = makeTextField(QStringLiteral("dirAuthPassword"), &m_password, true);
    section->addLabelledRow(t(QStringLiteral("wiz.dirAuth.password")), m_passwordField);
    section->footer()->setText(t(QStringLiteral("wiz.dirAuth.hint")));
    form->addWidget(section);
    addErrorSection(form);
}

QString DirAdminAuthSheet::confirmText() const {
    return t(isWorking() ? QStringLiteral("wiz.dirAuth.working") : QStringLiteral("wiz.dirAuth.verify"));
}

void DirAdminAuthSheet::workEnded(bool failed) {
    // A refused password is selected, so what is typed next replaces it.
    if (!failed || !m_passwordField)
        return;
    m_passwordField->setFocus(Qt::OtherFocusReason);
    m_passwordField->selectAll();
}

bool DirAdminAuthSheet::confirmEnabled() const {
    return !isWorking() && !blankAccount(m_account) && !m_password.isEmpty();
}

void DirAdminAuthSheet::confirm() {
    unlock();
}

QCoro::Task<> DirAdminAuthSheet::unlock() {
    // Sent untrimmed: the store trims the account it keeps; the password is never trimmed.
    return runWork(
        [store = m_store, account = m_account, password = m_password]() -> QCoro::Task<std::optional<QString>> {
            co_await store->directoryActions()->authenticateDirectoryAdmin(account, password);
            co_return std::nullopt;
        },
        true);
}
