/*
 * Builds the text fed to dscl's standard input, one line per command. script refuses line breaks,
 * drops the first word's dash and quotes each word through quoteWord. secretForms uses the same
 * escaping, so its forms match what the script contains.
 */
#include "Runner/DsclScript.h"

#include "Platform/SecureMemory.h"
#include "Runner/TextRules.h"

#include <algorithm>

namespace DsclScript {

namespace {

bool needsQuotes(const QString& word) {
    // An unquoted empty word would vanish between the joining spaces and shift the arguments after
    // it.
    return word.isEmpty() || std::any_of(word.begin(), word.end(), [](QChar c) {
               return c.isSpace() || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('\\');
           });
}

QString escaped(const QString& word) {
    QString out;
    out.reserve(word.size() + 2);
    for (QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace

QString quoteWord(const QString& word) {
    if (!needsQuotes(word))
        return word;
    return QLatin1Char('"') + escaped(word) + QLatin1Char('"');
}

std::optional<QByteArray> script(const QList<QStringList>& commands) {
    QString text;
    for (const QStringList& command : commands) {
        QStringList words;
        for (qsizetype i = 0; i < command.size(); ++i) {
            if (TextRules::containsLineBreak(command[i]))
                return std::nullopt;
            QString word = command[i];
            // Only the first word loses its dash; a later word such as "-x" is an argument and
            // stays whole.
            if (i == 0 && word.startsWith(QLatin1Char('-')))
                word.remove(0, 1);
            words << quoteWord(word);
        }
        text += words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    const QByteArray bytes = text.toUtf8();
    Platform::wipe(text); // it holds the passwords of the script
    return bytes;
}

QStringList secretForms(const QString& secret) {
    QStringList forms{secret};
    // The secret a"b gives a"b and a\"b; without quotes or backslashes there is one form.
    if (const QString inner = escaped(secret); inner != secret)
        forms << inner;
    return forms;
}

} // namespace DsclScript
