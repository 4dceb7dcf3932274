/*
 * Hosts one HelpView in a top-level window that deletes itself when closed, and swaps that view
 * for a new one when the language changes.
 */
#include "Views/Help/HelpWindow.h"

#include "Localization/LanguageManager.h"
#include "Views/Components/FormStyle.h"
#include "Views/Help/HelpView.h"

#include <QVBoxLayout>

HelpWindow::HelpWindow(LanguageManager* lang, QWidget* parent) : QWidget(parent, Qt::Window), m_lang(lang) {
    setObjectName(QStringLiteral("tolvane-help"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(860, 560);
    FormStyle::closeOnCancelKeys(this);
    rebuild();
    connect(lang, &LanguageManager::languageChanged, this, &HelpWindow::rebuild);
}

void HelpWindow::rebuild() {
    setWindowTitle(m_lang->t(QStringLiteral("help.windowTitle")));
    if (m_view) {
        // deleteLater() takes effect only once control is back in the event loop, so the old view
        // is removed and hidden first.
        layout()->removeWidget(m_view);
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = new HelpView(m_lang, HelpTopic::welcome, this);
    layout()->addWidget(m_view);
}
