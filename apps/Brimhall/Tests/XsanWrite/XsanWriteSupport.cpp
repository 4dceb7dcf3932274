/*
 * Turns what a simulated host leaves behind into values a test can compare, and plants faults in
 * it. Journal entries become argument lists or shell scripts, and an effect built by exits is
 * merged into a rule by fault. Both zipEntryNames and stateObject get their bytes from readFile,
 * while errorOf runs a coroutine to its end and turns a LocalizedError into text.
 */
#include "XsanWriteSupport.h"
#include "ChineseText.h"

#include "Localization/LocalizedError.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

QList<QStringList> runsOf(const SimRoot& root, const QString& toolSuffix) {
    QList<QStringList> runs;
    for (const JournalEntry& e : root.journalFor(toolSuffix))
        runs << e.argv;
    return runs;
}

QStringList bashScripts(const SimRoot& root) {
    QStringList scripts;
    for (const JournalEntry& e : root.journalFor(QStringLiteral("/sudo"))) {
        const qsizetype bash = e.argv.indexOf(root.file(QStringLiteral("/bin/bash")));
        // value() gives an empty string past the end, so a command line that stops at bash is
        // skipped without an index check.
        if (bash >= 0 && e.argv.value(bash + 1) == QLatin1String("-c"))
            scripts << e.argv.value(bash + 2);
    }
    return scripts;
}

void fault(const SimRoot& root, const QString& tool, const QJsonObject& match, const QJsonObject& effect) {
    // Insertion order settles clashes: a key in both objects takes the value from match, and tool
    // overrides either.
    QJsonObject rule = effect;
    for (auto it = match.begin(); it != match.end(); ++it)
        rule.insert(it.key(), it.value());
    rule.insert(QStringLiteral("tool"), tool);
    root.addFault(rule);
}

QJsonObject exits(int code, const QString& stderrText, const QString& stdoutText) {
    QJsonObject effect{{QStringLiteral("exit"), code}};
    if (!stderrText.isEmpty())
        effect.insert(QStringLiteral("stderr"), stderrText);
    if (!stdoutText.isEmpty())
        effect.insert(QStringLiteral("stdout"), stdoutText);
    return effect;
}

namespace {

QCoro::Task<std::optional<QString>> catching(QCoro::Task<void> task) {
    std::optional<QString> error;
    try {
        co_await std::move(task);
    } catch (const LocalizedError& e) {
        error = e.message().render();
    }
    co_return error;
}

QCoro::Task<std::optional<QString>> catching(QCoro::Task<QString> task, QString* value) {
    std::optional<QString> error;
    try {
        const QString result = co_await std::move(task);
        // Reached only on success, so after an error the caller's string keeps what it held.
        if (value)
            *value = result;
    } catch (const LocalizedError& e) {
        error = e.message().render();
    }
    co_return error;
}

} // namespace

std::optional<QString> errorOf(QCoro::Task<void> task) {
    return QCoro::waitFor(catching(std::move(task)));
}

std::optional<QString> errorOf(QCoro::Task<QString> task, QString* value) {
    return QCoro::waitFor(catching(std::move(task), value));
}

static quint32 read32(const QByteArray& b, qsizetype at) {
    // Little-endian: bytes 50 4B 01 02 give 0x02014b50. The quint8 casts stop a byte of 0x80 or
    // more from sign-extending over the higher ones.
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16 |
           quint32(quint8(b[at + 3])) << 24;
}

static quint16 read16(const QByteArray& b, qsizetype at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

QStringList zipEntryNames(const QString& path) {
    const QByteArray bytes = readFile(path);
    // The end record follows the directory, hence the search from the back; it takes 22 bytes
    // before its optional comment.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0 || end + 22 > bytes.size())
        return {};
    const quint16 count = read16(bytes, end + 10);
    qsizetype at = read32(bytes, end + 16);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // A directory header has 46 fixed bytes. One bad header discards the names already
        // gathered, so no partial list is returned.
        if (at + 46 > bytes.size() || read32(bytes, at) != 0x02014b50)
            return {};
        const quint16 nameLength = read16(bytes, at + 28);
        const quint16 extra = read16(bytes, at + 30);
        const quint16 comment = read16(bytes, at + 32);
        names << QString::fromUtf8(bytes.mid(at + 46, nameLength));
        // The three variable parts follow the fixed one: a 5-byte name with no extra or comment
        // puts the next header 51 bytes on.
        at += 46 + nameLength + extra + comment;
    }
    return names;
}

QJsonObject stateObject(const SimRoot& root, const QString& name) {
    return QJsonDocument::fromJson(readFile(root.file(QStringLiteral("/.simhost/state/") + name))).object();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads like an empty one, which gives stateObject an empty
    // object.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
