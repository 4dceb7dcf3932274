/*
 * Recognises a finished text by its wording in the opposite language and rebuilds it in the
 * requested one. The table's rows are compiled once, on first use, into literal pieces,
 * placeholder kinds and a regular expression; that read-only list is the only shared state here.
 * localizedAt() tries the rows in order, rewrite() matches one and refills the target wording, and
 * carried() converts each captured parameter. Nested messages and list items go back through
 * localizedAt() one level deeper, and a text that no row accepts returns unchanged.
 */
#include "Localization/GeneratedText.h"

#include "Localization/L10nTable.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include <optional>
#include <vector>

namespace {

// Decides what carried() does with a capture: a value passes through, a number is checked and
// printed again, a message or list is looked up in the table once more.
enum class Slot { value, number, message, list };

// One language's wording of a row: the literal pieces around its placeholders and the expression that recognises it.
struct Wording {
    QStringList pieces; // one more than placeholders
    QList<Slot> placeholders;
    QRegularExpression pattern;
    // False for a custom pattern: a text it recognises need not begin or end with the pieces, so
    // rewrite() skips its prefix and suffix test.
    bool anchored = true;
};

struct CompiledRow {
    Wording zh;
    Wording en;
};

// Messages inside messages go no deeper than this; a longer chain is shown as it is.
constexpr int kMaxDepth = 4;

std::optional<Slot> slotOf(QChar c) {
    switch (c.unicode()) {
    case '@':
        return Slot::value;
    case 'd':
        return Slot::number;
    case 'm':
        return Slot::message;
    case 'l':
        return Slot::list;
    default:
        return std::nullopt;
    }
}

// Splits a wording at its placeholders while building the matching expression. "Disk %@ has %d"
// gives the pieces "Disk ", " has " and an empty last one, the slots value and number, and one
// capture group for each slot.
Wording parse(const QString& text, const char* customPattern) {
    Wording w;
    QString piece;
    QString expression;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const std::optional<Slot> slot =
            text.at(i) == QLatin1Char('%') && i + 1 < text.size() ? slotOf(text.at(i + 1)) : std::nullopt;
        // A '%' at the end or before another character is ordinary text, so "50%" stays one
        // literal piece.
        if (!slot) {
            piece.append(text.at(i));
            continue;
        }
        expression += QRegularExpression::escape(piece);
        // The lazy group stops at the first point where the rest still fits: "%@: %@" against "a:
        // b: c" captures "a" and "b: c".
        expression += *slot == Slot::number ? QStringLiteral("(-?[0-9]+)") : QStringLiteral("(.*?)");
        w.pieces << piece;
        w.placeholders << *slot;
        piece.clear();
        ++i;
    }
    // Added even when empty, because rewrite() reads the piece after each placeholder.
    w.pieces << piece;
    expression += QRegularExpression::escape(piece);
    if (customPattern) {
        // A custom pattern needs one capture group for each placeholder, in the wording's order,
        // since rewrite() reads them by position. The option widens classes such as \s and \d to
        // Unicode, so a captured number may hold digits that carried() refuses.
        w.pattern =
            QRegularExpression(QString::fromUtf8(customPattern), QRegularExpression::UseUnicodePropertiesOption);
        w.anchored = false;
    } else {
        // The whole text must match, and the dot also takes line breaks, so a parameter may span
        // several lines.
        w.pattern = QRegularExpression(QRegularExpression::anchoredPattern(expression),
                                       QRegularExpression::DotMatchesEverythingOption);
    }
    return w;
}

const std::vector<CompiledRow>& compiledRows() {
    static const std::vector<CompiledRow> compiled = [] {
        std::vector<CompiledRow> out;
        for (const GeneratedTextRow& row : GeneratedText::rows()) {
            // A key absent from a string table yields an empty wording, which drops the row below.
            // Kept rows stay in table order, on which the first-match rule depends.
            const QString key = row.key ? QString::fromLatin1(row.key) : QString();
            const QString zh = row.key ? L10nTable::zh().value(key) : QString::fromUtf8(row.zh);
            const QString en = row.key ? L10nTable::en().value(key) : QString::fromUtf8(row.en);
            CompiledRow c{parse(zh, row.zhPattern), parse(en, nullptr)};
            // Both wordings must carry the same placeholders in the same order, or parameters would change places.
            if (c.zh.placeholders == c.en.placeholders && !zh.isEmpty() && !en.isEmpty())
                out.push_back(std::move(c));
        }
        return out;
    }();
    return compiled;
}

