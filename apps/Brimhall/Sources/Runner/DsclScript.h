// dscl's interactive form: started with a node and no command, it reads its commands from standard input, so
// passwords (auth, authonly, passwd) stand in no argument vector.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace DsclScript {

// One word as dscl's command reader takes it: bare when it needs no quoting, else in double quotes with
// backslash and double quote escaped.
QString quoteWord(const QString& word);

// One line per command, its first word without a leading "-" (interactive commands have none). Nothing when a
// word holds a line break: it would end the command early and start another.
std::optional<QByteArray> script(const QList<QStringList>& commands);

// Every form in which a secret may show up in a tool's echo of the script: as given and as quoted.
QStringList secretForms(const QString& secret);

// Reading its commands, dscl reports a failing one in its output and may still exit 0: such a run counts as
// failed, so a refused password or write never reads as success.
template <class Result> void failOnReportedError(Result& run) {
    if (run.exitCode == 0 &&
        (run.stdoutText.contains(QLatin1String("DS Error")) || run.stderrText.contains(QLatin1String("DS Error"))))
        run.exitCode = 1;
}

} // namespace DsclScript
