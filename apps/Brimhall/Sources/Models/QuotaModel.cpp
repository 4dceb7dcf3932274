/*
 * Converts the quota tool's words and size texts into enumerations, numbers and display texts.
 * QuotaSize::parseBytes is the one reader of sizes: usageRatio calls it for limits and usage, and
 * usagePercentText formats that ratio. Unreadable input never raises an error here; it becomes an
 * empty optional, the unknown status or a dash. QuotaServiceError at the end picks the message for
 * each kind of failure.
 */
#include "Models/QuotaModel.h"

#include "Models/EnumTable.h"
#include "Models/ModelHash.h"

#include <QByteArray>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#ifdef __APPLE__
#include <xlocale.h>
#endif

namespace {

constexpr EnumTable::Case<QuotaEntityKind> kKinds[] = {
    {QuotaEntityKind::user, "user"},
    {QuotaEntityKind::group, "group"},
    {QuotaEntityKind::directory, "directory"},
};

constexpr EnumTable::Case<QuotaLimitStatus> kStatuses[] = {
    {QuotaLimitStatus::under, "Under"},       {QuotaLimitStatus::overSoft, "OverSoft"},
    {QuotaLimitStatus::overHard, "OverHard"}, {QuotaLimitStatus::noLimit, "NoLimit"},
    {QuotaLimitStatus::unknown, "unknown"},
};

// The C library's reading of a floating-point number, whatever the process's locale.
std::optional<double> readWholeNumber(const QByteArray& text) {
    // strtod skips leading white space by itself, so it is refused here. Empty text is refused
    // too, which covers a lone unit such as "K" once parseBytes has cut the letter off.
    if (text.isEmpty() || std::isspace(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    // Created on the first call and kept for the life of the process. It fixes the decimal
    // separator as a point, so "1.5" reads the same under a locale that uses a comma.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char* end = nullptr;
    const double value = strtod_l(text.constData(), &end, cLocale);
    // The whole text must be consumed: "500 M" arrives as "500 " without its unit, the trailing
    // space stays unread, and the size is rejected.
    if (end != text.constData() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

QString rawValue(QuotaEntityKind kind) {
    return EnumTable::rawOf(kKinds, kind);
}
QString rawValue(QuotaLimitStatus status) {
    return EnumTable::rawOf(kStatuses, status);
}

std::optional<QuotaEntityKind> quotaEntityKindFromListType(const QString& word) {
    const QString lower = word.toLower();
    if (lower == QLatin1String("user"))
        return QuotaEntityKind::user;
    if (lower == QLatin1String("group"))
        return QuotaEntityKind::group;
    if (lower == QLatin1String("dir") || lower == QLatin1String("directory") || lower == QLatin1String("dqns"))
        return QuotaEntityKind::directory;
    return std::nullopt;
}

QuotaLimitStatus quotaLimitStatusFromRaw(const QString& word) {
    if (word == QLatin1String("Under"))
        return QuotaLimitStatus::under;
    if (word == QLatin1String("OverSoft") || word == QLatin1String("Over"))
        return QuotaLimitStatus::overSoft;
    if (word == QLatin1String("OverHard"))
        return QuotaLimitStatus::overHard;
    if (word == QLatin1String("NoLimit"))
        return QuotaLimitStatus::noLimit;
    return QuotaLimitStatus::unknown;
}

QString titleKey(QuotaEntityKind kind) {
    return QStringLiteral("quotas.kind.") + rawValue(kind);
}

UiText title(QuotaEntityKind kind) {
    return UiText::fromKey(titleKey(kind));
}

UiText title(QuotaLimitStatus status) {
    switch (status) {
    case QuotaLimitStatus::under:
        return UiText("quotas.status.under");
    case QuotaLimitStatus::overSoft:
        return UiText("quotas.status.overSoft");
    case QuotaLimitStatus::overHard:
        return UiText("quotas.status.overHard");
    case QuotaLimitStatus::noLimit:
        return UiText("quotas.status.noLimit");
    case QuotaLimitStatus::unknown:
        break;
    }
    return UiText::raw(QStringLiteral("—"));
}

size_t qHash(QuotaEntityKind kind, size_t seed) noexcept {
    return qHash(rawValue(kind), seed);
}
size_t qHash(QuotaLimitStatus status, size_t seed) noexcept {
    return qHash(rawValue(status), seed);
}

std::optional<double> QuotaEntry::usageRatio() const {
    // A hard limit that is unreadable or zero gives way to the soft one: hard "0", soft "10G" and
    // usage "5G" give 0.5.
    std::optional<std::uint64_t> limit = QuotaSize::parseBytes(hardLimit);
    if (!limit || *limit == 0)
        limit = QuotaSize::parseBytes(softLimit);
    if (!limit || *limit == 0)
        return std::nullopt;
    // Unreadable usage counts as zero, so with a usable limit the result is 0 and not an empty
    // optional.
    const std::uint64_t usage = QuotaSize::parseBytes(currentSize).value_or(0);
    return double(usage) / double(*limit);
}

QString QuotaEntry::usagePercentText() const {
    const std::optional<double> ratio = usageRatio();
    if (!ratio)
        return QStringLiteral("—");
    // Usage above the limit passes 100: "3G" against "2G" is a ratio of 1.5 and shows as "150%".
    const double percent = std::round(*ratio * 100.0);
    // Beyond a 64-bit whole number the digits of the double itself are shown.
    if (std::fabs(percent) < 9.2e18)
        return QString::number(static_cast<qint64>(percent)) + QLatin1Char('%');
    return QString::number(percent, 'f', 0) + QLatin1Char('%');
}

size_t qHash(const QuotaEntry& entry, size_t seed) {
    return ModelHash::hashFields(seed, entry.id, rawValue(entry.kind), entry.name, entry.hardLimit, entry.softLimit,
                                 entry.gracePeriod, entry.currentSize, rawValue(entry.status), entry.isFileCount);
}

namespace QuotaSize {

std::optional<std::uint64_t> parseBytes(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    if (trimmed == QLatin1String("0"))
        return 0;
    QString number = trimmed.toUpper();
    double multiplier = 1;
    static const QString units = QStringLiteral("KMGTP");
    // The letter's position plus one is the power of 1024. For "1.5g" the upper-cased G sits at
    // index 2, so the multiplier is 1024^3 and the result 1610612736. Without a letter the number
    // is plain bytes.
    if (const qsizetype unit = units.indexOf(number.back()); unit >= 0) {
        number.chop(1);
        multiplier = std::pow(1024.0, double(unit + 1));
    }
    const std::optional<double> value = readWholeNumber(number.toUtf8());
    // A NaN passes this comparison, since NaN < 0 is false; the isfinite check below rejects it
    // together with infinity.
    if (!value || *value < 0)
        return std::nullopt;
    // Fractions of a byte are dropped: "0.3K" is 307.2 and becomes 307.
    const double bytes = std::trunc(*value * multiplier);
    // 2^64 is exactly representable; every double below it converts without overflow.
    if (!std::isfinite(bytes) || bytes >= 18446744073709551616.0)
        return std::nullopt;
    return static_cast<std::uint64_t>(bytes);
}

} // namespace QuotaSize

UiText QuotaServiceError::message() const {
    switch (kind) {
    case Kind::failed:
        // The only kind whose text comes from the caller; the others map to fixed translation
        // keys.
        return failure;
    case Kind::snquotaMissing:
        return UiText("quotas.error.noTool");
    case Kind::volumeRequired:
        return UiText("quotas.error.volumeRequired");
    case Kind::emptyName:
        return UiText("quotas.error.emptyName");
    case Kind::optionLike:
        return UiText("quotas.error.optionLike");
    case Kind::invalidLimit:
        return UiText("quotas.error.invalidLimit");
    case Kind::invalidGrace:
        return UiText("quotas.error.invalidGrace");
    }
    return failure;
}
