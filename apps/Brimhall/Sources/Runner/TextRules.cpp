/*
 * Stateless text helpers for tool output, paths, shell words and host names. Output is cut by
 * splitLines, trimmed and then sorted by the caller's test in readByShape. The trimming functions
 * share one loop and differ only in what they count as blank, and both UTF-8 functions rest on the
 * same strict decoder.
 */
#include "Runner/TextRules.h"

#include "Localization/UiText.h"
#include "Platform/SecureMemory.h"

#include <QStringDecoder>

#include <algorithm>

namespace TextRules {

namespace {

bool decodeStrictly(const QByteArray& bytes, QString& text) {
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call. A leading byte order mark is dropped from the text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder(bytes);
    return !decoder.hasError();
}

template <class Blank> QString trimmedWhere(const QString& text, Blank blank) {
    qsizetype b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    // Stopping at b keeps the length from going negative when the whole text is blank; the result
    // is then empty.
    while (e > b && blank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

} // namespace

bool isLineBreak(QChar c) {
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

bool containsLineBreak(const QString& text) {
    return std::any_of(text.begin(), text.end(), isLineBreak);
}

QStringList splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (!isLineBreak(text[i]))
            continue;
        // Empty lines are dropped, so positions in the list are not line numbers of the text.
        if (i > start)
            lines << text.mid(start, i - start);
        // CR LF counts as one break: in "a\r\nb" the break at 1 moves i to 2, and the next line
        // starts at 3.
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

// The test sees the trimmed line, and trimmed lines are what both lists hold, each in output
// order.
ShapedLines readByShape(const QString& output, const std::function<bool(const QString& line)>& valid) {
    ShapedLines read;
    for (const QString& raw : splitLines(output)) {
        const QString line = trimBlanks(raw);
        if (line.isEmpty())
            continue;
        (valid(line) ? read.lines : read.diagnostics) << line;
    }
    return read;
}

QString lastPathComponent(const QString& path) {
    QString p = path;
    // The size check keeps the root: "//" shrinks to "/", while "/usr/lib//" shrinks to "/usr/lib"
    // and gives "lib". Without a slash, lastIndexOf is -1 and the whole text is returned.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    if (p == QLatin1String("/"))
        return p;
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

QString shellQuote(const QString& text) {
    // A quote cannot be escaped inside single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'. Empty text becomes '', still one
    // argument.
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

QString trimBlanks(const QString& text) {
    // Separator_Space takes in the no-break space too, but not line breaks, which stay.
    return trimmedWhere(text, [](QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; });
}

QString trimSpacesTabs(const QString& text) {
    return trimmedWhere(text, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

QString trimWhiteSpace(const QString& text) {
    return trimmedWhere(text, [](QChar c) { return c.isSpace() || isLineBreak(c); });
}

QString prefixCharacters(const QString& text, int count) {
    return UiText::prefixCharacters(text, count);
}

bool hasControlCharacter(const QString& text) {
    // Tab, CR and LF count as control characters; the line separator U+2028 does not.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    QString text;
    if (!decodeStrictly(bytes, text))
        return std::nullopt;
    return text;
}

bool isValidUtf8(const QByteArray& bytes) {
    QString text;
    const bool valid = decodeStrictly(bytes, text);
    Platform::wipe(text);
    return valid;
}

namespace {

bool isLetterMarkOrNumber(uint scalar) {
    // Marks are accepted so that a letter written as base plus combining accent passes; an
    // underscore is punctuation and fails.
    switch (QChar::category(char32_t(scalar))) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

std::optional<UiText> hostNameRefusal(const QString& name) {
    if (name.isEmpty())
        return UiText("hostName.error.empty");
    // Checked by code point: the halves of a surrogate pair, taken singly, have no letter category
    // and would be refused.
    const QList<uint> scalars = name.toUcs4();
    if (!std::all_of(scalars.begin(), scalars.end(),
                     [](uint s) { return s == '.' || s == '-' || isLetterMarkOrNumber(s); }))
        return UiText("hostName.error.invalid");
    // The order decides which message is given: ".." is reported as a leading dot, "a..b" as an
    // empty label.
    if (name.startsWith(QLatin1Char('.')))
        return UiText("hostName.error.leadingDot");
    if (name.endsWith(QLatin1Char('.')))
        return UiText("hostName.error.trailingDot");
    if (name.contains(QStringLiteral("..")))
        return UiText("hostName.error.emptyLabel");
    if (name.startsWith(QLatin1Char('-')))
        return UiText("hostName.error.leadingHyphen");
    return std::nullopt;
}

} // namespace TextRules
