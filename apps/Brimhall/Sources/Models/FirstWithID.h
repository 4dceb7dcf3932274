// Looking up a value of a list by its identity.
#pragma once

#include <QList>
#include <QUuid>

#include <optional>

// The first element whose `id` equals the given one.
template <typename T> std::optional<T> firstWithID(const QList<T>& items, const QUuid& id) {
    for (const T& item : items)
        if (item.id == id)
            return item;
    return std::nullopt;
}
