#include "ServicesTestSupport.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using PrivilegedRunner::RunnerError;

ServicesHost::ServicesHost(const QString& profile, Privileges privileges)
    : root({QStringLiteral("--profile"), profile}) {
    EXPECT_TRUE(root.ok());
    session = std::make_unique<AuthSession>();
    if (privileges != Privileges::signedOut) {
        if (privileges == Privileges::notReady)
            root.addFault({{QStringLiteral("tool"), QStringLiteral("sudo")},
                           {QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}},
                           {QStringLiteral("exit"), 1},
                           {QStringLiteral("times"), 1}});
        QCoro::waitFor(session->login(root.adminPassword()));
        EXPECT_TRUE(session->isAuthenticated());
        EXPECT_EQ(session->sudoReady(), privileges == Privileges::ready);
    }
    root.clearJournal();
}

QString ServicesHost::unmapped(const QString& path) const {
    return path.startsWith(root.path() + QLatin1Char('/')) ? path.mid(root.path().size()) : path;
}

QList<QStringList> ServicesHost::rootCommands() const {
    QList<QStringList> runs;
    for (const JournalEntry& e : root.journalFor(QStringLiteral("/usr/bin/sudo"))) {
        const QStringList sudoOptions{QStringLiteral("-S"), QStringLiteral("-k"), QStringLiteral("-p"), QString()};
        if (e.argv.mid(0, 4) != sudoOptions)
            continue;
        QStringList command;
        for (const QString& a : e.argv.mid(4))
            command << unmapped(a);
        runs << command;
    }
    return runs;
}

QList<QStringList> ServicesHost::userCommands(const QString& toolPath) const {
    QList<QStringList> runs;
    for (const JournalEntry& e : root.journal()) {
        if (e.tool != toolPath || e.root)
            continue;
        QStringList command{toolPath};
        for (const QString& a : e.argv)
            command << unmapped(a);
        runs << command;
    }
    return runs;
}

void ServicesHost::fault(const QString& tool, const QJsonObject& match, const QJsonObject& effect) const {
    QJsonObject rule = effect;
    rule.insert(QStringLiteral("tool"), tool);
    for (auto it = match.begin(); it != match.end(); ++it)
        rule.insert(it.key(), it.value());
    root.addFault(rule);
}

namespace {

template <typename T> QCoro::Task<Outcome<T>> catching(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value = co_await std::move(task);
    } catch (const QuotaServiceError& e) {
        outcome.error = e.message().render();
        outcome.quotaError = e.kind;
    } catch (const RunnerError& e) {
        outcome.error = e.message().render();
        outcome.runnerError = e.kind;
    } catch (const LocalizedError& e) {
        outcome.error = e.message().render();
    }
    co_return outcome;
}

QCoro::Task<Outcome<Done>> catchingVoid(QCoro::Task<void> task) {
    Outcome<Done> outcome;
    try {
        co_await std::move(task);
        outcome.value = Done{};
    } catch (const QuotaServiceError& e) {
        outcome.error = e.message().render();
        outcome.quotaError = e.kind;
    } catch (const RunnerError& e) {
        outcome.error = e.message().render();
        outcome.runnerError = e.kind;
    } catch (const LocalizedError& e) {
        outcome.error = e.message().render();
    }
    co_return outcome;
}

} // namespace

Outcome<QList<QuotaEntry>> outcomeOf(QCoro::Task<QList<QuotaEntry>> task) {
    return QCoro::waitFor(catching(std::move(task)));
}

Outcome<Done> outcomeOf(QCoro::Task<void> task) {
    return QCoro::waitFor(catchingVoid(std::move(task)));
}

QStringList strings(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

LanguageScope::LanguageScope(AppLanguage language) : m_previous(LanguageManager::shared().language()) {
    LanguageManager::shared().setLanguage(language);
}

LanguageScope::~LanguageScope() {
    LanguageManager::shared().setLanguage(m_previous);
}
