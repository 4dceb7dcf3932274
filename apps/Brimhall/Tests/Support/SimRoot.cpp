/*
 * Gives a test its own host on disk by running the simhost tool on a temporary folder, then works
 * with that host through plain files under .simhost: the journal of tool runs, the fault rules and
 * the state of the users and the administrator. Nothing read from these files is cached, so a call
 * shows what they hold at that moment. TOLVANE_SYSROOT belongs to the whole process: construction
 * replaces it and destruction puts the earlier value back, so instances whose lives overlap must
 * end in the reverse order of their start.
 */
#include "SimRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <gtest/gtest.h>

QString SimRoot::simhostBinary() {
    const QString fromEnv = QString::fromLocal8Bit(qgetenv("SIMHOST_BIN"));
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../../../tools/SimHost/simhost");
}

QString SimRoot::simhost(const QStringList& args, int* exitCode) {
    QProcess p;
    p.start(simhostBinary(), args);
    p.waitForFinished(60000);
    // -1 stands for a crash, whose exit code carries no meaning, so a caller that tests for 0 sees
    // a failure.
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

SimRoot::SimRoot(const QStringList& layoutArgs) : m_dir(std::make_unique<QTemporaryDir>()) {
    // The flag is kept beside the value because qgetenv gives an empty array both for an unset
    // variable and for one set to nothing, and the destructor has to tell the two apart.
    m_hadPreviousRoot = qEnvironmentVariableIsSet("TOLVANE_SYSROOT");
    m_previousRoot = qgetenv("TOLVANE_SYSROOT");
    if (!m_dir->isValid())
        return;
    int code = -1;
    simhost(QStringList{QStringLiteral("layout"), m_dir->path()} + layoutArgs, &code);
    m_ok = code == 0;
    qputenv("TOLVANE_SYSROOT", m_dir->path().toLocal8Bit());
}

// The body runs before m_dir is destroyed, so the folder still exists while simhost shuts the
// daemons down.
SimRoot::~SimRoot() {
    // Daemons that the root's launchctl started end with the test that started them.
    if (m_dir->isValid() &&
        !QDir(m_dir->path() + QStringLiteral("/.simhost/state/launchd")).isEmpty(QDir::Files | QDir::NoDotAndDotDot))
        simhost({QStringLiteral("shutdown"), m_dir->path()});
    if (m_hadPreviousRoot)
        qputenv("TOLVANE_SYSROOT", m_previousRoot);
    else
        qunsetenv("TOLVANE_SYSROOT");
}

QString SimRoot::path() const {
    return m_dir->path();
}

QString SimRoot::file(const QString& absolute) const {
    return m_dir->path() + absolute;
}

static QJsonObject readAdmin(const QString& root) {
    QFile f(root + QStringLiteral("/.simhost/state/admin.json"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QString SimRoot::adminUser() const {
    return readAdmin(path()).value(QStringLiteral("user")).toString();
}

QString SimRoot::adminPassword() const {
    return readAdmin(path()).value(QStringLiteral("password")).toString();
}

QList<JournalEntry> SimRoot::journal() const {
    QList<JournalEntry> entries;
    QFile f(path() + QStringLiteral("/.simhost/journal.jsonl"));
    if (!f.open(QIODevice::ReadOnly))
        return entries;
    // The journal holds one JSON object per line. The newline at its end yields an empty last
    // piece, which the loop skips.
    const QList<QByteArray> lines = f.readAll().split('\n');
    for (const QByteArray& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        JournalEntry e;
        e.tool = o.value(QStringLiteral("tool")).toString();
        for (const QJsonValue& v : o.value(QStringLiteral("argv")).toArray())
            e.argv << v.toString();
        e.stdinText = o.value(QStringLiteral("stdin")).toString();
        e.root = o.value(QStringLiteral("root")).toBool();
        entries << e;
    }
    return entries;
}

QList<JournalEntry> SimRoot::journalFor(const QString& toolSuffix) const {
    QList<JournalEntry> out;
    for (const JournalEntry& e : journal())
        if (e.tool.endsWith(toolSuffix))
            out << e;
    return out;
}

void SimRoot::clearJournal() const {
    QFile::remove(path() + QStringLiteral("/.simhost/journal.jsonl"));
}

QStringList SimRoot::listedACL(const QString& platformPath) const {
    QProcess ls;
    ls.start(file(QStringLiteral("/bin/ls")), {QStringLiteral("-led"), platformPath});
    ls.waitForFinished(10000);
    QStringList lines = QString::fromUtf8(ls.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The first line describes the item itself and the entries follow. Cutting at the first colon
    // keeps the later ones: "0: user:ann allow read" becomes "user:ann allow read".
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString& line : lines)
        line = line.section(QLatin1Char(':'), 1).trimmed();
    return lines;
}

// Replaces the user's whole entry with one that holds just these groups, adding the user if
// absent; other users stay. A failed ASSERT leaves this function, not the calling test.
void SimRoot::setUserGroups(const QString& user, const QStringList& groups) const {
    QFile f(file(QStringLiteral("/.simhost/state/users.json")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject doc = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QJsonObject users = doc.value(QStringLiteral("users")).toObject();
    users.insert(user, QJsonObject{{QStringLiteral("groups"), QJsonArray::fromStringList(groups)}});
    doc.insert(QStringLiteral("users"), users);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(doc).toJson());
}

// Rules add up in file order until clearFaults; a missing file counts as an empty list.
void SimRoot::addFault(const QJsonObject& rule) const {
    const QString faultPath = path() + QStringLiteral("/.simhost/faults.json");
    QJsonArray rules;
    QFile f(faultPath);
    if (f.open(QIODevice::ReadOnly)) {
        rules = QJsonDocument::fromJson(f.readAll()).array();
        f.close();
    }
    rules.append(rule);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(QJsonDocument(rules).toJson());
}

void SimRoot::clearFaults() const {
    QFile::remove(path() + QStringLiteral("/.simhost/faults.json"));
}
