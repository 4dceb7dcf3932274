/*
 * Builds a simulated host with a session at the requested privilege level, then reads the host's
 * journal to tell a test which tools ran, as root or as the user. Faults planted through it change
 * how a tool answers.
 */
#include "SignedInHost.h"

#include <QJsonArray>
#include <gtest/gtest.h>

#include <qcoro/qcorotask.h>

SignedInHost::SignedInHost(const QString& profile, Privileges privileges)
    : root({QStringLiteral("--profile"), profile}) {
    EXPECT_TRUE(root.ok());
    session = std::make_unique<AuthSession>();
    if (privileges != Privileges::signedOut) {
        // The fault must be in place before login() runs: the login is still expected to succeed,
        // but with sudoReady() false.
        if (privileges == Privileges::notReady)
            fault(QStringLiteral("sudo"),
                  {{QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}}},
                  {{QStringLiteral("stderr"), QStringLiteral("Sorry, try again.")},
                   {QStringLiteral("exit"), 1},
                   {QStringLiteral("times"), 1}});
        QCoro::waitFor(session->login(root.adminPassword()));
        EXPECT_TRUE(session->isAuthenticated());
        EXPECT_EQ(session->sudoReady(), privileges == Privileges::ready);
    }
    // Drops the runs made while signing in, so the queries below start from the test's own
    // actions.
    root.clearJournal();
}

QString SignedInHost::unmapped(const QString& path) const {
    // With the root at /tmp/r, /tmp/r/Volumes/A becomes /Volumes/A; the added slash keeps
    // /tmp/r2/x unchanged.
    return path.startsWith(root.path() + QLatin1Char('/')) ? path.mid(root.path().size()) : path;
}

QList<QStringList> SignedInHost::rootCommands() const {
    const QStringList sudoOptions{QStringLiteral("-S"), QStringLiteral("-k"), QStringLiteral("-p"), QString()};
    QList<QStringList> runs;
    for (const JournalEntry& e : root.journalFor(QStringLiteral("/usr/bin/sudo"))) {
        // Other uses of sudo, such as the -S -v matched above, are no commands run as root and are
        // passed over.
        if (e.argv.mid(0, 4) != sudoOptions)
            continue;
        QStringList command;
        for (const QString& a : e.argv.mid(4))
            command << unmapped(a);
        runs << command;
    }
    return runs;
}

QList<QStringList> SignedInHost::userCommands(const QString& toolPath) const {
    QList<QStringList> runs;
    for (const JournalEntry& e : root.journal()) {
        if (e.tool != toolPath || e.root)
            continue;
        // The journal's arguments lack the tool, so it goes first, giving the same shape as
        // rootCommands().
        QStringList command{toolPath};
        for (const QString& a : e.argv)
            command << unmapped(a);
        runs << command;
    }
    return runs;
}

QList<QStringList> SignedInHost::runsOf(const QString& toolSuffix) const {
    QList<QStringList> runs;
    // Arguments stay as journaled: no tool in front, paths not unmapped.
    for (const JournalEntry& e : root.journalFor(toolSuffix))
        runs << e.argv;
    return runs;
}

void SignedInHost::fault(const QString& tool, const QJsonObject& match, const QJsonObject& effect) const {
    QJsonObject rule = effect;
    rule.insert(QStringLiteral("tool"), tool);
    // Inserted last, so a key in both objects keeps the value from `match`.
    for (auto it = match.begin(); it != match.end(); ++it)
        rule.insert(it.key(), it.value());
    root.addFault(rule);
}
