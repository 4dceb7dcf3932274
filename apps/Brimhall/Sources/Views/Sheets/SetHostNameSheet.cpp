#include "Views/Sheets/SetHostNameSheet.h"

#include "Localization/LanguageManager.h"
#include "Services/SystemDiscoveryHost.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodSupport.h"
#include "Theme/XsanTheme.h"
#include "Views/Sheets/GroupedFormSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SetHostNameSheet::SetHostNameSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : MaintenanceSheet(store, lang,
                       {QStringLiteral("desktopcomputer"), [] { return XsanTheme::accent(); },
                        QStringLiteral("wiz.host.title"), QStringLiteral("wiz.host.subtitle")},
                       QSize(460, 280), parent) {
    setObjectName(QStringLiteral("setHostNameSheet"));
    rebuild();
}

void SetHostNameSheet::willAppear() {
    if (m_prefilled)
        return;
    m_prefilled = true;
    // Blocks for at most a few short scutil runs; without a signed-in backend there is nothing to show.
    m_hostName = m_store && m_store->hasBackend() ? SystemDiscovery::scutilHostName() : QString();
    rebuild();
}

void SetHostNameSheet::buildForm(QVBoxLayout* form) {
    auto* section = new GroupedFormSection(QString(), this);
    section->addLabelledRow(t(QStringLiteral("wiz.host.field")),
                            makeTextField(QStringLiteral("sheetHostName"), &m_hostName));
    section->footer()->setText(t(QStringLiteral("wiz.host.hint")));
    form->addWidget(section);
    addErrorSection(form, false);
}

QString SetHostNameSheet::confirmText() const {
    return t(QStringLiteral("wiz.host.apply"));
}

bool SetHostNameSheet::confirmEnabled() const {
    return !isWorking() && !m_hostName.trimmed().isEmpty();
}

void SetHostNameSheet::confirm() {
    apply();
}

QCoro::Task<> SetHostNameSheet::apply() {
    if (!m_store)
        co_return;
    beginWork();
    // Sent as typed; the store trims it.
    const QString name = m_hostName;
    QPointer<SetHostNameSheet> self(this);
    QPointer<RadaVuvod> store = m_store;
    std::optional<QString> error;
    try {
        co_await store->setHostName(name);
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
