// The simulated host: one multi-call program standing in for the platform's tools on Linux.
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>

namespace SimHost {

// One call of a stand-in: what it was called as, with what, and where its root is.
struct Call {
    QString root;            // the simulated system root (no trailing "/")
    QString toolPath;        // the tool's path as the platform names it, e.g. "/usr/bin/sudo"
    QString name;            // the tool's name, e.g. "sudo"
    QStringList args;        // arguments behind the program name
    bool privileged = false; // SIMHOST_ROOT_PRIVILEGES=1 in the environment
    QByteArray input;        // standard input, read whole before the call when the tool reads input
    // A fault rule's full disk: the files the tool makes for the user come out empty, and the tool, checking no
    // write, still exits 0.
    bool diskFull = false;

    // Path helpers: a fixed platform path under the root; a file in the state folder.
    QString rootPath(const QString& absolute) const { return root + absolute; }
    QString statePath(const QString& relative) const { return root + QStringLiteral("/.simhost/state/") + relative; }

    // Output helpers (UTF-8, no line break added).
    void out(const QString& text) const;
    void err(const QString& text) const;
    void outBytes(const QByteArray& bytes) const;
};

// What the journal records of a call: the stand-in may mask secrets before it is written.
struct JournalView {
    QStringList argv;
    QString input;
};

struct ToolSpec {
    QString name;            // name the tool is run under
    QStringList paths;       // fixed paths where `simhost layout` links it
    bool readsInput = false; // read standard input whole before running
    bool xsanTool = false;   // left out of roots laid out without Xsan
    std::function<int(Call&)> run;
    std::function<void(const Call&, JournalView&)> mask; // optional: hide secrets in the journal
};

// The registry of stand-ins, filled by the tool files (see ToolTable.cpp).
const QList<ToolSpec>& tools();
const ToolSpec* findTool(const QString& name);

// State helpers: JSON documents in the state folder, read and written whole.
QJsonDocument loadState(const Call& call, const QString& relative);
bool saveState(const Call& call, const QString& relative, const QJsonDocument& doc);

// Small shared helpers.
QString readTextFile(const QString& path, bool* ok = nullptr);
bool writeTextFile(const QString& path, const QByteArray& bytes);
// A file the tool makes for the user (an archive, an image, a profile): as writeTextFile, but empty on a full disk.
bool writeUserFile(const Call& call, const QString& path, const QByteArray& bytes);
QString mask(); // the text that stands in for a secret in the journal

} // namespace SimHost
