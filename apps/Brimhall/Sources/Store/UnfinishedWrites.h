// The writes that must finish, or undo themselves, before the application ends or the session signs out: an ACL
// write, a user or group being created or edited, a change of a group's members, a backup. Quitting waits for them.
#pragma once

#include <QObject>

class UnfinishedWrites : public QObject {
    Q_OBJECT
public:
    // The one list of the application, made on first use on the main thread.
    static UnfinishedWrites& shared();

    int count() const { return m_count; }
    // Set when the application is about to end: a write made of many whole writes (a propagation) stops before
    // its next one instead of running on.
    bool isEnding() const { return m_ending; }
    void setEnding(bool ending) { m_ending = ending; }

    // Counts one write from its start to its end (success, failure or undo), whatever way its task ends.
    class Hold {
    public:
        Hold();
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

signals:
    void countChanged(int count);

private:
    UnfinishedWrites() = default;
    int m_count = 0;
    bool m_ending = false;
};
