// Qt strings in tests: readable failure output, and string lists written as C string lists.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

inline QStringList strings(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* s : list)
        out << QString::fromUtf8(s);
    return out;
}

inline QList<QStringList> stringLists(std::initializer_list<std::initializer_list<const char*>> lists) {
    QList<QStringList> out;
    for (const auto& list : lists)
        out << strings(list);
    return out;
}
