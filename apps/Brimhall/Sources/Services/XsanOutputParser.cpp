#include "Services/XsanOutputParser.h"

#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"
#include "Services/RootFileWriter.h"

#include <QRegularExpression>

namespace XsanOutputParser {

using TextRules::prefixCharacters;

UiText xsanctlFailureMessage(const PrivilegedRunner::Result& result, const SecretMask& secrets) {
    // A root script that stopped on purpose says why by a code; the tool's own output follows as it was written.
    if (const std::optional<UiText> refusal = RootFileWriter::refusalIn(result.stderrText)) {
        const QString output = secrets.apply(result.stdoutText.trimmed());
        return output.isEmpty()
                   ? *refusal
                   : UiText::list({*refusal, UiText::toolOutput(prefixCharacters(output, 800))}, UiText::Join::lines);
    }
    QStringList parts;
    for (const QString& s : {result.stderrText.trimmed(), result.stdoutText.trimmed()})
        if (!s.isEmpty())
            parts << s;
    // Masked before the cut, so that no cut-off piece of a secret stays readable.
    const QString joined = secrets.apply(parts.join(QLatin1Char('\n')));
    if (!joined.isEmpty())
        return ToolFailure::describe(prefixCharacters(joined, 800));
    return UiText("error.operationExit", result.exitCode);
}

QString combinedOutput(const PrivilegedRunner::Result& result) {
    QStringList parts;
    if (!result.stdoutText.isEmpty())
        parts << result.stdoutText;
    if (!result.stderrText.isEmpty())
        parts << result.stderrText;
    return parts.join(QLatin1Char('\n'));
}

std::optional<QString> matchGroup(const QString& text, const QString& pattern) {
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || re.captureCount() < 1 || m.capturedStart(1) < 0)
        return std::nullopt;
    return m.captured(1);
}

UiText friendlyCvlabelError(const QString& output) {
    const QString text = output.trimmed();
    if (text.isEmpty())
        return UiText("lun.error.labelFailed");
    if (text.contains(QStringLiteral("Usage:"), Qt::CaseInsensitive))
        return UiText("lun.error.labelUsage");
    if (text.contains(QStringLiteral("insufficient administrative"), Qt::CaseInsensitive))
        return UiText("lun.error.labelPrivileges");
    if (const auto expected = matchGroup(text, QStringLiteral("expected\\s*<([^>]+)>"))) {
        if (const auto found = matchGroup(text, QStringLiteral("found\\s*<([^>]+)>")))
            return UiText("lun.error.labelExpected", *found, *expected, *expected);
    }
    if (text.contains(QStringLiteral("Unusable"), Qt::CaseInsensitive))
        return UiText("lun.error.labelUnusable");
    return UiText::raw(prefixCharacters(text, 400));
}

std::optional<QString> profilePathInOutput(const QString& output) {
    // A path runs to the end of its line: a folder's name may hold blanks.
    if (const auto saved = matchGroup(output, QStringLiteral("saved at[ \\t]+(/[^\\n]*\\.mobileconfig)")))
        return saved;
    return matchGroup(output, QStringLiteral("(/[^\\n]*\\.mobileconfig)"));
}

} // namespace XsanOutputParser
