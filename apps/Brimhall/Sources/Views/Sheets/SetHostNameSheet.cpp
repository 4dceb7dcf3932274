/*
 * Asks for a host name and hands it to the store's deployment actions as one run. The field starts
 * with the name the store holds, filled in when the sheet first appears, and typing then writes to
 * m_hostName. Success closes the sheet, while an error is shown under the field.
 */
#include "Views/Sheets/SetHostNameSheet.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Theme/XsanTheme.h"
#include "Views/SheetKit/GroupedFormSection.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

SetHostNameSheet::SetHostNameSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : MaintenanceSheet(store, lang,
                       {QStringLiteral("desktopcomputer"), [] { return XsanTheme::accent(); },
                        QStringLiteral("wiz.host.title"), QStringLiteral("wiz.host.subtitle")},
                       QSize(460, 440), parent) {
    setObjectName(QStringLiteral("setHostNameSheet"));
    // Called here because buildForm resolves to this class only once the base constructor is done.
    rebuild();
}

void SetHostNameSheet::willAppear() {
    // Filling in happens once, so showing the sheet again keeps what was typed.
    if (m_prefilled)
        return;
    m_prefilled = true;
    // The name as the store last read it, off the GUI thread; without a signed-in backend there is nothing to show.
    m_hostName = m_store && m_store->hasBackend() ? m_store->hostName() : QString();
    rebuild();
}

void SetHostNameSheet::buildForm(QVBoxLayout* form) {
    auto* section = new GroupedFormSection(QString(), this);
    section->addLabelledRow(t(QStringLiteral("wiz.host.field")),
                            makeTextField(QStringLiteral("sheetHostName"), &m_hostName));
    section->footer()->setText(t(QStringLiteral("wiz.host.hint")));
    form->addWidget(section);
    addErrorSection(form);
}

QString SetHostNameSheet::confirmText() const {
    return t(QStringLiteral("wiz.host.apply"));
}

bool SetHostNameSheet::confirmEnabled() const {
    // A name of blanks alone counts as empty, and a run under way blocks a second one.
    return !isWorking() && !m_hostName.trimmed().isEmpty();
}

void SetHostNameSheet::confirm() {
    apply();
}

QCoro::Task<> SetHostNameSheet::apply() {
    // Sent as typed; the store trims it.
    return runWork(
        [store = m_store, name = m_hostName]() -> QCoro::Task<std::optional<QString>> {
            // Works on copies taken at the start, so typing during the run does not change the
            // name sent.
            co_await store->deploymentActions()->setHostName(name);
            co_return std::nullopt;
        },
        true);
}
