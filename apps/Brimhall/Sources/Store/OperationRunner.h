// The one way the store's parts reach the host: the services and backend bound to the signed-in session, and the
// operations every write runs in. The store owns it and hands it to each part; nothing else sees the services. It
// hands out their read sides only: a write is reachable only through the Operation it runs in, which takes the holds.
#pragma once

#include "Runner/SudoCredentials.h"
#include "Services/HostServices.h"
#include "Services/XsanBackend.h"
#include "Store/Operation.h"
#include "Store/UnfinishedWrites.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

// Lives on the main thread with the store; actions interleave at their suspension points.
class OperationRunner : public QObject {
    Q_OBJECT
public:
    // The store's read of the SAN after a write behind the fence.
    using ReadBack = std::function<QCoro::Task<>()>;
    OperationRunner(ReadBack readBack, QObject* parent);

    void bind(SudoCredentials* session, std::shared_ptr<XsanBackend> backend, HostServices services);
    // The session the services run as: whether someone is signed in and sudo is ready.
    SudoCredentials* session() const { return m_session.data(); }
    // For reads, each kept by an action across its awaits; a write takes them from its Operation.
    HostReads services() const { return m_services.reads(); }
    std::shared_ptr<XsanReads> backend() const { return m_backend; }

    bool isBusy() const { return m_busyCount > 0; }
    // An operation runs now (a refresh is not one).
    bool writeRunning() const { return m_operationsRunning > 0; }
    // A write behind the fence runs, or its read-back has not ended.
    bool writesHeld() const { return m_writesRunning > 0; }

    // Holds the busy flag for a read or refresh; the flag clears when the last holder ends.
    class BusyHold {
    public:
        explicit BusyHold(OperationRunner* runner);
        ~BusyHold();
        BusyHold(const BusyHold&) = delete;
        BusyHold& operator=(const BusyHold&) = delete;

    private:
        QPointer<OperationRunner> m_runner;
    };

    class Operation;
    // Held by a write to disks or volumes until its read-back has ended: a refresh asked for meanwhile waits.
    class WriteHold {
    public:
        ~WriteHold();
        WriteHold(const WriteHold&) = delete;
        WriteHold& operator=(const WriteHold&) = delete;

    private:
        friend class Operation;
        explicit WriteHold(OperationRunner* runner);
        QPointer<OperationRunner> m_runner;
    };

    // The one path of every action that changes the host: from its start to its end (success, failure or
    // undo, whatever way its task ends) it holds what its kind's rules name: the quit hold (always; quitting and
    // signing out wait for it), the busy flag, and the write fence a refresh waits for. Its failure is said where
    // the rules say by the action, and in the finishing window when the application is ending meanwhile.
    class Operation {
    public:
        // Only with a runner that outlives the operation's task (the parts check themselves after awaits).
        Operation(OperationRunner* runner, OperationKind kind, const QString& subject = {});
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

        OperationKind kind() const { return m_kind; }
        // The writes of the services bound when the operation started (none before a sign-in), kept for its whole
        // run: the only way to them.
        std::shared_ptr<XsanWrites> xsan() const { return m_xsan; }
        std::shared_ptr<DirectoryWrites> directory() const { return m_writes.directory; }
        std::shared_ptr<ACLWrites> acls() const { return m_writes.acls; }
        std::shared_ptr<QuotaWrites> quotas() const { return m_writes.quotas; }
        // The write failed or was refused part-way.
        void fail(const UiText& why) {
            m_failed = true;
            m_quit.fail(why);
        }

    private:
        friend class OperationRunner;
        OperationKind m_kind;
        bool m_failed = false;
        // Failures raised through the operation's end are no success.
        int m_exceptionsAtStart;
        QPointer<OperationRunner> m_runner;
        UnfinishedWrites::Hold m_quit;
        std::optional<BusyHold> m_busy;
        std::unique_ptr<WriteHold> m_fence;
        std::shared_ptr<XsanWrites> m_xsan;
        HostWrites m_writes;
    };

    // The read-back of `operation`'s write, which has just ended: a refresh that starts now. Reads started before
    // it can no longer be applied. Only for a kind behind the write fence.
    QCoro::Task<> readBack(const Operation& operation);

signals:
    // Bound to a session (on every activation of the store).
    void sessionBound(SudoCredentials* session);
    // An operation starts: what it comes to is newer than any failure shown.
    void operationStarted();
    // An operation of the path ended without failing: a result newer than any failure shown.
    void operationSucceeded(OperationKind kind);
    void isBusyChanged();
    // The last write held meanwhile has ended, with its read-back.
    void writesEnded();

private:
    void setBusyCount(int count);

    ReadBack m_readBack;
    QPointer<SudoCredentials> m_session;
    std::shared_ptr<XsanBackend> m_backend;
    HostServices m_services;
    int m_busyCount = 0;
    int m_writesRunning = 0;
    int m_operationsRunning = 0;
};
