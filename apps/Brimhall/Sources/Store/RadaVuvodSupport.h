// Small helpers shared by the store's action sources.
#pragma once

#include "Localization/LocalizedError.h"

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

using ::describeError;

} // namespace RadaVuvodSupport
