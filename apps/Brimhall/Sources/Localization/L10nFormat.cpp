/*
 * Fills the placeholders in one pass from left to right. Inserted text is not scanned again, so a
 * '%' inside an argument stays literal.
 */
#include "Localization/L10nFormat.h"

namespace L10nFormat {

QString format(const QString& pattern, const QVariantList& arguments) {
    QString result;
    result.reserve(pattern.size() + 16 * arguments.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c != QLatin1Char('%') || i + 1 >= pattern.size()) {
            result.append(c);
            continue;
        }
        const QChar spec = pattern.at(i + 1);
        if (spec == QLatin1Char('%')) {
            result.append(QLatin1Char('%'));
            // Skips the second '%', so "%%d" gives "%d" and takes no argument.
            ++i;
        } else if ((spec == QLatin1Char('@') || spec == QLatin1Char('d')) && next < arguments.size()) {
            const QVariant& argument = arguments.at(next++);
            // Unsigned values have their own branch below, as those above the signed 64-bit
            // maximum would not survive toLongLong().
            if (spec == QLatin1Char('@'))
                result.append(argument.toString());
            else if (argument.typeId() == QMetaType::ULongLong)
                result.append(QString::number(argument.toULongLong()));
            else
                result.append(QString::number(argument.toLongLong()));
            ++i;
        } else {
            // Only the '%' is copied here; the next round handles the character after it.
            result.append(c);
        }
    }
    return result;
}

} // namespace L10nFormat
