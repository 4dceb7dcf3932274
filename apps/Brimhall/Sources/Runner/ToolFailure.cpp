#include "Runner/ToolFailure.h"

#include <QRegularExpression>

namespace ToolFailure {

namespace {

// A reason is read only from a tool's own diagnostic line, by its whole shape: the tool's name before the first
// ": ", and the system's message as the last field. A path, a name or a value in the fields between never counts,
// so a folder named "Permission denied" reads as the folder it is.
struct Diagnostic {
    QString tool;    // the tool's name, without its folder
    QString message; // the last ": "-separated field
    QString body;    // everything after the tool's name
};

std::optional<Diagnostic> diagnosticOf(const QString& line) {
    QString prefix;
    QString body;
    // "<dscl_cmd> DS Error: …" is how dscl names itself inside its own scripts.
    static const QRegularExpression script(QStringLiteral(R"(^<([A-Za-z]+)_cmd> )"));
    if (const QRegularExpressionMatch m = script.match(line); m.hasMatch()) {
        prefix = m.captured(1);
        body = line.mid(m.capturedLength());
    } else {
        const qsizetype first = line.indexOf(QLatin1String(": "));
        if (first <= 0)
            return std::nullopt;
        prefix = line.left(first);
        body = line.mid(first + 2);
    }
    QString tool = prefix.section(QLatin1Char(' '), 0, 0);
    tool = tool.mid(tool.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype last = body.lastIndexOf(QLatin1String(": "));
    return Diagnostic{tool, last < 0 ? body : body.mid(last + 2), body};
}

bool isDirectoryTool(const QString& tool) {
    static const QStringList tools{QStringLiteral("dscl"), QStringLiteral("slapconfig"), QStringLiteral("dsconfigldap"),
                                   QStringLiteral("ldapsearch")};
    return tools.contains(tool);
}

// The system's messages, each meaning one thing whichever tool prints it as its last field.
struct Message {
    const char* text;
    const char* key;
};
const Message kMessages[] = {
    {"Read-only file system", "error.reason.folderNotWritable"},
    {"No space left on device", "error.reason.noSpace"},
    {"Disc quota exceeded", "error.reason.noSpace"},
    {"Permission denied", "error.reason.permissionDenied"},
    {"Operation not permitted", "error.reason.permissionDenied"},
    {"No such file or directory", "error.reason.missing"},
    {"Cannot assign requested address", "error.reason.addressNotAvailable"},
    {"Address already in use", "error.reason.addressInUse"},
};

// The directory's error codes as dscl ends its lines with them: "DS Error: -14090 (eDSAuthFailed)" or
// "… failed. (-14090, eDSAuthFailed)".
std::optional<const char*> directoryCodeReason(const QString& line) {
    static const QRegularExpression code(QStringLiteral(R"((?:DS Error: -\d+ \((eDS\w+)\)|\(-\d+, (eDS\w+)\))$)"));
    const QRegularExpressionMatch m = code.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    const QString name = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
    static const std::pair<const char*, const char*> names[] = {
        {"eDSAuthFailed", "error.reason.wrongPassword"},         {"eDSAuthBadPassword", "error.reason.wrongPassword"},
        {"eDSRecordNotFound", "error.reason.unknownAccount"},    {"eDSAuthUnknownUser", "error.reason.unknownAccount"},
        {"eDSPermissionError", "error.reason.permissionDenied"}, {"eDSServerTimeout", "error.reason.unreachable"},
        {"eDSCannotAccessSession", "error.reason.unreachable"},  {"eDSUnknownNodeName", "error.reason.unreachable"},
    };
    for (const auto& [known, key] : names)
        if (name == QLatin1String(known))
            return key;
    return std::nullopt;
}

std::optional<const char*> messageReason(const QString& message) {
    for (const Message& known : kMessages)
        if (message.compare(QLatin1String(known.text), Qt::CaseInsensitive) == 0)
            return known.key;
    return std::nullopt;
}

std::optional<const char*> reasonOfLine(const QString& line) {
    if (const std::optional<const char*> key = directoryCodeReason(line))
        return key;
    // A line that is the system's message and nothing else.
    if (const std::optional<const char*> key = messageReason(line))
        return key;
    const std::optional<Diagnostic> d = diagnosticOf(line);
    if (!d)
        return std::nullopt;
    // What a tool could not make in a folder: the folder is what the user chose, whatever the cause after it.
    static const QRegularExpression notCreated(
        QStringLiteral(R"(^(?:failed to create (?:directory|file) via template '.*'|cannot create (?:regular file|)"
                       R"(directory) '.*'): [^:]+$)"));
    if (notCreated.match(d->body).hasMatch())
        return "error.reason.folderNotWritable";
    static const QRegularExpression unknownName(
        QStringLiteral(
            R"(^(?:(?:unknown|no such) (?:user|group):? '?[^']*'?|Unable to translate '[^']*' to a UID/GID)$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (unknownName.match(d->body).hasMatch())
        return "error.reason.unknownName";
    // The directory's server refuses a connection; any other tool's refused connection is its own service's.
    if (d->message.compare(QLatin1String("Connection refused"), Qt::CaseInsensitive) == 0)
        return isDirectoryTool(d->tool) ? std::optional<const char*>("error.reason.unreachable") : std::nullopt;
    if (isDirectoryTool(d->tool) &&
        (d->message == QLatin1String("Authentication failed") || d->message == QLatin1String("Invalid credentials")))
        return "error.reason.wrongPassword";
    return messageReason(d->message);
}

} // namespace

std::optional<UiText> reasonIn(const QString& output) {
    // The first line that states a reason names it.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (const std::optional<const char*> key = reasonOfLine(line.trimmed()))
            return UiText::fromKey(QString::fromLatin1(*key));
    }
    return std::nullopt;
}

bool isPermissionRefusal(const QString& output) {
    const std::optional<UiText> reason = reasonIn(output);
    return reason && reason->key() == QLatin1String("error.reason.permissionDenied");
}

UiText describe(const QString& output) {
    const QString lines = output.trimmed();
    if (lines.isEmpty())
        return {};
    if (const std::optional<UiText> reason = reasonIn(lines))
        return UiText::list({*reason, UiText::toolOutput(lines)}, UiText::Join::lines);
    return UiText::toolOutput(lines);
}

UiText describe(const QString& output, const UiText& fallback) {
    const QString lines = output.trimmed();
    if (lines.isEmpty())
        return fallback;
    return UiText::list({reasonIn(lines).value_or(fallback), UiText::toolOutput(lines)}, UiText::Join::lines);
}

} // namespace ToolFailure
