/*
 * Turns the text and exit status of a finished tool run into a message or a path. The two failure
 * functions go from the most specific explanation to the most general and always end in some
 * message, while the path search answers with nothing when no line fits. Masking of secrets
 * happens only in xsanctlFailureMessage; the other functions work on the text as they receive it.
 */
#include "Services/XsanOutputParser.h"

#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"
#include "Services/CvlabelParser.h"
#include "Services/RootFileWriter.h"

#include <QRegularExpression>

#include <algorithm>

namespace XsanOutputParser {

using TextRules::prefixCharacters;

// A refusal code in the error output wins over everything else; then only standard output is added
// below it, and the rest of the error output is left out. Without a code, error output comes
// before standard output, so the 800-character cut falls on the latter first.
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

// Standard output comes first here, the reverse of the failure message, and nothing is trimmed:
// "a\n" and "b" give "a\n\nb".
QString combinedOutput(const PrivilegedRunner::Result& result) {
    QStringList parts;
    if (!result.stdoutText.isEmpty())
        parts << result.stdoutText;
    if (!result.stderrText.isEmpty())
        parts << result.stderrText;
    return parts.join(QLatin1Char('\n'));
}

// A group that took no part in the match has a start of -1 and gives nothing, while one that
// matched no characters gives an empty string: on "a", the pattern "a(b)?" yields nothing and
// "a(b*)" yields "".
std::optional<QString> matchGroup(const QString& text, const QString& pattern) {
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch() || re.captureCount() < 1 || m.capturedStart(1) < 0)
        return std::nullopt;
    return m.captured(1);
}

// The order of the tests decides which message wins when the output holds several complaints:
// usage, privileges, label mismatch, unusable device, then the general failure.
UiText friendlyCvlabelError(const QString& output) {
    const QString text = output.trimmed();
    if (text.isEmpty())
        return UiText("lun.error.labelFailed");
    // Each complaint by the shape of a whole line, so that a label or device name holding the same words is none.
    static const QRegularExpression usage(QStringLiteral("^usage:[ \t]+(?:\\S*/)?cvlabel\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    // Anchored at both ends, apart from an optional "cvlabel:" prefix and one closing mark, so a
    // longer line that merely contains the phrase doesn't match.
    static const QRegularExpression privileges(
        QStringLiteral("^(?:cvlabel:[ \t]*)?insufficient administrative privileges[.!]?$"),
        QRegularExpression::CaseInsensitiveOption);
    // Blanks are trimmed from each line first because the patterns are anchored at its start; an
    // indented complaint would otherwise be missed.
    QStringList lines;
    for (const QString& line : TextRules::splitLines(text))
        if (const QString trimmed = TextRules::trimBlanks(line); !trimmed.isEmpty())
            lines << trimmed;
    const auto anyLine = [&lines](const auto& matches) { return std::any_of(lines.begin(), lines.end(), matches); };
    if (anyLine([](const QString& line) { return usage.match(line).hasMatch(); }))
        return UiText("lun.error.labelUsage");
    if (anyLine([](const QString& line) { return privileges.match(line).hasMatch(); }))
        return UiText("lun.error.labelPrivileges");
    // Mismatches are read from the whole text, not from the trimmed lines, and only the first is
    // reported.
    if (const QList<CvlabelParser::LabelMismatch> mismatches = CvlabelParser::labelMismatches(text);
        !mismatches.isEmpty()) {
        const CvlabelParser::LabelMismatch& first = mismatches.first();
        return UiText("lun.error.labelExpected", first.found, first.expected, first.expected);
    }
    if (anyLine(CvlabelParser::isUnusableDeviceLine))
        return UiText("lun.error.labelUnusable");
    return ToolFailure::describe(prefixCharacters(text, UiText::messageCharacters),
                                 UiText("lun.error.labelToolFailed"));
}

// The "saved at" form is tried over the whole output first, because the plain search starts at the
// earliest slash on a line: "and/or saved at /tmp/a.mobileconfig" would give it "/or saved at
// /tmp/a.mobileconfig".
std::optional<QString> profilePathInOutput(const QString& output) {
    // A path runs to the end of its line: a folder's name may hold blanks.
    if (const auto saved = matchGroup(output, QStringLiteral("saved at[ \\t]+(/[^\\n]*\\.mobileconfig)")))
        return saved;
    return matchGroup(output, QStringLiteral("(/[^\\n]*\\.mobileconfig)"));
}

} // namespace XsanOutputParser
