// Stand-in of dscl: global options, a node, then one command, dispatched through the table below; or, without
// a command, the commands one a line on standard input (dscl's interactive form). Further nodes and commands
// (directory nodes, record reads and writes) are added as rows of that table.
#include "SimHost.h"

#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <optional>

namespace SimHost {

// DirectoryTools.cpp: the "/LDAPv3/<host>" nodes and "localhost -list /LDAPv3". authUser is empty without "-u";
// `plist` is "-plist" (reads print property lists).
int runDirectoryCommand(Call& call, const QString& authUser, const QString& authPassword, const QString& node,
                        const QString& command, const QStringList& args, bool plist);

namespace {

// One parsed dscl command line: `dscl [-plist] [-u USER [-P PASSWORD]] NODE [COMMAND ARGS...]`.
struct DsclRequest {
    bool plist = false;
    QString authUser;     // -u
    QString authPassword; // -P
    QString node;
    QString command;       // e.g. "-authonly", "-read"
    QStringList args;      // behind the command
    int commandIndex = -1; // position of the command in the call's arguments
};

std::optional<DsclRequest> parseDscl(const QStringList& a) {
    DsclRequest r;
    int i = 0;
    for (; i < a.size(); ++i) {
        if (a[i] == QLatin1String("-plist") || a[i] == QLatin1String("-q") || a[i] == QLatin1String("-raw"))
            r.plist = r.plist || a[i] == QLatin1String("-plist");
        else if (a[i] == QLatin1String("-u") && i + 1 < a.size())
            r.authUser = a[++i];
        else if (a[i] == QLatin1String("-P") && i + 1 < a.size())
            r.authPassword = a[++i];
        else
            break;
    }
    if (i >= a.size())
        return std::nullopt;
    r.node = a[i];
    if (i + 1 == a.size())
        return r; // no command: the commands come on standard input
    r.command = a[i + 1];
    r.commandIndex = i + 1;
    r.args = a.mid(i + 2);
    return r;
}

// One line of the interactive form as words: blanks separate, double or single quotes group, a backslash takes
// the next character as it is (inside single quotes too nothing is special but the closing quote).
std::optional<QStringList> splitWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quote == QLatin1Char('\'')) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('\\')) {
            if (++i >= line.size())
                return std::nullopt;
            word += line[i];
            inWord = true;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (!quote.isNull())
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

// A word as the journal shows it: bare, or in double quotes when it needs them.
QString quoteWord(const QString& word) {
    const bool plain = !word.isEmpty() && std::none_of(word.begin(), word.end(), [](QChar c) {
        return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\');
    });
    if (plain)
        return word;
    QString out = QStringLiteral("\"");
    for (QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// An interactive command's name in the command-line form ("read" and "-read" are the same command).
QString commandName(const QString& word) {
    return word.startsWith(QLatin1Char('-')) ? word : QLatin1Char('-') + word;
}

// The password of a local account: the administrator's in admin.json, others' in users.json.
std::optional<QString> localPassword(const Call& call, const QString& user) {
    const QJsonObject admin = loadState(call, QStringLiteral("admin.json")).object();
    if (admin.value(QStringLiteral("user")).toString() == user)
        return admin.value(QStringLiteral("password")).toString();
    const QJsonObject entry = loadState(call, QStringLiteral("users.json"))
                                  .object()
                                  .value(QStringLiteral("users"))
                                  .toObject()
                                  .value(user)
                                  .toObject();
    if (entry.contains(QStringLiteral("password")))
        return entry.value(QStringLiteral("password")).toString();
    return std::nullopt;
}

int localAuthOnly(Call& call, const DsclRequest& r) {
    if (r.args.size() != 2) {
        call.err(QStringLiteral("Usage: dscl /Local/Default -authonly USER PASSWORD\n"));
        return 1;
    }
    const std::optional<QString> expected = localPassword(call, r.args[0]);
    if (!expected) {
        call.err(QStringLiteral("Authentication for node %1 failed. (-14136, eDSRecordNotFound)\n"
                                "<dscl_cmd> DS Error: -14136 (eDSRecordNotFound)\n")
                     .arg(r.node));
        return 1;
    }
    if (*expected != r.args[1]) {
        call.err(QStringLiteral("Authentication for node %1 failed. (-14090, eDSAuthFailed)\n"
                                "<dscl_cmd> DS Error: -14090 (eDSAuthFailed)\n")
                     .arg(r.node));
        return 1;
    }
    return 0;
}

struct DsclRoute {
    std::function<bool(const QString& node)> node;
    QString command;
    std::function<int(Call&, const DsclRequest&)> run;
    int secretArgument = -1; // index in the command's arguments that holds a password, masked in the journal
    int secretCount = 1;     // how many arguments from there on are passwords
};

bool isLocalNode(const QString& node) {
    return node == QLatin1String("/Local/Default") || node == QLatin1String(".") || node == QLatin1String("localhost");
}

bool isDirectoryNode(const QString& node) {
    return node.startsWith(QLatin1String("/LDAPv3/"));
}

bool isLocalhost(const QString& node) {
    return node == QLatin1String("localhost");
}

int directoryCommand(Call& call, const DsclRequest& r) {
    return runDirectoryCommand(call, r.authUser, r.authPassword, r.node, r.command, r.args, r.plist);
}

// "auth USER PASSWORD" of the interactive form: the credentials are checked now and kept for what follows.
int directoryAuth(Call& call, const DsclRequest& r) {
    if (r.args.size() != 2) {
        call.err(QStringLiteral("Usage: auth USER PASSWORD\n"));
        return 1;
    }
    return runDirectoryCommand(call, r.args[0], r.args[1], r.node, r.command, {}, r.plist);
}

const QList<DsclRoute>& routes() {
    static const QList<DsclRoute> table{
        {isLocalNode, QStringLiteral("-authonly"), localAuthOnly, 1},
        {isLocalhost, QStringLiteral("-list"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-auth"), directoryAuth, 1},
        {isDirectoryNode, QStringLiteral("-authonly"), directoryCommand, 1},
        {isDirectoryNode, QStringLiteral("-passwd"), directoryCommand, 1, 2},
        {isDirectoryNode, QStringLiteral("-list"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-read"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-readall"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-create"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-append"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-delete"), directoryCommand},
    };
    return table;
}

const DsclRoute* findRoute(const DsclRequest& r) {
    for (const DsclRoute& route : routes())
        if (route.command.compare(r.command, Qt::CaseInsensitive) == 0 && route.node(r.node))
            return &route;
    return nullptr;
}

int runRequest(Call& call, const DsclRequest& r) {
    const DsclRoute* route = findRoute(r);
    if (!route) {
        call.err(QStringLiteral("Invalid Path\n<dscl_cmd> DS Error: -14009 (eDSUnknownNodeName)\n"));
        return 1;
    }
    return route->run(call, r);
}

// The interactive form: each line one command; the first that fails ends the session with its status.
int runInteractive(Call& call, const DsclRequest& session) {
    DsclRequest signedIn = session;
    for (const QString& line : QString::fromUtf8(call.input).split(QLatin1Char('\n'))) {
        const std::optional<QStringList> words = splitWords(line);
        if (!words) {
            call.err(QStringLiteral("Unbalanced quotes or trailing backslash\n"));
            return 1;
        }
        if (words->isEmpty())
            continue;
        DsclRequest r = signedIn;
        r.command = commandName(words->first());
        r.args = words->mid(1);
        if (const int status = runRequest(call, r); status != 0)
            return status;
        if (r.command.compare(QLatin1String("-auth"), Qt::CaseInsensitive) == 0) {
            signedIn.authUser = r.args[0];
            signedIn.authPassword = r.args[1];
        }
    }
    return 0;
}

int runDscl(Call& call) {
    const std::optional<DsclRequest> r = parseDscl(call.args);
    if (!r) {
        call.err(QStringLiteral("Usage: dscl [options] [datasource [command]]\n"));
        return 1;
    }
    if (r->command.isEmpty())
        return runInteractive(call, *r);
    return runRequest(call, *r);
}

// The input lines of the interactive form with the passwords of auth, authonly and passwd masked; a line
// that cannot be read is masked whole.
QString maskedInput(const QString& input) {
    QStringList lines = input.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        const std::optional<QStringList> words = splitWords(line);
        if (!words) {
            line = mask();
            continue;
        }
        if (words->isEmpty())
            continue;
        const QString command = commandName(words->first()).toLower();
        if (command != QLatin1String("-auth") && command != QLatin1String("-authonly") &&
            command != QLatin1String("-passwd"))
            continue;
        QStringList shown;
        for (qsizetype i = 0; i < words->size(); ++i)
            shown << (i >= 2 ? mask() : quoteWord(words->at(i)));
        line = shown.join(QLatin1Char(' '));
    }
    return lines.join(QLatin1Char('\n'));
}

void maskDscl(const Call& call, JournalView& view) {
    for (int i = 0; i + 1 < view.argv.size(); ++i)
        if (view.argv[i] == QLatin1String("-P"))
            view.argv[i + 1] = mask();
    const std::optional<DsclRequest> r = parseDscl(call.args);
    if (!r)
        return;
    if (r->command.isEmpty()) {
        view.input = maskedInput(view.input);
        return;
    }
    if (const DsclRoute* route = findRoute(*r); route && route->secretArgument >= 0) {
        const int at = r->commandIndex + 1 + route->secretArgument;
        for (int i = at; i < at + route->secretCount && i < view.argv.size(); ++i)
            view.argv[i] = mask();
    }
}

} // namespace

ToolSpec dsclToolSpec() {
    ToolSpec spec;
    spec.name = QStringLiteral("dscl");
    spec.paths = {QStringLiteral("/usr/bin/dscl")};
    spec.readsInput = true; // the interactive form's commands
    spec.run = runDscl;
    spec.mask = maskDscl;
    return spec;
}

} // namespace SimHost
