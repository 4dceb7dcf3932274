#include "Services/SystemDiscoverySupport.h"

#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextBoundaryFinder>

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

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

} // namespace

void setRunObserver(std::function<void(const QString&, const QStringList&, double)> f) {
    std::lock_guard lock(observerMutex());
    observer() = std::move(f);
}

namespace detail {

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isLineBreak(text[i]))
            continue;
        if (i > start)
            lines << text.mid(start, i - start);
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

bool containsLineBreak(const QString& text) {
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

QString trimSpacesTabs(const QString& text) {
    qsizetype b = 0, e = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString trimmedText(const QString& text) {
    qsizetype b = 0, e = text.size();
    auto blank = [](QChar c) { return c.isSpace() || isLineBreak(c); };
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QStringList splitDropEmpty(const QString& text, QChar separator) {
    return text.split(separator, Qt::SkipEmptyParts);
}

QString prefixCharacters(const QString& text, int count) {
    if (text.size() <= count)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int taken = 0;
    qsizetype end = 0;
    while (taken < count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return text;
        end = next;
        ++taken;
    }
    return text.left(end);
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

QString tr(const QString& key) {
    return LanguageManager::shared().t(key);
}

} // namespace detail

} // namespace SystemDiscovery
