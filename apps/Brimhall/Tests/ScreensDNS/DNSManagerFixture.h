// Shared fixture of the DNS screen's tests without widgets: a laid-out root, the DNS service manager with a
// private user folder and a store filled by hand.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Services/DNSService.h"
#include "SimRoot.h"
#include "Store/RadaVuvod.h"

#include <DNSConfigIO.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QDir(userFolder()).removeRecursively();
        root = std::make_unique<SimRoot>(QStringList{QStringLiteral("--profile"), QStringLiteral("demo")});
        ASSERT_TRUE(root->ok());
        lang().setLanguage(AppLanguage::english);
        store = std::make_unique<RadaVuvod>();
        auth = std::make_unique<AuthSession>();
        service = std::make_unique<DNSService>();
    }

    void TearDown() override {
        service.reset();
        auth.reset();
        store.reset();
        lang().setLanguage(AppLanguage::english);
        root.reset();
        QDir(userFolder()).removeRecursively();
    }

    static QString userFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tolvane/dns");
    }
    static LanguageManager& lang() { return LanguageManager::shared(); }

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

    std::unique_ptr<SimRoot> root;
    std::unique_ptr<RadaVuvod> store;
    std::unique_ptr<AuthSession> auth;
    std::unique_ptr<DNSService> service;
};

} // namespace DNSScreenTest
