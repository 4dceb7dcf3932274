// Entry of the multi-call simulated host: `simhost layout DIR`, or a stand-in chosen by the name it runs under.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace SimHost;

namespace {

// The root is the nearest folder above the program's path that holds ".simhost"; TOLVANE_SYSROOT otherwise.
QString findRoot(const QString& invokedAs) {
    if (invokedAs.startsWith(QLatin1Char('/'))) {
        QString dir = QFileInfo(invokedAs).path();
        while (!dir.isEmpty() && dir != QLatin1String("/")) {
            if (QFileInfo(dir + QStringLiteral("/.simhost")).isDir())
                return dir;
            dir = QFileInfo(dir).path();
        }
    }
    QString root = QString::fromLocal8Bit(qgetenv("TOLVANE_SYSROOT"));
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QByteArray readAllInput() {
    QByteArray data;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n > 0)
            data.append(buf, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    return data;
}

// Whatever a tool's own mask misses, the administrator's password never reaches the journal in the clear:
// an argument or an input line equal to it is masked.
void maskAdminPassword(const Call& call, JournalView& view) {
    const QString password =
        loadState(call, QStringLiteral("admin.json")).object().value(QStringLiteral("password")).toString();
    if (password.isEmpty())
        return;
    for (QString& a : view.argv)
        if (a == password)
            a = mask();
    QStringList lines = view.input.split(QLatin1Char('\n'));
    if (lines.contains(password)) {
        for (QString& line : lines)
            if (line == password)
                line = mask();
        view.input = lines.join(QLatin1Char('\n'));
    }
}

void writeJournal(const Call& call, const ToolSpec& spec) {
    JournalView view{call.args, QString::fromUtf8(call.input)};
    if (spec.mask)
        spec.mask(call, view);
    maskAdminPassword(call, view);
    QJsonObject entry{{QStringLiteral("tool"), call.toolPath},
                      {QStringLiteral("argv"), QJsonArray::fromStringList(view.argv)},
                      {QStringLiteral("stdin"), view.input},
                      {QStringLiteral("root"), call.privileged}};
    QFile f(call.root + QStringLiteral("/.simhost/journal.jsonl"));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append))
        f.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
}

bool ruleMatches(const QJsonObject& rule, const Call& call) {
    const QString tool = rule.value(QStringLiteral("tool")).toString();
    if (tool != call.name && tool != call.toolPath)
        return false;
    if (rule.contains(QStringLiteral("args"))) {
        QStringList want;
        for (const QJsonValue& v : rule.value(QStringLiteral("args")).toArray())
            want << v.toString();
        if (want != call.args)
            return false;
    }
    if (rule.contains(QStringLiteral("argsPrefix"))) {
        const QJsonArray prefix = rule.value(QStringLiteral("argsPrefix")).toArray();
        if (prefix.size() > call.args.size())
            return false;
        for (int i = 0; i < prefix.size(); ++i)
            if (prefix[i].toString() != call.args[i])
                return false;
    }
    // In the arguments, or in the commands a tool reads from its standard input (dscl's interactive form).
    if (const QString wanted = rule.value(QStringLiteral("contains")).toString();
        rule.contains(QStringLiteral("contains")) && !call.args.join(QLatin1Char(' ')).contains(wanted) &&
        !QString::fromUtf8(call.input).contains(wanted))
        return false;
    if (rule.contains(QStringLiteral("root")) && rule.value(QStringLiteral("root")).toBool() != call.privileged)
        return false;
    return true;
}

// A tool that repeats everything it was handed, secrets included, in its error output.
void echoCall(Call& call) {
    if (call.input.isEmpty())
        call.input = readAllInput();
    // The input first: it is short, and a caller that cuts a long message keeps it.
    call.err(QStringLiteral("stdin: ") + QString::fromUtf8(call.input) + QStringLiteral("\nargv: ") +
             call.args.join(QLatin1Char(' ')) + QLatin1Char('\n'));
}

