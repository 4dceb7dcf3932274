// Quota records as the Xsan quota tool reports them, the reading of size texts, and the quota service's error.
#pragma once

#include "Localization/LocalizedError.h"
#include "Localization/UiText.h"

#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>

// Raw values "user", "group", "directory".
enum class QuotaEntityKind { user, group, directory };
// Raw values "Under", "OverSoft", "OverHard", "NoLimit", "unknown".
enum class QuotaLimitStatus { under, overSoft, overHard, noLimit, unknown };

inline constexpr std::array<QuotaEntityKind, 3> quotaEntityKindAllCases{QuotaEntityKind::user, QuotaEntityKind::group,
                                                                        QuotaEntityKind::directory};
inline constexpr std::array<QuotaLimitStatus, 5> quotaLimitStatusAllCases{
    QuotaLimitStatus::under, QuotaLimitStatus::overSoft, QuotaLimitStatus::overHard, QuotaLimitStatus::noLimit,
    QuotaLimitStatus::unknown};

QString rawValue(QuotaEntityKind kind);
QString rawValue(QuotaLimitStatus status);
// Exact raw values only.

// A type word as the tool prints it, in any letter case: "user", "group", or "dir"/"directory"/"dqns".
// Not trimmed: " user" gives nothing.
std::optional<QuotaEntityKind> quotaEntityKindFromListType(const QString& word);
// A status word as the tool prints it, exact and case-sensitive ("Over" is the short form of OverSoft);
// anything else is unknown.
QuotaLimitStatus quotaLimitStatusFromRaw(const QString& word);

// "quotas.kind.user" ..., and the text a view renders in its language.
QString titleKey(QuotaEntityKind kind);
UiText title(QuotaEntityKind kind);
// The status's text; unknown is always "—".
UiText title(QuotaLimitStatus status);

size_t qHash(QuotaEntityKind kind, size_t seed = 0) noexcept;
size_t qHash(QuotaLimitStatus status, size_t seed = 0) noexcept;

// One quota of a volume. Limits and usage stay the tool's texts; QuotaSize reads them where a number is needed.
struct QuotaEntry {
    QUuid id; // new at every read, so entries of two listings never compare equal
    QuotaEntityKind kind = QuotaEntityKind::user;
    QString name; // user or group name, or the directory's path
    QString hardLimit;
    QString softLimit;
    QString gracePeriod;
    QString currentSize;
    QuotaLimitStatus status = QuotaLimitStatus::unknown;
    bool isFileCount = false;

    // Usage over the hard limit, else over the soft limit; none when neither is a non-zero size. Not clamped.
    std::optional<double> usageRatio() const;
    // The ratio as a whole percentage ("50%"), or "—" without a ratio.
    QString usagePercentText() const;

    bool operator==(const QuotaEntry&) const = default;
};

size_t qHash(const QuotaEntry& entry, size_t seed = 0);

namespace QuotaSize {

// "500M", "1.5g", "1024": a byte count with 1024-based unit letters K to P; none for anything unreadable,
// negative, or not below 2^64.
std::optional<std::uint64_t> parseBytes(const QString& text);

} // namespace QuotaSize

// What the quota service raises besides the privileged runner's own errors.
class QuotaServiceError : public LocalizedError {
public:
    enum class Kind { failed, snquotaMissing, volumeRequired, emptyName, optionLike, invalidLimit, invalidGrace };

    static QuotaServiceError failed(const UiText& message) { return QuotaServiceError(Kind::failed, message); }
    static QuotaServiceError snquotaMissing() { return QuotaServiceError(Kind::snquotaMissing); }
    static QuotaServiceError volumeRequired() { return QuotaServiceError(Kind::volumeRequired); }
    static QuotaServiceError emptyName() { return QuotaServiceError(Kind::emptyName); }
    // A volume or name the tool would read as an option.
    static QuotaServiceError optionLike() { return QuotaServiceError(Kind::optionLike); }
    static QuotaServiceError invalidLimit() { return QuotaServiceError(Kind::invalidLimit); }
    static QuotaServiceError invalidGrace() { return QuotaServiceError(Kind::invalidGrace); }

    UiText message() const override;

    Kind kind;
    UiText failure; // failed only

private:
    explicit QuotaServiceError(Kind kind, UiText failure = {}) : kind(kind), failure(std::move(failure)) {}
};
