/*
 * Gives the discovery sources their two tool runners, raw folder listings and a strict reader of
 * tool output. Tool and folder names come in as platform paths and are mapped through
 * Platform::systemPath here, so callers pass them unmapped. A runner's result goes to
 * readOutputByShape, which hands back lines only from a clean run.
 */
#include "Services/SystemDiscoverySupport.h"

#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QFile>

#include <dirent.h>

namespace SystemDiscovery {

const ToolRunner& hostToolRunner() {
    static const ToolRunner run = [](const QString& platformExecutable, const QStringList& arguments, double timeout) {
        return ProcessTimeout::run(Platform::systemPath(platformExecutable), arguments, timeout);
    };
    return run;
}

const ToolRunner& noToolRunner() {
    static const ToolRunner run = [](const QString&, const QStringList&, double) {
        // The exit code of -1 makes readOutputByShape return nothing, just as for a tool that ran
        // and failed.
        return ProcessTimeout::Result{-1, QString(), QString(), false};
    };
    return run;
}

namespace detail {

QStringList splitDropEmpty(const QString& text, QChar separator) {
    return text.split(separator, Qt::SkipEmptyParts);
}

// An empty folder and one that cannot be opened both give an empty list; canListFolder tells the
// two apart.
QStringList listFolder(const QString& platformFolder) {
    QStringList names;
    const QByteArray native = QFile::encodeName(Platform::systemPath(platformFolder));
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

bool canListFolder(const QString& platformFolder) {
    const QByteArray native = QFile::encodeName(Platform::systemPath(platformFolder));
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return false;
    ::closedir(dir);
    return true;
}

std::optional<QStringList> readOutputByShape(const ProcessTimeout::Result& run,
                                             const std::function<bool(const QString& line)>& valid) {
    if (run.timedOut || run.exitCode != 0 || run.outputUndecodable)
        return std::nullopt;
    const TextRules::ShapedLines read = TextRules::readByShape(run.stdoutText, valid);
    // One line of unknown shape discards the whole output, so a caller never works from a partial
    // answer.
    if (!read.diagnostics.isEmpty())
        return std::nullopt;
    return read.lines;
}

UiText tr(const char* key) {
    return UiText(key);
}

} // namespace detail

} // namespace SystemDiscovery
