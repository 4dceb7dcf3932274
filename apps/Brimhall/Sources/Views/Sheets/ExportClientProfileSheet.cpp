/*
 * Asks whether the client profile goes into a chosen folder and has the store export it. The
 * switch decides three things together: whether the folder row is in the form, whether a folder is
 * required, and whether one is sent. Working state, errors and the result are handled through the
 * base class's runWork() and its two sections.
 */
#include "Views/Sheets/ExportClientProfileSheet.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Views/Components/FolderPicker.h"
#include "Views/SheetKit/GroupedFormSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

ExportClientProfileSheet::ExportClientProfileSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : MaintenanceSheet(store, lang,
                       {QStringLiteral("doc.badge.arrow.up"), [] { return QColor::fromRgbF(0.2f, 0.55f, 0.48f); },
                        QStringLiteral("wiz.export.title"), QStringLiteral("wiz.export.subtitle")},
                       QSize(520, 540), parent),
      m_directory(FolderPicker::defaultDirectory()) {
    setObjectName(QStringLiteral("exportClientProfileSheet"));
    // The folder is initialised before this call, so the first form already has the default to
    // show.
    rebuild();
}

void ExportClientProfileSheet::buildForm(QVBoxLayout* form) {
    auto* options = new GroupedFormSection(t(QStringLiteral("wiz.export.options")), this);
    options->addRow(makeToggle(t(QStringLiteral("wiz.export.customDir")), QStringLiteral("sheetCustomDirectory"),
                               &m_useCustomDirectory, true));
    // The row is left out rather than hidden, so a change of the switch shows only after the form
    // is built again. The folder itself stays in its member meanwhile.
    if (m_useCustomDirectory)
        addFolderRow(options, QStringLiteral("wiz.export.dir"), QStringLiteral("wiz.export.pickDir"), &m_directory,
                     QStringLiteral("sheetDirectory"));
    options->footer()->setText(t(QStringLiteral("wiz.export.optionsHint")));
    form->addWidget(options);

    addErrorSection(form);
    addResultSection(form);
}

QString ExportClientProfileSheet::confirmText() const {
    return t(isWorking() ? QStringLiteral("wiz.export.working") : QStringLiteral("wiz.export.start"));
}

bool ExportClientProfileSheet::confirmEnabled() const {
    // With the switch off an empty folder does not matter; with it on, the folder must hold at
    // least one character.
    return !isWorking() && !(m_useCustomDirectory && m_directory.isEmpty());
}

void ExportClientProfileSheet::confirm() {
    runExport();
}

QCoro::Task<> ExportClientProfileSheet::runExport() {
    // The store trims the folder and treats a blank one as none.
    const std::optional<QString> folder = m_useCustomDirectory ? std::optional<QString>(m_directory) : std::nullopt;
    // With the switch off no folder is passed at all, even if one was picked earlier. The copy
    // keeps later edits out of a running export.
    return runWork([store = m_store, folder]() -> QCoro::Task<std::optional<QString>> {
        co_return co_await store->deploymentActions()->exportClientProfile(folder);
    });
}
