// Scripted services for the store's parts, so a part is tested without the simulated host: each records its calls
// ("createUser zoe"), answers from its fields, fails an operation on request, and can hold one until released. A
// write made while no operation of the store's path runs fails the test.
#pragma once

#include "Runner/SudoCredentials.h"
#include "Services/BackendError.h"
#include "Services/HostServices.h"
#include "Store/UnfinishedWrites.h"

#include <QHash>
#include <QStringList>

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>

namespace FakeServices {

// A signed-in session whose privileges are as the test sets them.
class Session : public SudoCredentials {
public:
    bool ready = true;
    bool isAuthenticated() const override { return true; }
    bool sudoReady() const override { return ready; }
    std::optional<QByteArray> sudoPasswordCopy() const override { return std::nullopt; }
};

// A failure in the words the user reads.
inline std::exception_ptr failure(const QString& text) {
    return std::make_exception_ptr(BackendError::operationFailed(UiText::raw(text)));
}

// What every fake shares: the calls made, the operations that fail, the operations held until released.
class Script {
public:
    QStringList calls;
    QHash<QString, std::exception_ptr> failures;
    // The calls of an operation named here wait, in turn, while their flag is false; each flag holds one call.
    QHash<QString, QList<const bool*>> holds;

protected:
    QCoro::Task<void> record(QString operation, QString argument = {}) {
        calls.append(argument.isNull() ? operation : operation + QLatin1Char(' ') + argument);
        co_await heldWhileAsked(operation);
        if (const auto it = failures.constFind(operation); it != failures.cend())
            std::rethrow_exception(*it);
    }
    // A write, which only an operation (holding the quit wait) may make.
    QCoro::Task<void> recordWrite(QString operation, QString argument) {
        if (UnfinishedWrites::shared().count() == 0)
            ADD_FAILURE() << "written outside an operation: " << operation.toStdString();
        co_await record(operation, argument);
    }
    // Waits, the event loop turning, while the next hold on `operation` is not released.
    QCoro::Task<void> heldWhileAsked(QString operation) {
        if (QList<const bool*>& queued = holds[operation]; !queued.isEmpty()) {
            const bool* release = queued.takeFirst();
            while (!*release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        }
    }
};

class Directory : public DirectoryService, public Script {
public:
    // Answers fetchListing when no listing is queued; each queued one answers one read.
    OpenDirectoryService::ListedDirectory listing;
    std::deque<OpenDirectoryService::ListedDirectory> listings;
    OpenDirectoryService::UsedIDs usedIDs;
    QString acceptedNode = QStringLiteral("/LDAPv3/127.0.0.1");

    QCoro::Task<OpenDirectoryService::ListedDirectory> fetchListing(DirectorySession directory,
                                                                    QDeadlineTimer) override {
        OpenDirectoryService::ListedDirectory answer = listing;
        if (!listings.empty()) {
            answer = listings.front();
            listings.pop_front();
        }
        co_await record(QStringLiteral("fetchListing"), directory.nodePath);
        co_return answer;
    }
    QCoro::Task<DirectorySession> authenticateAdmin(DirAdminCredentials credentials, QString) override {
        co_await record(QStringLiteral("authenticateAdmin"), credentials.account);
        co_return DirectorySession{QString(acceptedNode), credentials};
    }
    // Answers fetchACLPrincipals with what it holds when the call is made.
    std::optional<OpenDirectoryService::ACLPrincipals> principals;
    QCoro::Task<std::optional<OpenDirectoryService::ACLPrincipals>> fetchACLPrincipals(DirectorySession, QString,
                                                                                       QString) override {
        std::optional<OpenDirectoryService::ACLPrincipals> answer = principals;
        co_await record(QStringLiteral("fetchACLPrincipals"));
        co_return answer;
    }
    QCoro::Task<OpenDirectoryService::UsedIDs> listUsedIDs(DirectorySession directory) override {
        co_await record(QStringLiteral("listUsedIDs"), directory.nodePath);
        co_return OpenDirectoryService::UsedIDs(usedIDs);
    }
    QCoro::Task<OpenDirectoryService::CreateUserOutcome> createUser(DirectorySession, QString shortName, QString,
                                                                    QString, QString, QString, qint64 uid) override {
        co_await recordWrite(QStringLiteral("createUser"), shortName + QLatin1Char(' ') + QString::number(uid));
        co_return OpenDirectoryService::CreateUserOutcome{};
    }
    QCoro::Task<void> createGroup(DirectorySession, QString shortName, QString, qint64 gid) override {
        co_await recordWrite(QStringLiteral("createGroup"), shortName + QLatin1Char(' ') + QString::number(gid));
    }
    QCoro::Task<OpenDirectoryService::UserEditOutcome> editUser(DirectorySession, DirectoryUser user,
                                                                OpenDirectoryService::UserEdit) override {
        co_await recordWrite(QStringLiteral("editUser"), user.shortName);
        co_return OpenDirectoryService::UserEditOutcome{};
    }
    QCoro::Task<void> setUserEnabled(DirectorySession, DirectoryUser user, bool) override {
        co_await recordWrite(QStringLiteral("setUserEnabled"), user.shortName);
    }
    // Answers every member change; by default one that made every change.
    OpenDirectoryService::MemberChangeOutcome memberChange;
    QCoro::Task<OpenDirectoryService::MemberChangeOutcome> setGroupMembers(DirectorySession, QString groupShortName,
                                                                           QStringList, QStringList) override {
        co_await recordWrite(QStringLiteral("setGroupMembers"), groupShortName);
        co_return memberChange;
    }
};

class ACLs : public ACLService, public Script {
public:
    // What readEntries gives, path by path (none for a path not named).
    QHash<QString, QList<ACLEntry>> onDisk;
    UiText held = UiText::raw(QStringLiteral("<held>"));

