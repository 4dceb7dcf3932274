/*
 * Keeps at most one dialog alive and ties it to the bound flag. Each change signal leads to
 * update(), which either closes the dialog or calls present(). When the dialog finishes, the
 * handler forgets it, lowers the flag and emits finished(). bind() does not look at the flag's
 * present value, so a flag already raised takes effect only at the next update().
 */
#include "Views/Sheets/SheetPresenter.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Views/Sheets/SheetFrame.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

SheetPresenter::SheetPresenter(QWidget* owner, LanguageManager* lang, Spec spec)
    : QObject(owner), m_owner(owner), m_lang(lang), m_spec(std::move(spec)) {
    if (!m_spec.titleKey.isEmpty())
        connect(lang, &LanguageManager::languageChanged, this, &SheetPresenter::retitle);
}

SheetPresenter::~SheetPresenter() {
    if (m_dialog) {
        // Cut the finished handler off first: it would lower the flag, which has to stay raised
        // here.
        m_dialog->disconnect(this);
        m_dialog->hide();
        m_dialog->deleteLater();
    }
}

void SheetPresenter::bind(RadaVuvod* store, Flag flag, SetFlag setFlag, FlagChanged changed) {
    m_store = store;
    m_flag = flag;
    m_setFlag = setFlag;
    connect(store, changed, this, &SheetPresenter::update);
}

void SheetPresenter::update() {
    if (!m_store || !m_flag)
        return;
    if (!(m_store.data()->*m_flag)()) {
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
    QDialog* dialog = SheetFrame::makeDialog(m_owner);
    if (!m_spec.objectName.isEmpty())
        dialog->setObjectName(m_spec.objectName);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spec.make());
    const Size& size = m_spec.size;
    if (size.fixed) {
        dialog->setFixedSize(size.minimum);
    } else if (size.minimum.isValid()) {
        dialog->setMinimumSize(size.minimum);
        dialog->resize(size.ideal.isValid() ? size.ideal : size.minimum);
    }
    // Set before retitle(), which does nothing without a dialog.
    m_dialog = dialog;
    retitle();
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Cleared before the flag is lowered, so an update() set off by the setter finds no dialog
        // to close again.
        m_dialog = nullptr;
        dialog->deleteLater();
        if (m_store && m_setFlag)
            (m_store.data()->*m_setFlag)(false);
        emit finished();
    });
    // Window-modal, and returns at once; the outcome arrives through the handler above.
    dialog->open();
}

void SheetPresenter::retitle() {
    if (!m_dialog)
        return;
    if (!m_spec.titleKey.isEmpty())
        m_dialog->setWindowTitle(m_lang->t(m_spec.titleKey));
    else if (auto* title = m_dialog->findChild<QLabel*>(QStringLiteral("sheetTitle")))
        m_dialog->setWindowTitle(title->text());
}
