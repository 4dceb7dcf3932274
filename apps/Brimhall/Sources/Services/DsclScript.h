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

} // namespace DsclScript
