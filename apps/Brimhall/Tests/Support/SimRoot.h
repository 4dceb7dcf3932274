// A freshly laid-out simulated host for a test: temporary root, TOLVANE_SYSROOT pointed at it, journal access.
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

struct JournalEntry {
    QString tool;      // path as the platform names it, e.g. "/usr/bin/sudo"
    QStringList argv;  // arguments behind the program name, secrets masked
    QString stdinText; // what the tool read on its standard input, secrets masked
    bool root = false; // ran with the simulated root privilege
};

class SimRoot {
public:
    // Lays out a root with `simhost layout DIR [extraArgs...]` and points TOLVANE_SYSROOT at it.
    explicit SimRoot(const QStringList& layoutArgs = {});
    ~SimRoot();
    SimRoot(const SimRoot&) = delete;
    SimRoot& operator=(const SimRoot&) = delete;

    bool ok() const { return m_ok; }
    QString path() const;                        // the root folder
    QString file(const QString& absolute) const; // a fixed path under the root
    QString adminUser() const;
    QString adminPassword() const;

    QList<JournalEntry> journal() const;
    QList<JournalEntry> journalFor(const QString& toolSuffix) const;
    void clearJournal() const;

    // The ACL entry lines the ls stand-in prints for a platform path (`ls -led`), without their numbers.
    QStringList listedACL(const QString& platformPath) const;

    // The groups the simulated directory reports for `user`.
    void setUserGroups(const QString& user, const QStringList& groups) const;

    // Adds a rule to the fault file; see tools/SimHost for the keys ("tool", "args", "exit", ...).
    void addFault(const QJsonObject& rule) const;
    void clearFaults() const;

    // Runs simhost itself (e.g. {"state", ...}); returns its standard output.
    static QString simhost(const QStringList& args, int* exitCode = nullptr);
    static QString simhostBinary();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_previousRoot;
    bool m_hadPreviousRoot = false;
    bool m_ok = false;
};
