// Zeroing of secrets held in Qt buffers before they are released.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Platform {

// Overwrites the bytes in place (shared copies included) with zeros, then empties the value.
void wipe(QByteArray& bytes);
void wipe(QString& text);

} // namespace Platform
