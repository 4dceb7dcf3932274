#include "Runner/ToolFailure.h"

#include <QRegularExpression>

namespace ToolFailure {

namespace {

struct Rule {
    const char* pattern;
    const char* key;
};

// First match wins: a failed folder creation names the cause after it, but the folder is what the user chose.
const Rule kRules[] = {
    {R"(eDSAuthFailed|-14090\b|eDSAuthBadPassword|Authentication failed|Invalid credentials)",
     "error.reason.wrongPassword"},
    {R"(eDSRecordNotFound|-14136\b|eDSAuthUnknownUser)", "error.reason.unknownAccount"},
    {R"(unknown (user|group)|no such (user|group)|Unable to translate '.*' to a UID/GID)", "error.reason.unknownName"},
    {R"(Cannot assign requested address|EADDRNOTAVAIL)", "error.reason.addressNotAvailable"},
    {R"(Address already in use|EADDRINUSE)", "error.reason.addressInUse"},
    {R"(failed to create (directory|file)|cannot create (directory|regular file)|Read-only file system)",
     "error.reason.folderNotWritable"},
    {R"(No space left on device)", "error.reason.noSpace"},
    {R"(Permission denied|Operation not permitted|eDSPermissionError|-14120\b)", "error.reason.permissionDenied"},
    {R"(No such file or directory)", "error.reason.missing"},
    {R"(Connection refused|eDSServerTimeout|eDSCannotAccessSession|eDSUnknownNodeName|-14009\b)",
     "error.reason.unreachable"},
};

} // namespace

std::optional<UiText> reasonIn(const QString& output) {
    for (const Rule& rule : kRules) {
        const QRegularExpression re(QString::fromLatin1(rule.pattern), QRegularExpression::CaseInsensitiveOption);
        if (re.match(output).hasMatch())
            return UiText::fromKey(QString::fromLatin1(rule.key));
    }
    return std::nullopt;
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
