// Small helpers shared by the store's action sources.
#pragma once

#include "Platform/LocalizedError.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>

namespace RadaVuvodSupport {

// The first element whose `id` equals the given one.
template <typename T> std::optional<T> firstWithID(const QList<T>& items, const QUuid& id) {
    for (const T& item : items)
        if (item.id == id)
            return item;
    return std::nullopt;
}

// The readable description of a caught error, as the status line shows it.
inline QString describeError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const LocalizedError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

} // namespace RadaVuvodSupport
