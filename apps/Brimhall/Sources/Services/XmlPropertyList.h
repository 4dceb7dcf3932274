// XML property lists read from text as a stream, with values as readPropertyList gives them (texts, lists, maps,
// numbers, booleans, dates, data). A list at the root can be taken one element at a time, so a document of many
// records is never held whole as values.
#pragma once

#include <QStringView>
#include <QVariant>

#include <functional>
#include <optional>

namespace XmlPropertyList {

// The document's one value; nothing when the text is no XML property list.
std::optional<QVariant> read(QStringView text);

// Each element of the document's root list, in order, handed to `take` and dropped before the next is read. False
// when the text is no XML property list whose root is a list (elements already taken stay taken).
bool forEachElement(QStringView text, const std::function<void(const QVariant&)>& take);

} // namespace XmlPropertyList
