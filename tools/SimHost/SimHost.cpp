/*
 * Gives the tools their shared plumbing: output streams, lookup in the registry, and whole-file
 * reads and writes. State documents pass through loadState and saveState, which resolve a relative
 * name with Call::statePath. Writes end in writeTextFile, which creates missing parent folders
 * first.
 */
#include "SimHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace SimHost {

void Call::out(const QString& text) const {
    outBytes(text.toUtf8());
}

void Call::err(const QString& text) const {
    const QByteArray bytes = text.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    fflush(stderr);
}

void Call::outBytes(const QByteArray& bytes) const {
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

const ToolSpec* findTool(const QString& name) {
    // The pointer stays valid until exit because tools() returns a static list.
    for (const ToolSpec& spec : tools())
        if (spec.name == name)
            return &spec;
    return nullptr;
}

QJsonDocument loadState(const Call& call, const QString& relative) {
    QFile f(call.statePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON gives a null document, just like a file that can't be opened, so callers fall
    // back to their defaults.
    return QJsonDocument::fromJson(f.readAll());
}

bool saveState(const Call& call, const QString& relative, const QJsonDocument& doc) {
    return writeTextFile(call.statePath(relative), doc.toJson(QJsonDocument::Indented));
}

QString readTextFile(const QString& path, bool* ok) {
    QFile f(path);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    return opened ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeTextFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(bytes);
    // QSaveFile remembers a failed write: commit() then returns false and the previous file stays.
    return f.commit();
}

bool writeUserFile(const Call& call, const QString& path, const QByteArray& bytes) {
    return writeTextFile(path, call.diskFull ? QByteArray() : bytes);
}

QString mask() {
    return QStringLiteral("********");
}

} // namespace SimHost
