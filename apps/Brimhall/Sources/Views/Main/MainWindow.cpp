#include "Views/Main/MainWindow.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/SidebarView.h"

#include <QTimer>

MainWindow::MainWindow(RadaVuvod* store, AuthSession* auth, LanguageManager* lang, QWidget* parent)
    : QMainWindow(parent), m_store(store), m_auth(auth), m_lang(lang) {
    setObjectName(QStringLiteral("mainWindow"));
    resize(800, 620);
    rebuildContent();
    // The content redraws itself in the new language; only the title is the window's own.
    connect(lang, &LanguageManager::languageChanged, this, &MainWindow::updateTitle);
    if (m_auth) {
        connect(m_auth, &AuthSession::isAuthenticatedChanged, this, [this](bool signedIn) {
            rebuildContent();
            // Each sign-in frames the window once the new content is in place.
            if (signedIn)
                QTimer::singleShot(0, this, &MainWindow::defaultFrameWanted);
        });
    }
}

ContentView* MainWindow::contentView() const {
    return qobject_cast<ContentView*>(centralWidget());
}

void MainWindow::rebuildContent() {
    if (m_auth && m_auth->isAuthenticated()) {
        auto* content = new ContentView(m_store, m_auth, m_lang, this);
        connect(content, &ContentView::titleChanged, this, &MainWindow::updateTitle);
        setCentralWidget(content);
        // The sign-in field that held the focus is gone: the keyboard starts on the selected section.
        if (QWidget* row = content->sidebar()->row(m_store->selectedAsset()))
            row->setFocus(Qt::OtherFocusReason);
        // The main view asks for its frame as it comes on screen.
        QTimer::singleShot(0, this, &MainWindow::defaultFrameWanted);
    } else {
        setCentralWidget(new LoginView(m_auth, m_lang, this));
    }
    updateTitle();
    emit contentRebuilt();
}

void MainWindow::updateTitle() {
    // The section first, then the application it belongs to, as in a window list or task bar.
    const QString brand = m_lang->t(QStringLiteral("brand.display"));
    if (ContentView* content = contentView())
        setWindowTitle(content->title() + QStringLiteral(" — ") + brand);
    else
        setWindowTitle(brand);
}
