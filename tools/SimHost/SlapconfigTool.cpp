// The slapconfig stand-in: the directory server's configuration tool, root only; "-getstyle" tells whether
// this Mac is an Open Directory master, a replica or standalone.
#include "SimHost.h"

#include <QJsonObject>

namespace SimHost {

int slapconfigBackupDb(Call& call); // XsanWriteTools.cpp

namespace {

// State "slapconfig.json": {"style": "..."}; laid out per profile, changed by whatever makes this Mac a
// master or replica.
QString currentStyle(const Call& call) {
    const QString style =
        loadState(call, QStringLiteral("slapconfig.json")).object().value(QStringLiteral("style")).toString();
    return style.isEmpty() ? QStringLiteral("standalone") : style;
}

int getStyle(Call& call) {
    call.out(currentStyle(call) + QLatin1Char('\n'));
    return 0;
}

int runSlapconfig(Call& call) {
    if (!call.privileged) {
        call.err(QStringLiteral("slapconfig must be run as root\n"));
        return 1;
    }
    if (call.args == QStringList{QStringLiteral("-getstyle")})
        return getStyle(call);
    if (call.args.value(0) == QLatin1String("-backupdb"))
        return slapconfigBackupDb(call);
    call.err(QStringLiteral("Usage: slapconfig -getstyle\n"));
    return 1;
}

} // namespace

void appendSlapconfigTool(QList<ToolSpec>& list) {
    ToolSpec spec;
    spec.name = QStringLiteral("slapconfig");
    spec.paths = {QStringLiteral("/usr/sbin/slapconfig")};
    // Some verbs take a password on standard input; it never reaches the journal.
    spec.readsInput = true;
    spec.run = runSlapconfig;
    spec.mask = [](const Call&, JournalView& view) {
        if (!view.input.isEmpty())
            view.input = mask();
    };
    list << spec;
}

} // namespace SimHost
