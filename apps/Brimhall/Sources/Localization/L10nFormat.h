// Fills the string tables' printf-style placeholders: "%@" takes a text, "%d" an integer, left to right.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <type_traits>

namespace L10nFormat {

// "%%" gives "%"; a placeholder without an argument left stays as written; extra arguments are ignored.
QString format(const QString& pattern, const QVariantList& arguments);

template <typename T> QVariant toArgument(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return QVariant(value);
    else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>)
        return QVariant(qlonglong(value));
    else if constexpr (std::is_integral_v<T>)
        return QVariant(qulonglong(value));
    else
        return QVariant(QString(value));
}

// format(t("log.luns.loaded"), 12, 7), format(t("computer.note.san"), name)
template <typename First, typename... Rest,
          typename = std::enable_if_t<!std::is_same_v<std::decay_t<First>, QVariantList>>>
QString format(const QString& pattern, const First& first, const Rest&... rest) {
    return format(pattern, QVariantList{toArgument(first), toArgument(rest)...});
}

} // namespace L10nFormat