    // A write that does not fail leaves the item holding the list.
    QCoro::Task<void> apply(QString path, QList<ACLEntry> entries, std::optional<Platform::FileIdentity>) override {
        co_await recordWrite(QStringLiteral("apply"), path);
        onDisk.insert(path, entries);
    }
    // Paths whose entries cannot be read, with the reason.
    QHash<QString, UiText> unreadable;

    // Called as each read starts, before it answers.
    std::function<void(const QString&)> onRead;

    // Answers what the item held when the read started, however long a hold keeps it.
    QCoro::Task<Outcome<QList<ACLEntry>>> readEntries(QString path) override {
        const QString operation = QStringLiteral("readEntries");
        calls.append(operation + QLatin1Char(' ') + path);
        if (onRead)
            onRead(path);
        Outcome<QList<ACLEntry>> answer = unreadable.contains(path)
                                              ? Outcome<QList<ACLEntry>>::failed(unreadable.value(path))
                                              : Outcome<QList<ACLEntry>>::success(onDisk.value(path));
        co_await heldWhileAsked(operation);
        co_return answer;
    }
    QCoro::Task<UiText> describeHeld(QString) override { co_return UiText(held); }
};

class Quotas : public VolumeQuotaService, public Script {
public:
    QList<QuotaEntry> rows;

    QCoro::Task<QList<QuotaEntry>> list(QString volume) override {
        co_await record(QStringLiteral("list"), volume);
        co_return QList<QuotaEntry>(rows);
    }
    QCoro::Task<void> set(QString volume, QuotaEntityKind, QString name, QString, QString, QString) override {
        co_await recordWrite(QStringLiteral("set"), volume + QLatin1Char(' ') + name);
    }
    QCoro::Task<void> clear(QString volume, QuotaEntityKind, QString name) override {
        co_await recordWrite(QStringLiteral("clear"), volume + QLatin1Char(' ') + name);
    }
};

class Discovery : public HostDiscovery {
public:
    HostDeploymentStatus deployment;
    QString host = QStringLiteral("mdc1.demo.lan");
    SANInfo identity;
    QList<FileNode> roots;
    // When set, the next read of the mounted roots answers what `roots` held when it started, once this is true.
    const bool* rootsRelease = nullptr;

    QCoro::Task<HostDeploymentStatus> probeDeployment() override { co_return HostDeploymentStatus(deployment); }
    QCoro::Task<QString> hostName() override { co_return QString(host); }
    QCoro::Task<SANInfo> sanIdentity() override { co_return SANInfo(identity); }
    std::optional<QString> hostSetting;
    QCoro::Task<std::optional<QString>> hostNameSetting() override { co_return std::optional<QString>(hostSetting); }
    QCoro::Task<QString> computerName() override { co_return QString(); }
    QCoro::Task<QList<FileNode>> mountedVolumeRoots() override {
        const QList<FileNode> answer = roots;
        if (const bool* release = std::exchange(rootsRelease, nullptr))
            while (!*release)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        co_return answer;
    }
};

// One fake of each, handed to the store as its services.
struct All {
    std::shared_ptr<Directory> directory = std::make_shared<Directory>();
    std::shared_ptr<ACLs> acls = std::make_shared<ACLs>();
    std::shared_ptr<Quotas> quotas = std::make_shared<Quotas>();
    std::shared_ptr<Discovery> discovery = std::make_shared<Discovery>();

    HostServices services() const { return HostServices{directory, acls, quotas, discovery}; }
};

} // namespace FakeServices
