// Stand-ins of the session's tools: sudo, id, dscl's local password check.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace SimHost {

ToolSpec dsclToolSpec(); // DsclTool.cpp

namespace {

// How long a priming keeps sudo's credential cache warm, as on the real system.
constexpr qint64 kSudoCacheSeconds = 300;

QString processUser() {
    if (const passwd* pw = getpwuid(geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::fromLocal8Bit(qgetenv("USER"));
}

QString adminPassword(const Call& call) {
    return loadState(call, QStringLiteral("admin.json")).object().value(QStringLiteral("password")).toString();
}

// sudo's command line: its options, then the tool and the tool's arguments.
struct SudoCommand {
    bool readStdin = false;        // -S
    bool ignoreCache = false;      // -k
    bool validate = false;         // -v
    std::optional<QString> prompt; // -p
    QStringList command;           // tool and arguments
    bool valid = true;
};

SudoCommand parseSudo(const QStringList& args) {
    SudoCommand c;
    int i = 0;
    for (; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--")) {
            ++i;
            break;
        }
        if (!a.startsWith(QLatin1Char('-')) || a.size() < 2)
            break;
        if (a == QLatin1String("-p")) {
            if (i + 1 >= args.size()) {
                c.valid = false;
                return c;
            }
            c.prompt = args[++i];
            continue;
        }
        for (QChar flag : a.mid(1)) {
            if (flag == QLatin1Char('S'))
                c.readStdin = true;
            else if (flag == QLatin1Char('k'))
                c.ignoreCache = true;
            else if (flag == QLatin1Char('v'))
                c.validate = true;
            else
                c.valid = false;
        }
    }
    c.command = args.mid(i);
    return c;
}

bool cacheIsWarm(const Call& call) {
    const qint64 primedAt =
        qint64(loadState(call, QStringLiteral("sudo.json")).object().value(QStringLiteral("primedAt")).toDouble());
    return primedAt > 0 && QDateTime::currentSecsSinceEpoch() - primedAt < kSudoCacheSeconds;
}

// Whether this call reads a password line from its input (used by the journal mask and the run alike).
bool readsPasswordLine(const Call& call, const SudoCommand& c) {
    if (!c.readStdin)
        return false;
    if (c.command.isEmpty() && !c.validate)
        return false; // "sudo -k" alone asks for nothing
    return c.ignoreCache || c.validate || !cacheIsWarm(call);
}

void splitFirstLine(const QByteArray& input, QByteArray& line, QByteArray& rest) {
    const qsizetype nl = input.indexOf('\n');
    line = nl < 0 ? input : input.left(nl);
    rest = nl < 0 ? QByteArray() : input.mid(nl + 1);
}

// Runs the tool in place of this process with the rest of the input as its standard input.
int execAsRoot(Call& call, const QStringList& command, const QByteArray& rest) {
    const int fd = memfd_create("sudo-stdin", 0);
    if (fd >= 0) {
        qsizetype off = 0;
        while (off < rest.size()) {
            const ssize_t n = ::write(fd, rest.constData() + off, size_t(rest.size() - off));
            if (n <= 0)
                break;
            off += n;
        }
        ::lseek(fd, 0, SEEK_SET);
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
    qputenv("SIMHOST_ROOT_PRIVILEGES", "1");
    std::vector<QByteArray> storage;
    for (const QString& a : command)
        storage.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    fflush(stdout);
    fflush(stderr);
    ::execv(argv[0], argv.data());
    call.err(QStringLiteral("sudo: %1: command not found\n").arg(command.first()));
    return 1;
}

int runSudo(Call& call) {
    const SudoCommand c = parseSudo(call.args);
    if (!c.valid || (c.command.isEmpty() && !c.validate && !c.ignoreCache)) {
        call.err(QStringLiteral("usage: sudo -S [-k] [-v] [-p prompt] [command [arg ...]]\n"));
        return 1;
    }
    if (c.command.isEmpty() && !c.validate) { // "sudo -k": forget the cached credential
        QFile::remove(call.statePath(QStringLiteral("sudo.json")));
        return 0;
    }

    QByteArray rest = call.input;
    if (readsPasswordLine(call, c)) {
        QByteArray line;
        splitFirstLine(call.input, line, rest);
        if (c.prompt)
            call.err(*c.prompt);
        else
            call.err(QStringLiteral("[sudo] password for %1: ").arg(processUser()));
        if (call.input.isEmpty()) {
            call.err(QStringLiteral("sudo: no password was provided\n"));
            return 1;
        }
        if (QString::fromUtf8(line) != adminPassword(call)) {
            call.err(QStringLiteral("Sorry, try again.\nsudo: 1 incorrect password attempt\n"));
            return 1;
        }
        // Only a plain check or a run that used the cache refreshes it; "-k" leaves the cache as it was.
        if (!c.ignoreCache)
            saveState(
                call, QStringLiteral("sudo.json"),
                QJsonDocument(QJsonObject{{QStringLiteral("primedAt"), double(QDateTime::currentSecsSinceEpoch())}}));
    } else if (!c.readStdin && (c.ignoreCache || c.validate || !cacheIsWarm(call))) {
        call.err(QStringLiteral("sudo: a terminal is required to read the password; either use the -S option to "
                                "read from standard input or configure an askpass helper\n"));
        return 1;
    }
    if (c.command.isEmpty())
        return 0;
    return execAsRoot(call, c.command, rest);
}

void maskSudo(const Call& call, JournalView& view) {
    const SudoCommand c = parseSudo(call.args);
    QByteArray line, rest;
    splitFirstLine(call.input, line, rest);
    // The wrapped tool's own secrets (e.g. dscl's passwords) are masked in sudo's line as in the tool's, and so
    // is the input sudo hands on to it; a tool without a mask of its own gets that input masked whole (an image
    // password for a script).
    QString restShown = rest.isEmpty() ? QString() : mask();
    if (const ToolSpec* inner = c.command.isEmpty() ? nullptr : findTool(c.command.first().section('/', -1));
        inner && inner->mask) {
        Call innerCall = call;
        innerCall.name = inner->name;
        innerCall.args = c.command.mid(1);
        innerCall.input = rest;
        JournalView innerView{innerCall.args, QString::fromUtf8(rest)};
        inner->mask(innerCall, innerView);
        view.argv = view.argv.mid(0, call.args.size() - innerCall.args.size()) + innerView.argv;
        restShown = innerView.input;
    }
    // A password line that sudo skips (warm cache, no "-k") passes on to the tool: masked all the same.
    if (!readsPasswordLine(call, c) && (line.isEmpty() || QString::fromUtf8(line) != adminPassword(call)))
        return;
    view.input = mask() + (call.input.contains('\n') ? QStringLiteral("\n") : QString()) + restShown;
}

// Users and their groups live in state/users.json: {"users": {"NAME": {"groups": [...]}}}.
int runId(Call& call) {
    if (call.args.isEmpty() || call.args.first() != QLatin1String("-Gn") || call.args.size() > 2) {
        call.err(QStringLiteral("usage: id -Gn [user]\n"));
        return 1;
    }
    const QString user = call.args.size() == 2 ? call.args[1] : processUser();
    const QJsonObject users =
        loadState(call, QStringLiteral("users.json")).object().value(QStringLiteral("users")).toObject();
    if (!users.contains(user)) {
        call.err(QStringLiteral("id: %1: no such user\n").arg(user));
        return 1;
    }
    QStringList groups;
    for (const QJsonValue& g : users.value(user).toObject().value(QStringLiteral("groups")).toArray())
        groups << g.toString();
    call.out(groups.join(QLatin1Char(' ')) + QLatin1Char('\n'));
    return 0;
}

} // namespace

void appendFoundationTools(QList<ToolSpec>& list) {
    ToolSpec sudo;
    sudo.name = QStringLiteral("sudo");
    sudo.paths = {QStringLiteral("/usr/bin/sudo")};
    sudo.readsInput = true;
    sudo.run = runSudo;
    sudo.mask = maskSudo;
    list << sudo;

    ToolSpec id;
    id.name = QStringLiteral("id");
    id.paths = {QStringLiteral("/usr/bin/id")};
    id.run = runId;
    list << id;

    list << dsclToolSpec();
}

void layoutFoundation(const LayoutContext& ctx) {
    static const QStringList adminGroups{
        QStringLiteral("staff"),         QStringLiteral("everyone"),   QStringLiteral("localaccounts"),
        QStringLiteral("_appserverusr"), QStringLiteral("admin"),      QStringLiteral("_appserveradm"),
        QStringLiteral("_lpadmin"),      QStringLiteral("_developer"),
    };
    static const QStringList userGroups{QStringLiteral("staff"), QStringLiteral("everyone"),
                                        QStringLiteral("localaccounts")};
    QJsonObject users;
    users.insert(ctx.user, QJsonObject{{QStringLiteral("groups"), QJsonArray::fromStringList(adminGroups)}});
    // A local account without administrator rights; also the process's own user when another was made admin.
    users.insert(QStringLiteral("editor"),
                 QJsonObject{{QStringLiteral("groups"), QJsonArray::fromStringList(userGroups)}});
    const QString self = processUser();
    if (!users.contains(self))
        users.insert(self, QJsonObject{{QStringLiteral("groups"), QJsonArray::fromStringList(userGroups)}});
    ctx.write(QStringLiteral("/.simhost/state/users.json"),
              QJsonDocument(QJsonObject{{QStringLiteral("users"), users}}).toJson());
}

} // namespace SimHost
