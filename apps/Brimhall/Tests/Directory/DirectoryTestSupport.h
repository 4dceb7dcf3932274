// A laid-out demo root with a signed-in administrator session and the directory administrator's credentials.
#pragma once

#include "ChineseText.h"
#include "Services/LiveHostServices.h"
#include "Services/OpenDirectoryService.h"
#include "SignedInHost.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>
#include <type_traits>

class DirectoryTest : public ::testing::Test, protected SignedInHost {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.ok());
        ASSERT_TRUE(session->sudoReady());
        const QJsonObject admin = readJson(QStringLiteral("diradmin.json"));
        dirAdmin = {admin.value(QStringLiteral("account")).toString(),
                    admin.value(QStringLiteral("password")).toString()};
        ASSERT_FALSE(dirAdmin.password.isEmpty());
        directory = std::make_unique<LiveDirectoryService>(session.get());
        root.clearJournal();
    }

    QJsonObject readJson(const QString& stateFile) const {
        QFile f(root.file(QStringLiteral("/.simhost/state/") + stateFile));
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    void writeJson(const QString& stateFile, const QJsonObject& o) const {
        QFile f(root.file(QStringLiteral("/.simhost/state/") + stateFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(o).toJson());
    }

    // The switch that makes the directory readable only as root.
    void setReadsNeedRoot(bool on) const {
        QJsonObject state = readJson(QStringLiteral("directory.json"));
        state.insert(QStringLiteral("readsNeedRoot"), on);
        writeJson(QStringLiteral("directory.json"), state);
    }

    // The demo node's record of that name ("users" or "groups"); attributes as lists of values.
    QJsonObject record(const QString& kind, const QString& name) const {
        const QJsonObject node =
            readJson(QStringLiteral("directory.json")).value(QStringLiteral("nodes")).toArray().first().toObject();
        for (const QJsonValue& r : node.value(kind).toArray())
            if (r.toObject().value(QStringLiteral("name")).toString() == name)
                return r.toObject();
        return {};
    }
    QStringList attribute(const QString& kind, const QString& name, const QString& attribute) const {
        QStringList out;
        for (const QJsonValue& v :
             record(kind, name).value(QStringLiteral("attributes")).toObject().value(attribute).toArray())
            out << v.toString();
        return out;
    }

    QList<JournalEntry> dscl() const { return root.journalFor(QStringLiteral("/usr/bin/dscl")); }
    // Each dscl call as its arguments, then the words of every command it read on standard input (the journal
    // masks the passwords).
    QList<QStringList> dsclVectors() const {
        QList<QStringList> out;
        for (const JournalEntry& e : dscl()) {
            QStringList v = e.argv;
            for (const QString& line : e.stdinText.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                v += QProcess::splitCommand(line);
            out << v;
        }
        return out;
    }
    // The node and the sign-in in front of every directory command, as the journal shows them: the node is the
    // only argument, the credentials come on standard input.
    QStringList frame(const QString& node = QStringLiteral("/LDAPv3/127.0.0.1")) const {
        return {node, QStringLiteral("auth"), dirAdmin.account, QStringLiteral("********")};
    }

    // The same for a read that asks for a property list.
    QStringList plistFrame(const QString& node = QStringLiteral("/LDAPv3/127.0.0.1")) const {
        return QStringList{QStringLiteral("-plist")} + frame(node);
    }

    // Replaces the demo node's records of that kind ("users" or "groups") with `records`.
    void setRecords(const QString& kind, const QJsonArray& records) const {
        QJsonObject state = readJson(QStringLiteral("directory.json"));
        QJsonArray nodes = state.value(QStringLiteral("nodes")).toArray();
        QJsonObject node = nodes.first().toObject();
        node.insert(kind, records);
        nodes.replace(0, node);
        state.insert(QStringLiteral("nodes"), nodes);
        writeJson(QStringLiteral("directory.json"), state);
    }
    QJsonArray records(const QString& kind) const {
        return readJson(QStringLiteral("directory.json"))
            .value(QStringLiteral("nodes"))
            .toArray()
            .first()
            .toObject()
            .value(kind)
            .toArray();
    }

    // A fault rule for dscl; `root` limits it to privileged or unprivileged runs.
    void dsclFault(const QJsonObject& rule) const { fault(QStringLiteral("dscl"), {}, rule); }

    // Runs a task that should not throw; a thrown error fails the test instead of hanging waitFor.
    template <typename T> static T run(QCoro::Task<T>&& task) { return QCoro::waitFor(guarded(std::move(task))); }

    template <typename T> static QCoro::Task<T> guarded(QCoro::Task<T> task) {
        std::optional<QString> failure;
        if constexpr (std::is_void_v<T>) {
            try {
                co_await std::move(task);
            } catch (const LocalizedError& e) {
                failure = e.message().render(AppLanguage::zhHans);
            }
            if (failure)
                ADD_FAILURE() << "unexpected error: " << failure->toStdString();
            co_return;
        } else {
            T value{};
            try {
                value = co_await std::move(task);
            } catch (const LocalizedError& e) {
                failure = e.message().render(AppLanguage::zhHans);
            }
            if (failure)
                ADD_FAILURE() << "unexpected error: " << failure->toStdString();
            co_return value;
        }
    }

    OpenDirectoryService::DirAdminCredentials dirAdmin;
    std::unique_ptr<LiveDirectoryService> directory;
};

// The description of the error of type Error that the task throws, or nothing when it did not throw.
// (QCoro::waitFor never returns when the awaited task throws, so the error is caught inside a coroutine.)
template <typename Error, typename T> QCoro::Task<std::optional<QString>> catchError(QCoro::Task<T> task) {
    std::optional<QString> text;
    try {
        co_await std::move(task);
    } catch (const Error& e) {
        text = e.message().render(AppLanguage::zhHans);
    } catch (const LocalizedError& e) {
        text = QStringLiteral("another kind of error: ") + e.message().render(AppLanguage::zhHans);
    }
    co_return text;
}

template <typename Error, typename T> std::optional<QString> errorOf(QCoro::Task<T>&& task) {
    return QCoro::waitFor(catchError<Error>(std::move(task)));
}
