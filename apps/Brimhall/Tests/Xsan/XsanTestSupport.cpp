#include "XsanTestSupport.h"
#include "ChineseText.h"

#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"

#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

XsanHost::XsanHost(const QString& profile, Privileges privileges)
    : SignedInHost(profile, privileges), backend(std::make_unique<LiveXsanBackend>(session.get())) {}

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
    fault(QStringLiteral("cvlabel"), {{QStringLiteral("args"), QJsonArray::fromStringList(arguments)}}, effect);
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
    // A task that finishes without suspending calls quit before exec has started, and such a quit
    // is lost. The flag keeps exec from being entered then and waiting forever.
    bool done = false;
    QEventLoop loop;
    // The closure has to be a named local: the coroutine reaches its captures through it after
    // each suspension.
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
