#include "ChineseText.h"
#include "XsanTestSupport.h"

#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <gtest/gtest.h>

XsanHost::XsanHost(const QString& profile, Privileges privileges) : root({QStringLiteral("--profile"), profile}) {
    EXPECT_TRUE(root.ok());
    session = std::make_unique<AuthSession>();
    if (privileges != Privileges::signedOut) {
        if (privileges == Privileges::notReady)
            root.addFault({{QStringLiteral("tool"), QStringLiteral("sudo")},
                           {QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}},
                           {QStringLiteral("stderr"), QStringLiteral("Sorry, try again.")},
                           {QStringLiteral("exit"), 1},
                           {QStringLiteral("times"), 1}});
        QCoro::waitFor(session->login(root.adminPassword()));
        EXPECT_TRUE(session->isAuthenticated());
        EXPECT_EQ(session->sudoReady(), privileges == Privileges::ready);
    }
    backend = std::make_unique<LiveXsanBackend>(session.get());
    root.clearJournal();
}

QList<QStringList> XsanHost::cvlabelRuns() const {
    QList<QStringList> runs;
    for (const JournalEntry& e : root.journalFor(QStringLiteral("/cvlabel")))
        runs << e.argv;
    return runs;
}

QMap<QString, QString> XsanHost::diskLabels() const {
    QFile f(root.file(QStringLiteral("/.simhost/state/cvlabel.json")));
    QMap<QString, QString> labels;
    if (!f.open(QIODevice::ReadOnly))
        return labels;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("luns")).toArray())
        labels.insert(QStringLiteral("/dev/rdisk%1").arg(v.toObject().value(QStringLiteral("disk")).toInt()),
                      v.toObject().value(QStringLiteral("label")).toString());
    return labels;
}

QString XsanHost::lastLabelList() const {
    QFile f(root.file(QStringLiteral("/.simhost/state/cvlabel-last-list.txt")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void XsanHost::cvlabelFault(const QStringList& arguments, const QJsonObject& effect) const {
    QJsonObject rule = effect;
    rule.insert(QStringLiteral("tool"), QStringLiteral("cvlabel"));
    rule.insert(QStringLiteral("args"), QJsonArray::fromStringList(arguments));
    root.addFault(rule);
}

void XsanHost::removeTool(const QString& platformPath) const {
    QFile::remove(root.file(platformPath));
}

QString XsanHost::cvlabelPath() const {
    return root.file(QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"));
}

SnapshotData XsanHost::refresh() const {
    return QCoro::waitFor(backend->refreshSnapshot());
}

std::optional<QString> failureOf(QCoro::Task<void> task) {
    // QCoro::waitFor never returns from a task that throws, so the error is caught inside a wrapper.
    std::optional<QString> failure;
    bool done = false;
    QEventLoop loop;
    auto wrapper = [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (const LocalizedError& error) {
            failure = error.message().render(AppLanguage::zhHans);
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = wrapper();
    if (!done)
        loop.exec();
    return failure;
}

QStringList args(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

QList<QStringList> argLists(std::initializer_list<std::initializer_list<const char*>> lists) {
    QList<QStringList> out;
    for (const auto& l : lists)
        out << args(l);
    return out;
}

LanguageScope::LanguageScope(AppLanguage language) : m_previous(LanguageManager::shared().language()) {
    LanguageManager::shared().setLanguage(language);
}

LanguageScope::~LanguageScope() {
    LanguageManager::shared().setLanguage(m_previous);
}
