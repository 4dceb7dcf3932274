/*
 * Turns sheet state held in a store into dialogs on screen and feeds each dialog's closing back to
 * that store. A store change reaches update(), which closes the dialog or calls present(); when
 * the dialog finishes, its handler dismisses the sheet in the store. The guarded m_dialog pointer
 * is the shared state: null means nothing is up, so presenting twice is harmless. SheetTable
 * builds and binds one presenter per row.
 */
#include "Views/SheetKit/SheetPresenter.h"

#include "Localization/LanguageManager.h"
#include "Views/SheetKit/SheetFrame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

SheetPresenter::SheetPresenter(QWidget* owner, LanguageManager* lang, Spec spec)
    : QObject(owner), m_owner(owner), m_lang(lang), m_spec(std::move(spec)) {
    if (!m_spec.titleKey.isEmpty())
        connect(lang, &LanguageManager::languageChanged, this, &SheetPresenter::retitle);
}

// Disconnecting first keeps the finished handler from running, so the store is not told to dismiss
// and finished() is not emitted.
SheetPresenter::~SheetPresenter() {
    if (m_dialog) {
        m_dialog->disconnect(this);
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

// Binding presents nothing by itself: a sheet already shown in the store waits for the next
// sheetChanged or an update() call.
void SheetPresenter::bind(RadaVuvodSheets* sheets, Sheet sheet) {
    m_sheets = sheets;
    m_sheet = sheet;
    connect(sheets, &RadaVuvodSheets::sheetChanged, this, [this](Sheet changed) {
        if (changed == m_sheet)
            update();
    });
}

void SheetPresenter::update() {
    if (!m_sheets)
        return;
    if (!m_sheets->isShown(m_sheet)) {
        if (m_dialog)
            m_dialog->close();
        return;
    }
    if (m_owner->isVisible())
        present();
}

void SheetPresenter::present() {
    if (m_dialog)
        return;
    QWidget* content = m_spec.make();
    QDialog* dialog = SheetFrame::makeDialog(m_owner);
    if (!m_spec.objectName.isEmpty())
        dialog->setObjectName(m_spec.objectName);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    const Size& size = m_spec.size;
    // With a minimum of 400x300, a fixed sheet stays at that size; otherwise it opens at a valid
    // ideal, say 600x500, or at 400x300 without one.
    if (size.fixed) {
        dialog->setFixedSize(size.minimum);
    } else if (size.minimum.isValid()) {
        dialog->setMinimumSize(size.minimum);
        dialog->resize(size.ideal.isValid() ? size.ideal : size.minimum);
    } else {
        // A form whose height follows what it shows (an error line) takes the dialog with it, both ways.
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    m_dialog = dialog;
    retitle();
    // Connected after the content was built, so the content's own texts have followed the language when the title
    // is read from its header.
    if (m_spec.titleKey.isEmpty())
        m_headerTitle = connect(m_lang, &LanguageManager::languageChanged, this, &SheetPresenter::retitle);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        disconnect(m_headerTitle);
        // Cleared before the store is told, since dismissing can re-enter update(), which must
        // find no dialog left to close.
        m_dialog = nullptr;
        dialog->deleteLater();
        if (m_sheets)
            m_sheets->dismiss(m_sheet);
        emit finished();
    });
    dialog->open();
}

void SheetPresenter::finish() {
    // Unlike close(), done() does not depend on the close event that a working SheetFrame refuses.
    if (m_dialog)
        m_dialog->done(QDialog::Accepted);
}

void SheetPresenter::retitle() {
    if (!m_dialog)
        return;
    if (!m_spec.titleKey.isEmpty())
        m_dialog->setWindowTitle(m_lang->t(m_spec.titleKey));
    else if (auto* title = m_dialog->findChild<QLabel*>(QStringLiteral("sheetTitle")))
        m_dialog->setWindowTitle(title->text());
}

SheetTable::SheetTable(QWidget* owner, LanguageManager* lang, RadaVuvodSheets* sheets, std::initializer_list<Row> rows)
    : QObject(owner) {
    for (const Row& row : rows) {
        SheetPresenter::Spec spec = row.spec;
        // Replaces any object name the row's spec carried.
        spec.objectName = dialogName(row.sheet);
        auto* presenter = new SheetPresenter(owner, lang, std::move(spec));
        presenter->bind(sheets, row.sheet);
        m_presenters.emplace_back(row.sheet, presenter);
    }
}

void SheetTable::update() const {
    for (const auto& [sheet, presenter] : m_presenters)
        presenter->update();
}

QString SheetTable::dialogName(Sheet sheet) {
    // Indexed by the numeric value of Sheet, so the order must match the enum: value 0 gives
    // createVolumeSheet. A value past the end makes at() throw.
    static constexpr std::array<const char*, sheetCount> kNames{
        "createVolumeSheet", "configureSANSheet",        "labelLUNSheet",     "setHostNameSheet", "backupSANSheet",
        "backupODSheet",     "exportClientProfileSheet", "dirAdminAuthSheet", "createUserSheet",  "createGroupSheet",
        "editUserSheet",     "editGroupMembersSheet"};
    return QString::fromLatin1(kNames.at(std::size_t(sheet)));
}
