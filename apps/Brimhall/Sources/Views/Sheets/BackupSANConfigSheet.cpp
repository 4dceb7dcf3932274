/*
 * Composes the path of a zip archive from a folder, a base name and an optional date, and has the
 * store's deployment actions write it. The base name starts as a fixed default, and willAppear()
 * replaces it with one made from the SAN's name when there is one. Preview, note, button state and
 * final path all derive from fileName(). Confirming takes the path once and leaves the working
 * state and the outcome to the base class's runWork().
 */
#include "Views/Sheets/BackupSANConfigSheet.h"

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

namespace {

// Qt's isSpace() is true for these characters as well, so trimming needs this list to tell them
// from blanks within a line.
bool isLineBreak(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x0B) || c == QChar(0x0C) ||
           c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// Spaces and tabs only: a name of line breaks still counts as typed.
QString trimmedOfBlanks(const QString& text) {
    // Two indexes close in on the text: "  a b" followed by a tab has size 6, start stops at 2 and
    // end at 5, which leaves "a b". Blanks further in are kept. isSpace() also takes other Unicode
    // blanks, such as the no-break space.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start).isSpace() && !isLineBreak(text.at(start)))
        ++start;
    // Bounded by start, so a text of nothing but blanks ends with both indexes equal and gives an
    // empty result.
    while (end > start && text.at(end - 1).isSpace() && !isLineBreak(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

BackupSANConfigSheet::BackupSANConfigSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : MaintenanceSheet(store, lang,
                       {QStringLiteral("externaldrive.badge.timemachine"),
                        [] { return QColor::fromRgbF(0.25f, 0.55f, 0.78f); }, QStringLiteral("wiz.backupSAN.title"),
                        QStringLiteral("wiz.backupSAN.subtitle")},
                       QSize(520, 580), parent),
      m_directory(FolderPicker::defaultDirectory()) {
    setObjectName(QStringLiteral("backupSANConfigSheet"));
    rebuild();
}

QString BackupSANConfigSheet::fileName() const {
    return FolderPicker::composeFileName(m_baseFileName, m_appendDate, QStringLiteral("zip"), desktop().today());
}

QString BackupSANConfigSheet::finalPath() const {
    if (m_directory.isEmpty())
        return fileName();
    // A folder that already ends in a slash, such as the root "/", gets no second one.
    if (m_directory.endsWith(QLatin1Char('/')))
        return m_directory + fileName();
    return m_directory + QLatin1Char('/') + fileName();
}

// Replaces whatever base name the sheet held, including a typed one. With no store or a blank SAN
// name the current base name stays.
void BackupSANConfigSheet::willAppear() {
    if (!m_store)
        return;
    const QString name = m_store->san().name.trimmed();
    if (name.isEmpty())
        return;
    // The SAN's name stands inside a file name: it must not lead out of the chosen folder.
    m_baseFileName = QStringLiteral("Xsan_") + FolderPicker::fileNamePart(name) + QStringLiteral("_backup");
    // The field was created with the earlier base name, so the form is built again to show the new
    // one.
    rebuild();
}

void BackupSANConfigSheet::buildForm(QVBoxLayout* form) {
    auto* options = new GroupedFormSection(t(QStringLiteral("wiz.backupSAN.options")), this);
    addFolderRow(options, QStringLiteral("wiz.directory"), QStringLiteral("wiz.backupSAN.pickDir"), &m_directory,
                 QStringLiteral("sheetDirectory"));
    options->addLabelledRow(t(QStringLiteral("wiz.fileName")),
                            makeTextField(QStringLiteral("sheetFileName"), &m_baseFileName));
    options->addRow(makeToggle(t(QStringLiteral("wiz.appendDate")), QStringLiteral("sheetAppendDate"), &m_appendDate));
    m_preview = options->footer();
    m_preview->setObjectName(QStringLiteral("sheetPreview"));
    form->addWidget(options);
    m_fileNameNote = makeInlineNote(QStringLiteral("sheetFileNameInvalid"), QStringLiteral("wiz.fileNameInvalid"));
    form->addWidget(m_fileNameNote);

    addErrorSection(form);
    addResultSection(form);
}

void BackupSANConfigSheet::updateDynamic() {
    // Guards against a label that is not built yet or has been deleted with its form.
    if (m_preview)
        m_preview->setText(L10nFormat::format(t(QStringLiteral("wiz.backupSAN.optionsHint")), fileName()));
    showInlineNote(m_fileNameNote, !FolderPicker::isPlainFileName(fileName()));
}

QString BackupSANConfigSheet::confirmText() const {
    return t(isWorking() ? QStringLiteral("wiz.backupSAN.working") : QStringLiteral("wiz.backupSAN.start"));
}

bool BackupSANConfigSheet::confirmEnabled() const {
    // The base name is tested by itself because the composed name also carries the extension and
    // cannot show that nothing was typed. A base of line breaks passes this test and is left to
    // isPlainFileName().
    return !isWorking() && !m_directory.trimmed().isEmpty() && !trimmedOfBlanks(m_baseFileName).isEmpty() &&
           FolderPicker::isPlainFileName(fileName());
}

void BackupSANConfigSheet::confirm() {
    // Tested again here, so that a name which fails the check starts no work even if the button's
    // state was not consulted.
    if (FolderPicker::isPlainFileName(fileName()))
        runBackup();
}

QCoro::Task<> BackupSANConfigSheet::runBackup() {
    // The path is composed when the work is created, so later edits to folder, name or date do not
    // move the archive.
    return runWork([store = m_store, path = finalPath()]() -> QCoro::Task<std::optional<QString>> {
        co_return co_await store->deploymentActions()->backupSANConfig(path);
    });
}
