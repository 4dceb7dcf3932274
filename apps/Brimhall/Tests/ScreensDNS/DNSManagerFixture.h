// The DNS screen tests' manager: the DNS service manager with a private user folder beside a test's root and
// store, and the helpers that write its files. The pane's fixture puts it on the screens' fixture; the actions'
// tests, which have no widgets, on a bare root and store.
#pragma once

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Services/LiveDNSService.h"
#include "SimRoot.h"
#include "Store/DNSActions.h"
#include "Store/OperationRunner.h"
#include "Store/RadaVuvod.h"
#include "StoreOnRoot.h"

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

// A laid-out demo root and a store in English, without widgets.
class RootAndStore : public ::testing::Test, public StoreOnRoot {
protected:
    void SetUp() override {
        LanguageManager::shared().setLanguage(AppLanguage::english);
        ASSERT_NO_FATAL_FAILURE(layOutRootAndStore());
    }

    void TearDown() override { releaseStoreAndRoot(); }
};

template <typename Base> class WithDNSManager : public Base {
protected:
    void SetUp() override {
        QDir(userFolder()).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(Base::SetUp());
        this->auth = std::make_unique<AuthSession>();
        service = std::make_unique<LiveDNSService>();
    }

    void TearDown() override {
        service.reset();
        Base::TearDown();
        QDir(userFolder()).removeRecursively();
    }

    static QString userFolder() {
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Tolvane/dns");
    }
    static LanguageManager& lang() { return LanguageManager::shared(); }

    // Actions over this manager, as the store's DNS part is over the shell's, starting the service as the signed-in
    // session; the runner lives as long as the fixture.
    std::unique_ptr<DNSActions> makeActions() {
        runner = std::make_unique<OperationRunner>([]() -> QCoro::Task<> { co_return; }, nullptr);
        runner->bind(this->auth.get(), nullptr, {});
        return std::make_unique<DNSActions>(*this->store, *runner, *service, lang(), nullptr);
    }
    std::unique_ptr<OperationRunner> runner;

    void setConfig(const std::function<void(dns::DNSServiceConfig&)>& change) {
        dns::DNSServiceConfig c = service->config();
        change(c);
        service->setConfig(c);
    }

    // Starts the DNS service program from the manager's files as the root's launchd would (no sign-in needed).
    void startDaemon() const {
        const SimRoot& root = *this->root;
        const QString binary = root.file(service->systemBinaryURL());
        QDir().mkpath(QFileInfo(binary).path());
        ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/TolvaneDNS"), binary));
        dns::DNSConfigIO::save(service->config(), root.file(service->systemConfigURL()).toStdString());
        QFile plist(root.file(service->plistURL()));
        ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write(service->plistXML().toUtf8());
        plist.close();
        QProcess launchctl;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("SIMHOST_ROOT_PRIVILEGES"), QStringLiteral("1"));
        launchctl.setProcessEnvironment(env);
        launchctl.start(root.file(QStringLiteral("/bin/launchctl")),
                        {QStringLiteral("bootstrap"), QStringLiteral("system"), root.file(service->plistURL())});
        launchctl.waitForFinished(30000);
        ASSERT_EQ(launchctl.exitCode(), 0);
    }

    bool savedFileExists() const { return QFile::exists(service->userConfigURL()); }
    dns::DNSServiceConfig savedConfig() const { return dns::DNSConfigIO::load(service->userConfigURL().toStdString()); }

    std::unique_ptr<LiveDNSService> service;
};

} // namespace DNSScreenTest
