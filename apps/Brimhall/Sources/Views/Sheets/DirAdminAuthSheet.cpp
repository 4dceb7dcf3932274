#include "Views/Sheets/DirAdminAuthSheet.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodSupport.h"
#include "Theme/TextStyles.h"
#include "Views/Sheets/GroupedFormSection.h"
#include "Views/Sheets/SheetStyle.h"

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
                       QSize(480, 380), parent) {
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
    section->addLabelledRow(t(QStringLiteral("wiz.dirAuth.password")),
                            makeTextField(QStringLiteral("dirAuthPassword"), &m_password, true));
    section->footer()->setText(t(QStringLiteral("wiz.dirAuth.hint")));
    form->addWidget(section);
    addErrorSection(form, true);
}

QString DirAdminAuthSheet::confirmText() const {
    return t(isWorking() ? QStringLiteral("wiz.dirAuth.working") : QStringLiteral("wiz.dirAuth.verify"));
}

bool DirAdminAuthSheet::confirmEnabled() const {
    return !isWorking() && !blankAccount(m_account) && !m_password.isEmpty();
}

void DirAdminAuthSheet::confirm() {
    unlock();
}

QCoro::Task<> DirAdminAuthSheet::unlock() {
    if (!m_store)
        co_return;
    beginWork();
    // Sent untrimmed: the store trims the account it keeps; the password is never trimmed.
    const QString account = m_account;
    const QString password = m_password;
    QPointer<DirAdminAuthSheet> self(this);
    QPointer<RadaVuvod> store = m_store;
    std::optional<QString> error;
    try {
        co_await store->authenticateDirectoryAdmin(account, password);
    } catch (...) {
        error = RadaVuvodSupport::describeError(std::current_exception());
    }
    if (!self)
        co_return;
    // Working ends first: a working sheet refuses to close.
    self->finishWork(std::nullopt, error);
    if (!error)
        self->dismiss();
}
