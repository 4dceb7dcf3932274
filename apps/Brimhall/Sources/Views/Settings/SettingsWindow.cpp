/*
 * Holds exactly one content widget at a time and replaces it as a whole instead of updating it.
 * The constructor sets up the layout, calls rebuild once and connects it to the language and
 * sign-in signals. A new form fills itself from the store, so nothing is carried over from the old
 * one.
 */
#include "Views/Settings/SettingsWindow.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/FormStyle.h"
#include "Views/Settings/SettingsView.h"

#include <QVBoxLayout>

SettingsWindow::SettingsWindow(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(store), m_auth(auth), m_lang(lang) {
    setObjectName(QStringLiteral("settingsWindow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to its content's size hint, so it resizes itself when rebuild swaps in
    // content of another size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    FormStyle::closeOnCancelKeys(this);
    // Needs the layout created above, which rebuild reaches through layout().
    rebuild();
    connect(lang, &LanguageManager::languageChanged, this, &SettingsWindow::rebuild);
    if (m_auth)
        connect(m_auth, &AuthSession::isAuthenticatedChanged, this, &SettingsWindow::rebuild);
}

QString SettingsWindow::titleFor(LanguageManager* lang) {
    return lang->t(QStringLiteral("settings.windowTitle"));
}

void SettingsWindow::rebuild() {
    setWindowTitle(titleFor(m_lang));
    if (m_content) {
        layout()->removeWidget(m_content);
        // deleteLater waits for the event loop, so the old content is hidden now; otherwise it
        // could still show beside its replacement.
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
        m_view = nullptr;
    }
    // Without a session object the window shows the sign-in request, as it does when signed out.
    if (m_auth && m_auth->isAuthenticated()) {
        m_view = new SettingsView(m_store, m_lang, this);
        // The form is shown whole: 420 wide and as tall as its rows need, never less than 320.
        const int height = m_view->hasHeightForWidth() ? m_view->heightForWidth(420) : m_view->sizeHint().height();
        // A needed height of 510 gives 420 by 510; one of 280 gives 420 by 320.
        m_view->setFixedSize(420, qMax(320, height));
        m_content = m_view;
    } else {
        auto* request = new ThemedLabel(
            m_lang->t(QStringLiteral("login.required")), TextStyles::font(TextStyles::Style::body),
            [] { return SystemColors::secondaryLabel(); }, this);
        request->setObjectName(QStringLiteral("settingsSignInRequest"));
        request->setAlignment(Qt::AlignCenter);
        request->setWordWrap(true);
        request->setFixedSize(320, 120);
        m_content = request;
    }
    layout()->addWidget(m_content);
}
