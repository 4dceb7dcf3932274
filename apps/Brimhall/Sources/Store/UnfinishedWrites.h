// The writes that must finish before the application ends or the session signs out, each by the name the finishing
// window shows. Only an operation of the store's one path (OperationRunner::Operation) takes a place here.
#pragma once

#include "Localization/UiText.h"

#include <QList>
#include <QObject>

class UnfinishedWrites : public QObject {
    Q_OBJECT
public:
    // The one list of the application, made on first use on the main thread.
    static UnfinishedWrites& shared();

    int count() const { return int(m_running.size()); }
    // What runs now, in the order the writes started.
    QList<UiText> running() const;
    // The writes that failed or were ended since the application began ending, each with why.
    QList<UiText> failures() const { return m_failures; }
    // Set when the application is about to end: a write made of many whole writes (a propagation) stops before
    // its next one instead of running on. Setting it starts a new list of failures.
    bool isEnding() const { return m_ending; }
    void setEnding(bool ending);

    // Counts one write from its start to its end (success, failure or undo), whatever way its task ends.
    class Hold {
    public:
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // The write failed: while the application ends, the finishing window says so before it quits.
        void fail(const UiText& why);

    private:
        friend class OperationRunner; // its Operation
        explicit Hold(const UiText& what);
        quint64 m_id;
        UiText m_what;
    };

signals:
    void countChanged(int count);
    void failuresChanged();

private:
    UnfinishedWrites() = default;
    struct Running {
        quint64 id;
        UiText what;
    };
    QList<Running> m_running;
    QList<UiText> m_failures;
    quint64 m_started = 0;
    bool m_ending = false;
};