// Holds the call until the file exists (a test releases it), for at most a minute.
void waitForFile(const QString& path) {
    for (int i = 0; i < 6000 && !QFileInfo::exists(path); ++i)
        QThread::usleep(10'000);
}

// Applies the first matching fault rule. Returns -1 when the stand-in should go on and run.
int applyFaults(Call& call) {
    const QString path = call.root + QStringLiteral("/.simhost/faults.json");
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    QJsonArray rules = QJsonDocument::fromJson(f.readAll()).array();
    f.close();
    for (int i = 0; i < rules.size(); ++i) {
        QJsonObject rule = rules[i].toObject();
        if (!ruleMatches(rule, call))
            continue;
        if (rule.contains(QStringLiteral("times"))) {
            const int left = rule.value(QStringLiteral("times")).toInt() - 1;
            if (left <= 0)
                rules.removeAt(i);
            else {
                rule.insert(QStringLiteral("times"), left);
                rules[i] = rule;
            }
            writeTextFile(path, QJsonDocument(rules).toJson());
        }
        if (rule.contains(QStringLiteral("waitForFile")))
            waitForFile(call.root + rule.value(QStringLiteral("waitForFile")).toString());
        if (rule.value(QStringLiteral("diskFull")).toBool())
            call.diskFull = true;
        if (rule.value(QStringLiteral("ignoreSignals")).toBool()) {
            signal(SIGTERM, SIG_IGN);
            signal(SIGINT, SIG_IGN);
        }
        if (rule.contains(QStringLiteral("stdout")))
            call.out(rule.value(QStringLiteral("stdout")).toString());
        if (rule.contains(QStringLiteral("stdoutBase64")))
            call.outBytes(QByteArray::fromBase64(rule.value(QStringLiteral("stdoutBase64")).toString().toLatin1()));
        if (rule.contains(QStringLiteral("stderr")))
            call.err(rule.value(QStringLiteral("stderr")).toString());
        if (rule.value(QStringLiteral("echo")).toBool())
            echoCall(call);
        if (rule.contains(QStringLiteral("sleep")))
            QThread::usleep((unsigned long)(rule.value(QStringLiteral("sleep")).toDouble() * 1e6));
        if (rule.contains(QStringLiteral("exit")))
            return rule.value(QStringLiteral("exit")).toInt();
        return -1;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    // No QCoreApplication: stand-ins must start fast and touch no display; file and JSON classes need none.
    const QString invokedAs = QString::fromLocal8Bit(argv[0]);
    const QString name = QFileInfo(invokedAs).fileName();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);

    if (name == QLatin1String("simhost")) {
        if (!args.isEmpty() && args.first() == QLatin1String("layout")) {
            QCoreApplication app(argc, argv);
            return layoutMain(args.mid(1));
        }
        if (args.size() == 3 && args.first() == QLatin1String("supervise"))
            return superviseMain(args[1], args[2]);
        if (args.size() == 2 && args.first() == QLatin1String("shutdown"))
            return shutdownMain(QDir(args[1]).absolutePath());
        fprintf(stderr, "usage: simhost layout DIR [options] | simhost shutdown DIR\n");
        return 2;
    }

    const ToolSpec* spec = findTool(name);
    if (!spec) {
        fprintf(stderr, "simhost: no stand-in for %s\n", qPrintable(name));
        return 127;
    }
    Call call;
    call.root = findRoot(invokedAs);
    call.name = name;
    call.toolPath = invokedAs.startsWith(call.root + QLatin1Char('/')) && !call.root.isEmpty()
                        ? invokedAs.mid(call.root.size())
                        : invokedAs;
    call.args = args;
    call.privileged = qgetenv("SIMHOST_ROOT_PRIVILEGES") == "1";
    if (spec->readsInput)
        call.input = readAllInput();
    writeJournal(call, *spec);
    const int faultExit = applyFaults(call);
    if (faultExit >= 0)
        return faultExit;
    return spec->run(call);
}
