// The DNS pane tests' fixture: the screens' root and store (filled by hand), the DNS service manager with a
// private user folder, and the pane itself.
#pragma once

#include "ScreenFixture.h"
#include "Services/DNSService.h"
#include "Views/DNS/DNSView.h"

#include <DNSConfigIO.h>
#include <TestSupport.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThreadPool>

#include <memory>
#include <unistd.h>

namespace DNSScreenTest {

inline XsanComputer computer(const QString& name, RoleKind role, const QString& address, const QString& metadata) {
    XsanComputer c;
    c.name = name;
    c.role = role;
    c.address = address;
    c.metadataAddress = metadata;
    return c;
}

inline dns::DNSRecord record(dns::DNSRecordType type, const std::string& name, const std::string& value,
                             const std::string& note = {}) {
    return {dns::Uuid::random(), type, name, value, note};
}

class Fixture : public ScreenFixture {
protected:
    void SetUp() override {
        QDir(userFolder()).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(ScreenFixture::SetUp());
        auth = std::make_unique<AuthSession>();
        service = std::make_unique<DNSService>();
    }

    void TearDown() override {
        view.reset();
        // A start-up probe may still be in flight; the manager must outlive it.
        for (int i = 0; i < 5; ++i) {
            QThreadPool::globalInstance()->waitForDone(10000);
            ViewTest::settle();
        }
        service.reset();
        ScreenFixture::TearDown();
        QDir(userFolder()).removeRecursively();
    }

    static QString userFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tolvane/dns");
    }
    static LanguageManager& lang() { return LanguageManager::shared(); }

    // The pane, built but not shown, so the start-up operation has not run.
    DNSView* makeView() {
        view = std::make_unique<DNSView>(store.get(), auth.get(), service.get(), &lang());
        view->resize(900, 1200);
        return view.get();
    }

    void setConfig(const std::function<void(dns::DNSServiceConfig&)>& change) {
        dns::DNSServiceConfig c = service->config();
        change(c);
        service->setConfig(c);
    }

    // Starts the DNS service program from the manager's files as the root's launchd would (no sign-in needed).
    void startDaemon() const {
        const QString binary = root->file(service->systemBinaryURL());
        QDir().mkpath(QFileInfo(binary).path());
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TolvaneDNS"), binary));
        dns::DNSConfigIO::save(service->config(), root->file(service->systemConfigURL()).toStdString());
        QFile plist(root->file(service->plistURL()));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(service->plistXML().toUtf8());
        plist.close();
        QProcess launchctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SIMHOST_ROOT_PRIVILEGES"), QStringLiteral("1"));
        launchctl.setProcessEnvironment(env);
        launchctl.start(root->file(QStringLiteral("/bin/launchctl")),
                        {QStringLiteral("bootstrap"), QStringLiteral("system"), root->file(service->plistURL())});
        launchctl.waitForFinished(30000);
        ASSERT_EQ(launchctl.exitCode(), 0);
    }

    bool savedFileExists() const { return QFile::exists(service->userConfigURL()); }
    dns::DNSServiceConfig savedConfig() const { return dns::DNSConfigIO::load(service->userConfigURL().toStdString()); }

    std::unique_ptr<DNSService> service;
    std::unique_ptr<DNSView> view;
};

} // namespace DNSScreenTest
