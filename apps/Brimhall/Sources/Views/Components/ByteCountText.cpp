#include "Views/Components/ByteCountText.h"

#include "Localization/UiText.h"
#include "Views/Components/Dash.h"

#include <cmath>
#include <limits>

namespace ByteCountText {

QString format(quint64 bytes) {
    // The platform's formatter takes a signed count.
    const quint64 count = std::min<quint64>(bytes, quint64(std::numeric_limits<qint64>::max()));
    // The words follow the interface language, as the platform's formatter does; the unit names stay.
    if (count == 0)
        return UiText("bytes.zero").render();
    if (count == 1)
        return UiText("bytes.one").render();
    if (count < 1024)
        return UiText("bytes.count", count).render();

    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(count) / 1024.0;
    int unit = 0;
    while (value >= 1024.0 && unit < 5) {
        value /= 1024.0;
        ++unit;
    }
    const int decimals = unit == 0 ? 0 : (unit == 1 ? 1 : 2);
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(value * scale) / scale;
    // Rounding may reach the next unit (1023.99 KB is 1 MB).
    if (rounded >= 1024.0 && unit < 5) {
        rounded = std::round(rounded / 1024.0 * 100.0) / 100.0;
        ++unit;
    }
    QString digits = QString::number(rounded, 'f', unit == 0 ? 0 : (unit == 1 ? 1 : 2));
    if (digits.contains(QLatin1Char('.'))) {
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        if (digits.endsWith(QLatin1Char('.')))
            digits.chop(1);
    }
    return digits + QLatin1Char(' ') + QLatin1String(units[unit]);
}

QString formatOf(quint64 bytes, quint64 capacity) {
    return capacity == 0 ? kDash : format(bytes);
}

} // namespace ByteCountText
