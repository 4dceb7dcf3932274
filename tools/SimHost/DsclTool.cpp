// Stand-in of dscl: global options, a node, then one command, dispatched through the table below.
// Further nodes and commands (directory nodes, record reads and writes) are added as rows of that table.
#include "SimHost.h"

#include <QJsonObject>
#include <functional>
#include <optional>

namespace SimHost {

// DirectoryTools.cpp: the "/LDAPv3/<host>" nodes and "localhost -list /LDAPv3". authUser is empty without "-u".
int runDirectoryCommand(Call& call, const QString& authUser, const QString& authPassword, const QString& node,
                        const QString& command, const QStringList& args);

namespace {

// One parsed dscl command line: `dscl [-plist] [-u USER [-P PASSWORD]] NODE COMMAND ARGS...`.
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
    if (i + 1 >= a.size())
        return std::nullopt;
    r.node = a[i];
    r.command = a[i + 1];
    r.commandIndex = i + 1;
    r.args = a.mid(i + 2);
    return r;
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
    return runDirectoryCommand(call, r.authUser, r.authPassword, r.node, r.command, r.args);
}

const QList<DsclRoute>& routes() {
    static const QList<DsclRoute> table{
        {isLocalNode, QStringLiteral("-authonly"), localAuthOnly, 1},
        {isLocalhost, QStringLiteral("-list"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-authonly"), directoryCommand, 1},
        {isDirectoryNode, QStringLiteral("-passwd"), directoryCommand, 1, 2},
        {isDirectoryNode, QStringLiteral("-list"), directoryCommand},
        {isDirectoryNode, QStringLiteral("-read"), directoryCommand},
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

int runDscl(Call& call) {
    const std::optional<DsclRequest> r = parseDscl(call.args);
    if (!r) {
        call.err(QStringLiteral("Usage: dscl [options] [datasource [command]]\n"));
        return 1;
    }
    const DsclRoute* route = findRoute(*r);
    if (!route) {
        call.err(QStringLiteral("Invalid Path\n<dscl_cmd> DS Error: -14009 (eDSUnknownNodeName)\n"));
        return 1;
    }
    return route->run(call, *r);
}

void maskDscl(const Call& call, JournalView& view) {
    for (int i = 0; i + 1 < view.argv.size(); ++i)
        if (view.argv[i] == QLatin1String("-P"))
            view.argv[i + 1] = mask();
    const std::optional<DsclRequest> r = parseDscl(call.args);
    if (!r)
        return;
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
    spec.run = runDscl;
    spec.mask = maskDscl;
    return spec;
}

} // namespace SimHost
