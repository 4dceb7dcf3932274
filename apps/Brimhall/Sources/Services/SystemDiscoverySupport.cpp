#include "Services/SystemDiscoverySupport.h"

#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <dirent.h>
#include <mutex>

namespace SystemDiscovery {

namespace {

std::mutex& observerMutex() {
    static std::mutex m;
    return m;
}

std::function<void(const QString&, const QStringList&, double)>& observer() {
    static std::function<void(const QString&, const QStringList&, double)> f;
    return f;
}

} // namespace

void setRunObserver(std::function<void(const QString&, const QStringList&, double)> f) {
    std::lock_guard lock(observerMutex());
    observer() = std::move(f);
}

namespace detail {

QStringList splitDropEmpty(const QString& text, QChar separator) {
    return text.split(separator, Qt::SkipEmptyParts);
}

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

ProcessTimeout::Result runTool(const QString& platformExecutable, const QStringList& arguments, double timeout) {
    QElapsedTimer clock;
    clock.start();
    ProcessTimeout::Result result = ProcessTimeout::run(Platform::systemPath(platformExecutable), arguments, timeout);
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    std::function<void(const QString&, const QStringList&, double)> f;
    {
        std::lock_guard lock(observerMutex());
        f = observer();
    }
    if (f)
        f(platformExecutable, arguments, seconds);
    return result;
}

UiText tr(const char* key) {
    return UiText(key);
}

} // namespace detail

} // namespace SystemDiscovery
