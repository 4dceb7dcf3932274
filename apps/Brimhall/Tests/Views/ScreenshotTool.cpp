// Takes review screenshots of the sign-in screen, the main window, help and settings on a laid-out simulated host
// (scripts/screenshots drives it); not a test.
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "ContentView.h"
#include "Localization/LanguageManager.h"
#include "Models/RadaVuvod.h"
#include "Platform/SystemRoot.h"
#include "Views/Help/HelpWindow.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/MainWindow.h"
#include "Views/Settings/SettingsWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

void waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

void pause(int ms) {
    waitFor([] { return false; }, ms);
}

bool save(QWidget* w, const QString& path) {
    const bool ok = w->grab().save(path);
    std::printf("%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
    return ok;
}

// The simulated administrator's password, from the laid-out root's state.
QString simulatedAdminPassword() {
    QFile f(Platform::systemPath(QStringLiteral("/.simhost/state/admin.json")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
}

} // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    BrimhallApp::configureApplication();
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: view_screenshots OUTDIR en|zh [SUFFIX]\n");
        return 2;
    }
    const QString out = args.at(1);
    const bool english = args.at(2) == QLatin1String("en");
    const QString suffix =
        QStringLiteral("-") + args.at(2) + (args.size() > 3 ? QStringLiteral("-") + args.at(3) : QString());
    LanguageManager::shared().setLanguage(english ? AppLanguage::english : AppLanguage::zhHans);

    BrimhallApp app;
    app.launch();
    MainWindow* window = app.mainWindow();
    waitFor([window] { return window->isVisible(); }, 5000);
    pause(1500);
    int failures = 0;
    failures += !save(window, out + QStringLiteral("/signin") + suffix + QStringLiteral(".png"));

    // A failed attempt shows the warning banner.
    LoginView* login = window->loginView();
    login->passwordField()->setText(QStringLiteral("wrong"));
    login->findChild<QAbstractButton*>(QStringLiteral("loginSubmit"))->click();
    waitFor([&] { return app.auth()->lastError().has_value() && !login->isBusy(); }, 20000);
    pause(300);
    failures += !save(window, out + QStringLiteral("/signin-error") + suffix + QStringLiteral(".png"));

    login->passwordField()->setText(simulatedAdminPassword());
    login->findChild<QAbstractButton*>(QStringLiteral("loginSubmit"))->click();
    waitFor([&] { return app.auth()->isAuthenticated(); }, 20000);
    pause(300);
    waitFor([&] { return !app.store()->isBusy(); }, 90000);
    pause(800);
    failures += !save(window, out + QStringLiteral("/main") + suffix + QStringLiteral(".png"));

    app.store()->setSelectedAsset(SANAsset::quotas);
    pause(300);
    failures += !save(window, out + QStringLiteral("/main-quotas") + suffix + QStringLiteral(".png"));

    app.openHelpWindow();
    pause(500);
    failures += !save(app.helpWindow(), out + QStringLiteral("/help") + suffix + QStringLiteral(".png"));
    app.openSettingsWindow();
    pause(500);
    failures += !save(app.settingsWindow(), out + QStringLiteral("/settings") + suffix + QStringLiteral(".png"));
    return failures == 0 ? 0 : 1;
}
