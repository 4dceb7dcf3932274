#include "Models/NavigationModel.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Models/EnumTable.h"
#include "Models/ModelHash.h"

#include <QRegularExpression>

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

constexpr EnumTable::Case<SANLogSeverity> kSeverityKeys[] = {
    {SANLogSeverity::info, "log.severity.info"},
    {SANLogSeverity::warning, "log.severity.warning"},
    {SANLogSeverity::error, "log.severity.error"},
};

struct GeneratedText {
    const char* chinese;
    const char* key;
};

// The Chinese texts the system itself writes into log entries, in the order they are tried.
constexpr GeneratedText kGeneratedTexts[] = {
    {"已刷新卷列表", "log.volumes.refreshed"},
    {"卷列表刷新失败", "log.volumes.refreshFailed"},
    {"LUN 刷新失败", "log.luns.refreshFailed"},
    {"LUN 扫描失败", "log.luns.scanFailed"},
    {"未找到存储标签组件", "log.luns.toolMissing"},
    {"列出 LUN 需要 Xsan 存储标签组件。本机可能尚未安装 Xsan。", "log.luns.toolMissingDetail"},
    {"需要管理员权限才能列出 LUN", "log.luns.needSudo"},
    {"请注销后重新登录以授予管理员权限，再刷新。", "log.luns.needSudoDetail"},
    {"无输出", "log.luns.noOutput"},
    {"未找到 Xsan 日志", "log.xsan.notFound"},
    {"未读到 /Library/Logs/Xsan 近期条目，统一日志最近 30 分钟亦无匹配（或查询超时）。", "log.xsan.notFoundDetail"},
    {"本机未部署 Xsan MDS / 工具链。卷与日志为空属正常现象。", "log.xsan.notFoundNoTools"},
    {"未发现 Xsan 卷", "log.volumes.none"},
    {"本机无 ACFS/Xsan 挂载。若尚未部署 MDS，此状态正常。", "log.volumes.noneDetail"},
};

bool isAsciiNumber(const QString& text) {
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The first match's two counts, group 1 first. \s and \d keep their Unicode meaning: a count written with
// non-ASCII digits matches, is refused by the conversion, and the text is shown as written.
std::optional<std::pair<qint64, qint64>> parseCounts(const QRegularExpression& pattern, const QString& text) {
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch() || match.capturedStart(1) < 0 || match.capturedStart(2) < 0)
        return std::nullopt;
    const QString first = match.captured(1);
    const QString second = match.captured(2);
    if (!isAsciiNumber(first) || !isAsciiNumber(second))
        return std::nullopt;
    bool firstOK = false;
    bool secondOK = false;
    const qint64 n = first.toLongLong(&firstOK, 10);
    const qint64 m = second.toLongLong(&secondOK, 10);
    if (!firstOK || !secondOK)
        return std::nullopt;
    return std::pair{n, m};
}

std::optional<std::pair<qint64, qint64>> parseLUNLoaded(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("已加载\\s+(\\d+)\\s+个 LUN[（(]已标记\\s+(\\d+)[）)]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return parseCounts(pattern, text);
}

std::optional<std::pair<qint64, qint64>> parseLUNScanned(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("已扫描\\s+(\\d+)\\s+个存储设备，其中\\s+(\\d+)\\s+个已标记"),
        QRegularExpression::UseUnicodePropertiesOption);
    return parseCounts(pattern, text);
}

} // namespace

QString rawValue(SANAsset asset) {
    return EnumTable::rawOf(kAssets, asset);
}
QString rawValue(SANLogSeverity severity) {
    return EnumTable::rawOf(kSeverities, severity);
}
std::optional<SANAsset> sanAssetFromRawValue(const QString& raw) {
    return EnumTable::caseOf(kAssets, raw);
}
std::optional<SANLogSeverity> sanLogSeverityFromRawValue(const QString& raw) {
    return EnumTable::caseOf(kSeverities, raw);
}

QString titleKey(SANAsset asset) {
    return QStringLiteral("asset.") + rawValue(asset);
}
QString title(SANAsset asset) {
    return LanguageManager::shared().t(titleKey(asset));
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
    return false;
}

QString SANLogEntry::localizeGeneratedText(const QString& text) {
    LanguageManager& lm = LanguageManager::shared();
    for (const GeneratedText& generated : kGeneratedTexts)
        if (text == QString::fromUtf8(generated.chinese))
            return lm.t(QString::fromLatin1(generated.key));
    if (const auto counts = parseLUNLoaded(text))
        return L10nFormat::format(lm.t(QStringLiteral("log.luns.loaded")), counts->first, counts->second);
    if (const auto counts = parseLUNScanned(text))
        return L10nFormat::format(lm.t(QStringLiteral("log.luns.loadedDetail")), counts->first, counts->second);
    return text;
}

QString SANLogEntry::localizedTitle() const {
    return localizeGeneratedText(title);
}
QString SANLogEntry::localizedDetail() const {
    return localizeGeneratedText(detail);
}

QString SANLogEntry::localizedSource() const {
    if (source == QStringLiteral("卷"))
        return LanguageManager::shared().t(QStringLiteral("log.source.volume"));
    if (source == QStringLiteral("统一日志"))
        return LanguageManager::shared().t(QStringLiteral("log.source.unified"));
    return source;
}

size_t qHash(const InspectorSelection& s, size_t seed) {
    seed = ModelHash::hashFields(seed, int(s.kind()));
    if (const auto id = s.id())
        seed = ModelHash::hashFields(seed, *id);
    return seed;
}

size_t qHash(const SANLogEntry& e, size_t seed) {
    return ModelHash::hashFields(seed, e.id, e.timestamp, e.severity, e.source, e.title, e.detail, e.relatedAsset);
}
