// The store's directory part: reading the directory master, the directory administrator's sign-in, and the
// administration of network users and groups. The administrator's password lives here, in memory only. The store
// owns it and hands it to the views.
#pragma once

#include "Store/RadaVuvod.h"

#include <coroutine>
#include <deque>

namespace OpenDirectoryService {
struct DirAdminCredentials;
}

class RadaVuvodDirectoryActions : public QObject {
    Q_OBJECT
public:
    RadaVuvodDirectoryActions(const RadaVuvod& store, OperationRunner& runner, RadaVuvodSheets& sheets,
                              RadaVuvod::DirectoryState state, QObject* parent)
        : QObject(parent), m_store(store), m_runner(runner), m_sheets(sheets), m_state(state) {}
    ~RadaVuvodDirectoryActions();
    RadaVuvodDirectoryActions(const RadaVuvodDirectoryActions&) = delete;
    RadaVuvodDirectoryActions& operator=(const RadaVuvodDirectoryActions&) = delete;

    QCoro::Task<> refreshDirectory();
    void rememberDirectoryAdmin(const QString& account, const QString& password,
                                const std::optional<QString>& nodePath);
    QCoro::Task<> authenticateDirectoryAdmin(QString account, QString password);
    void clearDirectoryAdminCredentials();
    QCoro::Task<> loadACLPrincipals();
    QCoro::Task<> createDirectoryUser(QString shortName, QString fullName, QString password, QString home,
                                      QString primaryGroup) {
        return createDirectoryRecord(false, std::move(shortName), std::move(fullName), std::move(password),
                                     std::move(home), std::move(primaryGroup));
    }
    QCoro::Task<> createDirectoryGroup(QString shortName, QString fullName) {
        return createDirectoryRecord(true, std::move(shortName), std::move(fullName), {}, {}, {});
    }
    void openEditDirectoryUser(const QUuid& id);
    void openEditGroupMembers(const QUuid& id);
    QCoro::Task<> setDirectoryUserEnabled(QUuid id, bool enabled);
    // The account the directory is administered with ("diradmin", or the account signed in with): it is never
    // enabled or disabled here, so no screen offers that.
    bool isDirectoryAdministrator(const DirectoryUser& user) const;
    QCoro::Task<> updateDirectoryUser(QUuid id, QString fullName, QString home, QString shell, QString primaryGroupID,
                                      std::optional<QString> newPassword);
    QCoro::Task<> updateDirectoryGroupMembers(QUuid id, QStringList memberShortNames);

private:
    // Lets one directory create run at a time, so each reads the ids the previous one left.
    class CreateGate {
    public:
        struct Awaiter {
            CreateGate* gate;
            bool await_ready() noexcept;
            void await_suspend(std::coroutine_handle<> handle);
            void await_resume() const noexcept {}
        };
        Awaiter acquire() { return Awaiter{this}; }
        void release();

    private:
        bool m_held = false;
        std::deque<std::coroutine_handle<>> m_waiters;
    };

    // Creates a user, or with `isGroup` a group (the password, home and primary group then unused).
    QCoro::Task<> createDirectoryRecord(bool isGroup, QString shortName, QString fullName, QString password,
                                        QString home, QString primaryGroup);
    // Gives the SAN identity a master and a search path the directory can be read with (in memory only).
    void resolveDirectoryMaster(const QStringList& configHosts);
    // Shows the record a create made, selected: the listed one, or the record as created until a refresh lists it.
    void selectCreatedRecord(bool isGroup, const QString& name, const QString& realName, qint64 newID,
                             const QString& primaryGroup, const QString& home, bool primaryGroupFellBack);
    QString writeNodePath() const;
    // Present while a directory administrator is signed in with a non-empty password.
    std::optional<OpenDirectoryService::DirectorySession> directorySession() const;
    // The signed-in administrator's credentials for a directory write; without them, asks for a sign-in and throws.
    OpenDirectoryService::DirectorySession requireDirectorySession();
    void zeroDirAdminPassword();
    void setStatus(const UiText& text) { m_state.status().set(text); }

    // A directory write has ended: reads started before it can no longer be applied.
    void wroteDirectory() { m_writeFence = m_readsStarted; }

    const RadaVuvod& m_store;
    OperationRunner& m_runner;
    RadaVuvodSheets& m_sheets;
    RadaVuvod::DirectoryState m_state;
    // Each read takes a number when it starts; one older than the newest applied, or started before the last
    // write ended, is dropped whole.
    quint64 m_readsStarted = 0;
    quint64 m_newestApplied = 0;
    std::optional<quint64> m_writeFence;
    // The newest read whose configuration named the directory master: an older one landing later names none.
    quint64 m_newestMasterResolved = 0;
    // Each load of the ACL picker's names takes a number: only the newest is shown.
    quint64 m_principalLoadsStarted = 0;
    std::optional<QString> m_dirAdminPassword; // memory only
    CreateGate m_createGate;
};
