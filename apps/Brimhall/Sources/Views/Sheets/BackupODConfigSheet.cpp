/*
 * Gathers a folder, a base name and a password typed twice, then has the store's deployment
 * actions write the backup. The form's fields are given the addresses of the members, and
 * fileName() and finalPath() compose the target from them. Preview, inline note, button state and
 * the path sent all go through fileName(), so they follow the same rule. confirm() tests the input
 * once more before runBackup() copies it and hands the work to the base class.
 */
#include "Views/Sheets/BackupODConfigSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Views/Components/FolderPicker.h"
#include "Views/SheetKit/GroupedFormSection.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

BackupODConfigSheet::BackupODConfigSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : MaintenanceSheet(store, lang,
                       {QStringLiteral("person.2.badge.key.fill"), [] { return QColor::fromRgbF(0.55f, 0.38f, 0.72f); },
                        QStringLiteral("wiz.backupOD.title"), QStringLiteral("wiz.backupOD.subtitle")},
                       QSize(540, 520), parent),
      m_directory(FolderPicker::defaultDirectory()) {
    setObjectName(QStringLiteral("backupODConfigSheet"));
    // Built here because a virtual call made during the base constructor would not reach this
    // class's buildForm(). The default folder and the base name are already set by now.
    rebuild();
}

QString BackupODConfigSheet::fileName() const {
    // The day is asked for at each call, so a sheet left open past midnight can compose a
    // different name.
    return FolderPicker::composeFileName(m_baseFileName, m_appendDate, QStringLiteral("sparseimage"),
                                         desktop().today());
}

QString BackupODConfigSheet::finalPath() const {
    if (m_directory.isEmpty())
        return fileName();
    // "/Backups" and "/Backups/" both give "/Backups/" plus the name, without a doubled slash.
    if (m_directory.endsWith(QLatin1Char('/')))
        return m_directory + fileName();
    return m_directory + QLatin1Char('/') + fileName();
}

bool BackupODConfigSheet::passwordsMatch() const {
    // Two empty entries are equal but do not count as a match.
    return !m_imagePassword.isEmpty() && m_imagePassword == m_confirmPassword;
}

bool BackupODConfigSheet::passwordHasLineBreak() const {
    // Looking at the first entry is enough, because confirming also requires the second to equal
    // it.
    return m_imagePassword.contains(QLatin1Char('\n')) || m_imagePassword.contains(QLatin1Char('\r'));
}

void BackupODConfigSheet::buildForm(QVBoxLayout* form) {
    auto* target = new GroupedFormSection(t(QStringLiteral("wiz.backupOD.target")), this);
    addFolderRow(target, QStringLiteral("wiz.directory"), QStringLiteral("wiz.backupOD.pickDir"), &m_directory,
                 QStringLiteral("sheetDirectory"));
    target->addLabelledRow(t(QStringLiteral("wiz.fileName")),
                           makeTextField(QStringLiteral("sheetFileName"), &m_baseFileName));
    target->addRow(makeToggle(t(QStringLiteral("wiz.appendDate")), QStringLiteral("sheetAppendDate"), &m_appendDate));
    // The preview is the section's footer; its text is filled in by updateDynamic(), which knows
    // the current name.
    m_preview = target->footer();
    m_preview->setObjectName(QStringLiteral("sheetPreview"));
    form->addWidget(target);
    m_fileNameNote = makeInlineNote(QStringLiteral("sheetFileNameInvalid"), QStringLiteral("wiz.fileNameInvalid"));
    form->addWidget(m_fileNameNote);

    auto* passwords = new GroupedFormSection(t(QStringLiteral("wiz.backupOD.passwordSection")), this);
    passwords->addLabelledRow(t(QStringLiteral("wiz.backupOD.password")),
                              makeTextField(QStringLiteral("sheetPassword"), &m_imagePassword, true));
    passwords->addLabelledRow(t(QStringLiteral("wiz.backupOD.confirm")),
                              makeTextField(QStringLiteral("sheetConfirmPassword"), &m_confirmPassword, true));
    passwords->footer()->setText(t(QStringLiteral("wiz.backupOD.passwordHint")));
    form->addWidget(passwords);
    m_passwordNote =
        makeInlineNote(QStringLiteral("sheetPasswordInvalid"), QStringLiteral("wiz.backupOD.passwordLineBreak"));
    form->addWidget(m_passwordNote);

    addErrorSection(form);
    addResultSection(form);
}

void BackupODConfigSheet::updateDynamic() {
    // The pointer is null before a form exists and after its label is deleted, so the text is set
    // only on a living label.
    if (m_preview)
        m_preview->setText(L10nFormat::format(t(QStringLiteral("wiz.backupOD.targetHint")), fileName()));
    showInlineNote(m_fileNameNote, !FolderPicker::isPlainFileName(fileName()));
    showInlineNote(m_passwordNote, passwordHasLineBreak());
}

QString BackupODConfigSheet::confirmText() const {
    return t(isWorking() ? QStringLiteral("wiz.backupOD.working") : QStringLiteral("wiz.backupOD.start"));
}

bool BackupODConfigSheet::confirmEnabled() const {
    // A folder of spaces counts as missing here, although finalPath() would join it like any
    // other.
    return !isWorking() && passwordsMatch() && !passwordHasLineBreak() && !m_directory.trimmed().isEmpty() &&
           FolderPicker::isPlainFileName(fileName());
}

// Does not rely on the button's state but tests the input itself. A mismatch has no inline note,
// so it is reported as an error; a line break or an unusable file name returns silently, since
// updateDynamic() shows a note for each.
void BackupODConfigSheet::confirm() {
    if (!m_store)
        return;
    if (!passwordsMatch()) {
        setErrorMessage(UiText("wiz.backupOD.passwordMismatch"));
        return;
    }
    if (passwordHasLineBreak() || !FolderPicker::isPlainFileName(fileName()))
        return;
    runBackup();
}

QCoro::Task<> BackupODConfigSheet::runBackup() {
    // Read once: edits made while the backup runs belong to no run.
    return runWork(
        [store = m_store, path = finalPath(), password = m_imagePassword]() -> QCoro::Task<std::optional<QString>> {
            // The closure holds copies and no pointer to the sheet, so this step reads none of the
            // sheet's fields.
            co_return co_await store->deploymentActions()->backupODConfig(path, password);
        });
}
