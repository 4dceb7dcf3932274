#include "BrimhallApp.h"

#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Runner/ProcessTimeout.h"
#include "Services/LiveDNSService.h"
#include "Services/LiveHostServices.h"
#include "Services/LiveXsanBackend.h"
#include "Store/QuotaActions.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Store/UnfinishedWrites.h"
#include "Theme/Appearance.h"
#include "Theme/SymbolIcons.h"
#include "Theme/ThemeStyle.h"
#include "Views/Components/ContextMenuKey.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/FocusRing.h"
#include "Views/Components/TolvaneLogo.h"
#include "Views/Help/HelpWindow.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Main/MainWindow.h"
#include "Views/Settings/SettingsWindow.h"
#include "Views/SheetKit/SheetFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QProgressBar>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {} // namespace

void BrimhallApp::configureApplication() {
    QCoreApplication::setOrganizationName(QStringLiteral("kerrowby"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("local.kerrowby"));
    QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
    // No display name: the desktop would append it to every window title and name untitled sheets after it.
    Appearance::applyOverride();
    // Field edges, segments and focus rings that read in either appearance, over the desktop's own style.
    QApplication::setStyle(new ThemeStyle(QStyleFactory::create(QApplication::style()->name())));
    SymbolIcons::installThemeFallback();
}

namespace {

int terminationPipe[2] = {-1, -1};
QPointer<BrimhallApp> terminationTarget;

extern "C" void onTerminationSignal(int) {
    const int saved = errno;
    const char byte = 1;
    const ssize_t written = ::write(terminationPipe[1], &byte, 1); // async-signal-safe; a full pipe already woke us
    (void)written;
    errno = saved;
}

// SIGTERM, SIGINT and SIGHUP end the application through its own quit path, which lets a running write finish and
// ends what it started: the handler only wakes the event loop.
void quitOnTerminationSignals(BrimhallApp* app) {
    terminationTarget = app;
    if (terminationPipe[0] < 0 && ::pipe2(terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(terminationPipe[0], QSocketNotifier::Read, app);
    QObject::connect(notifier, &QSocketNotifier::activated, app, [] {
        char drained[16];
        while (::read(terminationPipe[0], drained, sizeof drained) > 0) {
        }
        if (terminationTarget)
            terminationTarget->requestQuit();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &action, nullptr);
}

std::chrono::milliseconds finishLimit{30'000};
std::chrono::milliseconds undoLimit{20'000};
std::chrono::milliseconds reportPause{4'000};

// The finishing sheet: over the main window, which takes no input meanwhile, and not to be put away while the
// writes it names run (no close button, Escape does nothing).
class FinishingSheet : public QDialog {
public:
    explicit FinishingSheet(QWidget* parent) : QDialog(parent) {
        SheetFrame::frameDialog(this);
        setObjectName(QStringLiteral("app.finishing"));
    }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

} // namespace

int BrimhallApp::run(int argc, char** argv) {
    QApplication app(argc, argv);
    LanguageManager::setRestartsForMenuBar(true);
    configureApplication();
    BrimhallApp brimhall;
    QObject::connect(&brimhall, &BrimhallApp::readyToQuit, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    brimhall.launch();
    return app.exec();
}

void BrimhallApp::setFinishingLimits(std::chrono::milliseconds finish, std::chrono::milliseconds undo,
                                     std::chrono::milliseconds report) {
    finishLimit = finish;
    undoLimit = undo;
    reportPause = report;
}

void BrimhallApp::requestQuit() {
    m_quitRequested = true;
    if (m_waiting || m_finishing) {
        // Asked again, or during the sign-out wait or its report: the application ends when that wait does.
        updateFinishing();
        return;
    }
    if (UnfinishedWrites::shared().count() == 0) {
        m_quitRequested = false;
        emit readyToQuit();
        return;
    }
    beginWait(Ending::quit);
}

void BrimhallApp::beginWait(Ending ending) {
    m_waiting = true;
    m_ending = ending;
    m_toolsEnded = false;
    UnfinishedWrites& writes = UnfinishedWrites::shared();
    writes.setEnding(true);
    auto* sheet = new FinishingSheet(m_mainWindow);
    auto* column = new QVBoxLayout(sheet);
    auto* title = new QLabel(sheet);
    title->setObjectName(QStringLiteral("finishingTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* message = new QLabel(sheet);
    message->setObjectName(QStringLiteral("finishingMessage"));
    message->setWordWrap(true);
    auto* items = new QLabel(sheet);
    items->setObjectName(QStringLiteral("finishingItems"));
    items->setWordWrap(true);
    items->setTextFormat(Qt::PlainText);
    auto* bar = new QProgressBar(sheet);
    bar->setObjectName(QStringLiteral("finishingProgress"));
    bar->setRange(0, 0);
    column->addWidget(title);
    column->addWidget(message);
    column->addWidget(items);
    column->addWidget(bar);
    sheet->setMinimumWidth(420);
    m_finishing = sheet;
    // Nothing else may start a write meanwhile.
    m_mainWindow->setEnabled(false);
    sheet->setEnabled(true);
    connect(&writes, &UnfinishedWrites::countChanged, sheet, [this](int count) {
        if (count == 0)
            writesEnded();
        else
            updateFinishing();
    });
    connect(m_language, &LanguageManager::languageChanged, sheet, [this] { updateFinishing(); });
    updateFinishing();
    sheet->show();

    // Waits without blocking: the writes go on in this event loop and end the wait.
    m_limit = new QTimer(sheet);
    m_limit->setSingleShot(true);
    connect(m_limit, &QTimer::timeout, sheet, [this] {
        if (!m_toolsEnded) {
            // Past the finishing limit the tools still running are ended, and nothing starts after them: each write
            // then fails and ends, within the second limit; after that the wait ends anyway.
            m_toolsEnded = true;
            ProcessTimeout::endAllRuns();
            m_limit->start(undoLimit);
            return;
        }
        writesEnded();
    });
    m_limit->start(finishLimit);
}

void BrimhallApp::updateFinishing() {
    if (!m_finishing)
        return;
    UnfinishedWrites& writes = UnfinishedWrites::shared();
    const bool quitting = m_quitRequested || m_ending == Ending::quit;
    const QList<UiText> failures = writes.failures();
    m_finishing->setWindowTitle(m_language->t(QStringLiteral("app.finishing.title")));
    auto* title = m_finishing->findChild<QLabel*>(QStringLiteral("finishingTitle"));
    auto* message = m_finishing->findChild<QLabel*>(QStringLiteral("finishingMessage"));
    auto* items = m_finishing->findChild<QLabel*>(QStringLiteral("finishingItems"));
    auto* bar = m_finishing->findChild<QProgressBar*>(QStringLiteral("finishingProgress"));
    title->setText(m_language->t(QStringLiteral("app.finishing.title")));
    QStringList lines;
    if (!m_waiting) {
        // The wait is over and some writes did not finish: they are named before the application ends.
        message->setText(m_language->t(quitting ? QStringLiteral("app.finishing.failedQuit")
                                                : QStringLiteral("app.finishing.failedSignOut")));
        for (const UiText& failure : failures)
            lines << failure.summary().render(m_language->language());
        bar->hide();
    } else {
        message->setText(
            m_language->t(quitting ? QStringLiteral("app.finishing.quit") : QStringLiteral("app.finishing.signOut")));
        lines << m_language->t(QStringLiteral("app.finishing.running"));
        for (const UiText& running : writes.running())
            lines << QStringLiteral("• ") + running.render(m_language->language());
        for (const UiText& failure : failures)
            lines << QStringLiteral("✕ ") + failure.summary().render(m_language->language());
    }
    items->setText(lines.join(QLatin1Char('\n')));
    m_finishing->adjustSize();
}

void BrimhallApp::writesEnded() {
    if (!m_waiting)
        return;
    m_waiting = false;
    if (m_limit)
        m_limit->stop();
    UnfinishedWrites& writes = UnfinishedWrites::shared();
    const bool failed = !writes.failures().isEmpty() || writes.count() > 0;
    if (!failed || !m_finishing) {
        endWait();
        return;
    }
    // Writes still listed past the limits did not finish either.
    updateFinishing();
    QTimer::singleShot(reportPause, m_finishing.data(), [this] { endWait(); });
}

void BrimhallApp::endWait() {
    UnfinishedWrites::shared().setEnding(false);
    delete m_finishing.data();
    m_mainWindow->setEnabled(true);
    if (m_quitRequested) {
        m_quitRequested = false;
        emit readyToQuit();
        return;
    }
    // Signed out: a new sign-in may run tools again.
    if (m_toolsEnded)
        ProcessTimeout::acceptRuns();
    m_toolsEnded = false;
}

void BrimhallApp::finishWritesBeforeSignOut() {
    UnfinishedWrites& writes = UnfinishedWrites::shared();
    if (!m_waiting && writes.count() == 0)
        return;
    if (!m_waiting)
        beginWait(Ending::signOut);
    // The session's password is dropped when this returns, so the writes that need it finish here first. User
    // input still arrives: Quit, a window close or a signal meanwhile ends the application when the wait ends.
    QEventLoop waiting;
    connect(m_finishing.data(), &QObject::destroyed, &waiting, &QEventLoop::quit);
    if (m_finishing)
        waiting.exec();
}

bool BrimhallApp::eventFilter(QObject* watched, QEvent* event) {
    // Closing the main window ends the application: it waits the same way.
    if (watched == m_mainWindow && event->type() == QEvent::Close &&
        (m_waiting || m_finishing || UnfinishedWrites::shared().count() > 0)) {
        event->ignore();
        QTimer::singleShot(0, this, &BrimhallApp::requestQuit);
        return true;
    }
    // A sheet blocks the main window's menu shortcuts: Quit still quits.
    if (event->type() == QEvent::KeyPress && QApplication::activeModalWidget() &&
        static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Q) &&
        (QApplication::activeModalWidget() == m_finishing ||
         QApplication::activeModalWidget()->parentWidget() == m_mainWindow)) {
        QTimer::singleShot(0, this, &BrimhallApp::requestQuit);
        return true;
    }
    return QObject::eventFilter(watched, event);
}

BrimhallApp::BrimhallApp(QObject* parent)
    : QObject(parent), m_delegate(new AppDelegate(this)), m_language(&LanguageManager::shared()),
      m_auth(new AuthSession(this, AuthSession::AdminCheck::onRequest)), m_dns(new LiveDNSService(this)),
      m_store(new RadaVuvod({.backendFactory = &LiveXsanBackend::create,
                             .servicesFactory = &LiveHostServices::create,
                             .dns = m_dns,
                             .language = m_language},
                            this)),
      m_mainWindow(new MainWindow(m_store, m_auth, m_language)) {
    if (const auto& logo = TolvaneLogo::image())
        QApplication::setWindowIcon(QIcon(QPixmap::fromImage(*logo)));
    new FocusRing(this);
    new ContextMenuKey(this);
    connect(m_mainWindow, &MainWindow::defaultFrameWanted, this, [] { AppDelegate::applyMainWindowDefaultSize(); });
    buildMenus();
    connect(m_language, &LanguageManager::languageChanged, this, &BrimhallApp::buildMenus);
    connect(m_auth, &AuthSession::isAuthenticatedChanged, this, &BrimhallApp::updateMenuStates);
    connect(m_store, &RadaVuvod::showInspectorChanged, this, &BrimhallApp::updateMenuStates);
    for (auto signal : {&RadaVuvod::isBusyChanged, &RadaVuvod::volumesChanged, &RadaVuvod::inspectorSelectionChanged})
        connect(m_store, signal, this, &BrimhallApp::updateMenuStates);
    // Signing out during a DNS start: what the start loaded is unloaded while the session can still run as root.
    connect(m_auth, &AuthSession::signingOut, m_dns, &DNSService::abandonStart);
    // A write still running finishes, or undoes itself, while the session can still run as root.
    connect(m_auth, &AuthSession::signingOut, this, &BrimhallApp::finishWritesBeforeSignOut);
    m_mainWindow->installEventFilter(this);
    // Key presses that reach a sheet, which the menu's shortcuts do not.
    qApp->installEventFilter(this);
    quitOnTerminationSignals(this);
}

BrimhallApp::~BrimhallApp() {
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        ::signal(sig, SIG_DFL);
    // The windows read the store and the session; they go first.
    delete m_helpWindow.data();
    delete m_settingsWindow.data();
    delete m_mainWindow;
    // Nothing the application started keeps running after it: the runs still going are ended, and nothing starts
    // after them; the operations they belonged to (writes, refreshes, listings) fail and end while the store, the
    // session and the managers they reach are still here. Then what a DNS start in progress loaded is unloaded, while
    // the session can still run as root.
    ProcessTimeout::endAllRuns();
    const QDeadlineTimer ending(undoLimit);
    const auto pending = [this] {
        return UnfinishedWrites::shared().count() > 0 || m_store->isBusy() || m_store->quotaActions()->isLoading() ||
               m_dns->isBusy();
    };
    while (pending() && !ending.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    {
        const ProcessTimeout::FinalAct last;
        m_dns->abandonStart();
    }
    // Another application made in this process (tests) runs its tools again.
    ProcessTimeout::acceptRuns();
    delete m_store;
}

void BrimhallApp::launch() {
    m_delegate->applicationWillFinishLaunching();
    m_mainWindow->show();
    m_delegate->applicationDidFinishLaunching();
    // Once the window is on screen: the first tool the application runs comes after it.
    QTimer::singleShot(50, m_auth, [auth = m_auth] { auth->startAdminCheck(); });
}

HelpWindow* BrimhallApp::helpWindow() const {
    return m_helpWindow.data();
}

SettingsWindow* BrimhallApp::settingsWindow() const {
    return m_settingsWindow.data();
}

namespace {

// A window opened from the main window comes up over its middle, where the user is looking, not in a corner of the
// screen; once moved, it stays where the user put it.
void showOverMainWindow(QWidget* window, const QWidget* main) {
    if (!window->isVisible() && main && main->isVisible()) {
        // The window's own layout fixes its size first.
        if (window->layout())
            window->layout()->activate();
        QRect frame(QPoint(0, 0), window->size());
        frame.moveCenter(main->geometry().center());
        window->move(frame.topLeft());
    }
    window->show();
}

} // namespace

void BrimhallApp::openHelpWindow() {
    if (!m_helpWindow)
        m_helpWindow = new HelpWindow(m_language);
    showOverMainWindow(m_helpWindow, m_mainWindow);
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void BrimhallApp::openSettingsWindow() {
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsWindow(m_store, m_auth, m_language);
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
    }
    showOverMainWindow(m_settingsWindow, m_mainWindow);
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

QAction* BrimhallApp::menuAction(const QString& name) const {
    for (QAction* a : menuActions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

QList<QAction*> BrimhallApp::menuActions() const {
    QList<QAction*> all;
    for (QAction* top : m_mainWindow->menuBar()->actions())
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    all.append(a);
    return all;
}

void BrimhallApp::buildMenus() {
    QMenuBar* bar = m_mainWindow->menuBar();
    bar->clear();
    qDeleteAll(bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));
    m_sessionActions.clear();
    m_volumeRunActions.clear();
    LanguageManager* lang = m_language;
    RadaVuvod* store = m_store;

    const auto item = [this, lang](QMenu* menu, const QString& key, const QString& title, auto&& handler,
                                   bool needsSession = true) {
        QAction* a = menu->addAction(ControlText::literal(title.isEmpty() ? lang->t(key) : title));
        a->setObjectName(key);
        connect(a, &QAction::triggered, this, handler);
        if (needsSession)
            m_sessionActions.append(a);
        return a;
    };

    QMenu* file = bar->addMenu(lang->t(QStringLiteral("menu.file")));
    file->setObjectName(QStringLiteral("menu.file"));
    item(file, QStringLiteral("action.createVolume"), {}, [store] {
        store->sheets()->present(Sheet::createVolume);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    item(file, QStringLiteral("action.createUser"), {}, [store] {
        store->input().setSelectedAsset(SANAsset::openDirectory);
        store->sheets()->present(Sheet::createUser);
    });
    item(file, QStringLiteral("action.createGroup"), {}, [store] {
        store->input().setSelectedAsset(SANAsset::openDirectory);
        store->sheets()->present(Sheet::createGroup);
    });
    item(file, QStringLiteral("action.configureSAN"), {}, [store] { store->sheets()->present(Sheet::configureSAN); });
    item(file, QStringLiteral("action.setHostname"), {}, [store] { store->sheets()->present(Sheet::setHostName); });
    file->addSeparator();
    QAction* settings = item(
        file, QStringLiteral("menu.settings"), {}, [this] { openSettingsWindow(); }, false);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    settings->setShortcutContext(Qt::ApplicationShortcut);
    settings->setMenuRole(QAction::PreferencesRole);
    file->addSeparator();
    QAction* quit = item(
        file, QStringLiteral("menu.quit"), {}, [this] { requestQuit(); }, false);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setShortcutContext(Qt::ApplicationShortcut);
    quit->setMenuRole(QAction::QuitRole);

    // A mnemonic like the other top menus: a leading marker in English, "(&N)" after the Chinese title.
    const QString sanTitle = ControlText::literal(lang->t(QStringLiteral("menu.storageNetwork")));
    QMenu* san = bar->addMenu(lang->language() == AppLanguage::english ? QStringLiteral("&") + sanTitle
                                                                       : sanTitle + QStringLiteral("(&N)"));
    san->setObjectName(QStringLiteral("menu.storageNetwork"));
    m_inspectorAction = item(san, QStringLiteral("action.toggleInspector"), QStringLiteral("-"),
                             [store] { store->input().setShowInspector(!store->showInspector()); });
    m_inspectorAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    san->addSeparator();
    item(san, QStringLiteral("action.labelLUN"), {}, [store] { store->volumeActions()->openLabelLUNSheet({}); });
    item(san, QStringLiteral("asset.openDirectory"), {},
         [store] { store->input().setSelectedAsset(SANAsset::openDirectory); });
    san->addSeparator();
    m_volumeRunActions = {item(san, QStringLiteral("action.startVolume"), {},
                               [store] { store->volumeActions()->startSelectedOrFirstVolume(); }),
                          item(san, QStringLiteral("action.stopVolume"), {},
                               [store] { store->volumeActions()->stopSelectedOrFirstVolume(); })};
    item(san, QStringLiteral("action.refresh"), {}, [store] {
        store->refresh();
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    san->addSeparator();
    m_sessionActions.append(MainToolbar::addLogoutAction(san, m_auth, lang));

    QMenu* help = bar->addMenu(lang->t(QStringLiteral("menu.helpMenu")));
    help->setObjectName(QStringLiteral("menu.helpMenu"));
    QAction* helpItem = item(
        help, QStringLiteral("menu.help"), QStringLiteral("Tolvane ") + lang->t(QStringLiteral("help.menuSuffix")),
        [this] { openHelpWindow(); }, false);
    // The menu shows the first, so it shows one that every keyboard layout delivers as written; Ctrl+? arrives as
    // Ctrl+Shift with ? or / depending on the layout, and is kept in both forms.
    helpItem->setShortcuts({QKeySequence(Qt::Key_F1), QKeySequence(Qt::CTRL | Qt::Key_Question),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Question),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Slash)});
    helpItem->setShortcutContext(Qt::ApplicationShortcut);
    helpItem->setMenuRole(QAction::NoRole);

    updateMenuStates();
}

void BrimhallApp::updateMenuStates() {
    const bool signedIn = m_auth->isAuthenticated();
    for (QAction* a : std::as_const(m_sessionActions))
        a->setEnabled(signedIn);
    // The same rule as the toolbar's and the volume tree's start and stop.
    if (m_volumeRunActions.size() == 2) {
        m_volumeRunActions[0]->setEnabled(signedIn && m_store->volumeActions()->canStartSelectedOrFirstVolume());
        m_volumeRunActions[1]->setEnabled(signedIn && m_store->volumeActions()->canStopSelectedOrFirstVolume());
    }
    if (m_inspectorAction)
        ControlText::set(m_inspectorAction,
                         m_language->t(m_store->showInspector() ? QStringLiteral("action.hideInspector")
                                                                : QStringLiteral("action.showInspector")));
}
