/*
 * Turns sidebar sections and log severities into raw texts, translation keys and hashes, and
 * decides which sections an inspector selection may stay in. The tables hold the texts: rawValue
 * looks them up, and the enum hashes and the section titles build on rawValue. An enumerator
 * without a row gives a null string and no error, so a new case needs a row in each table of its
 * type.
 */
#include "Models/NavigationModel.h"

#include "Models/EnumTable.h"
#include "Models/ModelHash.h"

namespace {

constexpr EnumTable::Case<SANAsset> kAssets[] = {
    {SANAsset::overview, "overview"},
    {SANAsset::logs, "logs"},
    {SANAsset::volumes, "volumes"},
    {SANAsset::quotas, "quotas"},
    {SANAsset::luns, "luns"},
    {SANAsset::computers, "computers"},
    {SANAsset::openDirectory, "openDirectory"},
    {SANAsset::fileManagement, "fileManagement"},
    {SANAsset::dns, "dns"},
};

constexpr EnumTable::Case<SANLogSeverity> kSeverities[] = {
    {SANLogSeverity::info, "信息"},
    {SANLogSeverity::warning, "警告"},
    {SANLogSeverity::error, "错误"},
};

// Severities need a table of their own for keys because their raw values are Chinese words; a
// section's key is simply "asset." plus its raw value.
constexpr EnumTable::Case<SANLogSeverity> kSeverityKeys[] = {
    {SANLogSeverity::info, "log.severity.info"},
    {SANLogSeverity::warning, "log.severity.warning"},
    {SANLogSeverity::error, "log.severity.error"},
};

} // namespace

QString rawValue(SANAsset asset) {
    return EnumTable::rawOf(kAssets, asset);
}
QString rawValue(SANLogSeverity severity) {
    return EnumTable::rawOf(kSeverities, severity);
}

QString titleKey(SANAsset asset) {
    return QStringLiteral("asset.") + rawValue(asset);
}
UiText title(SANAsset asset) {
    return UiText::fromKey(titleKey(asset));
}
QString titleKey(SANLogSeverity severity) {
    return EnumTable::rawOf(kSeverityKeys, severity);
}

bool showsInspector(SANAsset asset) {
    return asset != SANAsset::quotas && asset != SANAsset::fileManagement && asset != SANAsset::dns;
}

size_t qHash(SANAsset asset, size_t seed) noexcept {
    return qHash(rawValue(asset), seed);
}
size_t qHash(SANLogSeverity severity, size_t seed) noexcept {
    return qHash(rawValue(severity), seed);
}

std::optional<QUuid> InspectorSelection::id() const {
    if (m_kind == Kind::none)
        return std::nullopt;
    return m_id;
}

// Asking for Kind::none gives nothing even when the selection is empty; otherwise the null
// identifier stored for it would come back as if it named an object.
std::optional<QUuid> InspectorSelection::id(Kind kind) const {
    if (m_kind != kind || kind == Kind::none)
        return std::nullopt;
    return m_id;
}

bool InspectorSelection::belongsTo(SANAsset asset) const {
    switch (m_kind) {
    case Kind::none:
        return true;
    case Kind::volume:
        return asset == SANAsset::volumes;
    case Kind::lun:
        return asset == SANAsset::luns || asset == SANAsset::volumes;
    case Kind::computer:
        return asset == SANAsset::computers;
    case Kind::file:
        return asset == SANAsset::fileManagement;
    case Kind::directoryUser:
    case Kind::directoryGroup:
        return asset == SANAsset::openDirectory;
    case Kind::log:
        return asset == SANAsset::logs;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new kind is not handled.
    return false;
}

size_t qHash(const InspectorSelection& s, size_t seed) {
    seed = ModelHash::hashFields(seed, int(s.kind()));
    // An empty selection is hashed by its kind alone.
    if (const auto id = s.id())
        seed = ModelHash::hashFields(seed, *id);
    return seed;
}

size_t qHash(const SANLogEntry& e, size_t seed) {
    return ModelHash::hashFields(seed, e.id, e.timestamp, e.severity, e.source, e.title, e.detail, e.relatedAsset);
}
