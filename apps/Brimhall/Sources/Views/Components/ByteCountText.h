// Byte counts as the storage screens show them: 1024-based units with the usual unit names.
#pragma once

#include <QString>

namespace ByteCountText {

// "Zero KB", "512 bytes", "2 KB", "1.5 MB", "9.31 GB": whole kilobytes, one decimal for megabytes, two above;
// trailing zeros dropped; in Chinese "零 KB", "1 字节", "512 字节". Counts of 2^63 bytes or more are shown as the
// largest signed 64-bit count.
QString format(quint64 bytes);
// `bytes` of a volume or pool whose capacity is `capacity`; a capacity of zero is one not known yet (a volume
// started but not mounted), and every count of it reads "—".
QString formatOf(quint64 bytes, quint64 capacity);

} // namespace ByteCountText
