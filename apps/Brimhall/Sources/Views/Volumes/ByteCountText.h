// Byte counts as the storage screens show them: 1024-based units with the usual unit names.
#pragma once

#include <QString>

namespace ByteCountText {

// "Zero KB", "512 bytes", "2 KB", "1.5 MB", "9.31 GB": whole kilobytes, one decimal for megabytes, two above;
// trailing zeros dropped; in Chinese "零 KB", "1 字节", "512 字节". Counts of 2^63 bytes or more are shown as the
// largest signed 64-bit count.
QString format(quint64 bytes);

} // namespace ByteCountText