// Declared ahead because carried() calls it for nested messages while it reaches carried() through
// rewrite().
QString localizedAt(const QString& text, AppLanguage language, int depth);

QString listSeparator(AppLanguage language) {
    return language == AppLanguage::english ? QStringLiteral(", ") : QStringLiteral("、");
}

AppLanguage otherLanguage(AppLanguage language) {
    return language == AppLanguage::english ? AppLanguage::zhHans : AppLanguage::english;
}

// A captured parameter in the target language; none when a number is not a plain decimal that fits.
std::optional<QString> carried(const QString& captured, Slot slot, AppLanguage language, int depth) {
    switch (slot) {
    case Slot::value:
        return captured;
    case Slot::number: {
        // Checked before the conversion because a custom pattern may capture more than ASCII
        // digits and a minus sign.
        for (QChar c : captured)
            if (c != QLatin1Char('-') && (c < QLatin1Char('0') || c > QLatin1Char('9')))
                return std::nullopt;
        bool ok = false;
        const qint64 n = captured.toLongLong(&ok, 10);
        // Printing the parsed number normalises it: "007" becomes "7". One that does not fit 64
        // bits gives none, which refuses the row.
        return ok ? std::optional<QString>(QString::number(n)) : std::nullopt;
    }
    case Slot::message:
        return localizedAt(captured, language, depth + 1);
    case Slot::list: {
        // The captured list still has the source language's separator: for English, "甲、乙" is split
        // at "、", each item is looked up by itself, and the results are joined with ", ". An
        // unknown item keeps its text.
        QStringList items = captured.split(listSeparator(otherLanguage(language)));
        for (QString& item : items)
            item = localizedAt(item, language, depth + 1);
        return items.join(listSeparator(language));
    }
    }
    return captured;
}

std::optional<QString> rewrite(const QString& text, const Wording& from, const Wording& to, AppLanguage language,
                               int depth) {
    // Cheap refusal before the expression runs: most rows differ in their first or last words.
    if (from.anchored && (!text.startsWith(from.pieces.first()) || !text.endsWith(from.pieces.last())))
        return std::nullopt;
    const QRegularExpressionMatch match = from.pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The result is built from the target's pieces and the captures alone, so text outside an
    // unanchored match does not appear in it.
    QString result = to.pieces.first();
    for (qsizetype i = 0; i < to.placeholders.size(); ++i) {
        // A group that took no part in the match starts at -1; the row is then refused rather than
        // filled with nothing.
        if (match.capturedStart(int(i + 1)) < 0)
            return std::nullopt;
        const std::optional<QString> value =
            carried(match.captured(int(i + 1)), to.placeholders.at(i), language, depth);
        // One refused parameter refuses the whole row, and localizedAt() moves on to the next.
        if (!value)
            return std::nullopt;
        result += *value + to.pieces.at(i + 1);
    }
    return result;
}

QString localizedAt(const QString& text, AppLanguage language, int depth) {
    // The outermost text has depth 0, so depths 0 to 4 are looked up and a message at depth 5 is
    // returned as it stands.
    if (text.isEmpty() || depth > kMaxDepth)
        return text;
    const bool toEnglish = language == AppLanguage::english;
    for (const CompiledRow& row : compiledRows()) {
        const Wording& from = toEnglish ? row.zh : row.en;
        const Wording& to = toEnglish ? row.en : row.zh;
        if (const std::optional<QString> shown = rewrite(text, from, to, language, depth))
            return *shown;
        // A text recognised by pattern comes back in its table wording in Chinese too.
        if (!toEnglish && !row.zh.anchored)
            if (const std::optional<QString> shown = rewrite(text, row.zh, row.zh, language, depth))
                return *shown;
    }
    return text;
}

} // namespace

namespace GeneratedText {

QString localized(const QString& text) {
    return localized(text, LanguageManager::shared().language());
}

QString localized(const QString& text, AppLanguage language) {
    return localizedAt(text, language, 0);
}

} // namespace GeneratedText
