// Volume start, stop and creation through xsanctl, with cvadmin's activation step.
#include "Services/LiveXsanBackend.h"

#include "Platform/SystemRoot.h"
#include "Services/BackendError.h"
#include "Services/TextRules.h"
#include "Services/XsanCLI.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

namespace {

constexpr double kVolumeRunTimeout = 60;
constexpr double kActivationTimeout = 30;
constexpr double kAddVolumeTimeout = 300;

QString roleFlag(VolumePoolRole role) {
    switch (role) {
    case VolumePoolRole::metadata:
        return QStringLiteral("--metadata");
    case VolumePoolRole::journal:
        return QStringLiteral("--journal");
    case VolumePoolRole::data:
        return QStringLiteral("--data");
    }
    return {};
}

// The pools that list LUNs (a blank label counts), by role, each group in the request's order.
struct PoolGroups {
    QList<VolumePoolSpec> metadata, journal, data;
};

PoolGroups groupPools(const VolumeCreateSpec& spec) {
    PoolGroups groups;
    for (const VolumePoolSpec& pool : spec.pools) {
        if (pool.lunLabels.isEmpty())
            continue;
        switch (pool.role) {
        case VolumePoolRole::metadata:
            groups.metadata << pool;
            break;
        case VolumePoolRole::journal:
            groups.journal << pool;
            break;
        case VolumePoolRole::data:
            groups.data << pool;
            break;
        }
    }
    return groups;
}

} // namespace

QCoro::Task<void> LiveXsanBackend::startVolume(QString name) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    if (const auto refusal = optionLikeRefusal(QStringLiteral("卷名称"), name))
        throw BackendError::operationFailed(*refusal);

    const QStringList startArguments{QStringLiteral("startVolume"), name};
    PrivilegedRunner::Result started = co_await runAsRoot(xsanctl, startArguments, kVolumeRunTimeout);
    if (started.exitCode != 0) {
        const QStringList fallbackArguments{QStringLiteral("start"), name};
        const PrivilegedRunner::Result fallback = co_await runAsRoot(xsanctl, fallbackArguments, kVolumeRunTimeout);
        if (fallback.exitCode != 0)
            throw BackendError::operationFailed(xsanctlFailureMessage(started));
        started = fallback;
    }

    co_await activateFSM(name);

    const QStringList mountArguments{QStringLiteral("mount"), name};
    const PrivilegedRunner::Result mount = co_await runAsRoot(xsanctl, mountArguments, kVolumeRunTimeout);
    if (mount.exitCode != 0) {
        const QString message = xsanctlFailureMessage(mount);
        if (message.contains(QStringLiteral("already"), Qt::CaseInsensitive))
            co_return;
        // The start's exit status alone does not say the volume runs: the listing does.
        const std::optional<VolumeState> state = co_await listedVolumeState(xsanctl, name);
        if (!state)
            throw BackendError::operationFailed(QStringLiteral("挂载失败，且未能从卷列表确认卷是否已启动：") + message);
        if (*state == VolumeState::stopped) {
            const QString said = started.stdoutText.trimmed().isEmpty() && started.stderrText.trimmed().isEmpty()
                                     ? message
                                     : xsanctlFailureMessage(started) + QLatin1Char('\n') + message;
            throw BackendError::operationFailed(QStringLiteral("卷未能启动：") + said);
        }
        throw BackendError::operationFailed(QStringLiteral("卷已启动，但挂载失败：") + message);
    }
}

QCoro::Task<std::optional<VolumeState>> LiveXsanBackend::listedVolumeState(QString xsanctl, QString name) {
    const QStringList arguments{QStringLiteral("list")};
    const PrivilegedRunner::Result result = co_await runAsRoot(xsanctl, arguments, kListTimeout);
    if (result.exitCode != 0)
        co_return std::nullopt;
    const QString listing = result.stdoutText;
    QFuture<VolumeListing> parsing = QtConcurrent::run([listing] { return parseVolumes(listing); });
    const VolumeListing listed = co_await parsing;
    if (!listed.diagnostics.isEmpty())
        co_return std::nullopt;
    for (const XsanVolume& v : listed.volumes)
        if (v.name == name)
            co_return v.state;
    co_return std::nullopt;
}

QCoro::Task<void> LiveXsanBackend::stopVolume(QString name) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    if (const auto refusal = optionLikeRefusal(QStringLiteral("卷名称"), name))
        throw BackendError::operationFailed(*refusal);

    const QStringList stopArguments{QStringLiteral("stopVolume"), name};
    const PrivilegedRunner::Result first = co_await runAsRoot(xsanctl, stopArguments, kVolumeRunTimeout);
    if (first.exitCode == 0)
        co_return;
    const QStringList fallbackArguments{QStringLiteral("unmount"), name};
    const PrivilegedRunner::Result fallback = co_await runAsRoot(xsanctl, fallbackArguments, kVolumeRunTimeout);
    if (fallback.exitCode != 0)
        throw BackendError::operationFailed(xsanctlFailureMessage(first));
}

QCoro::Task<void> LiveXsanBackend::activateFSM(QString name) {
    const auto cvadmin = XsanCLI::cvadminPath();
    if (!cvadmin)
        co_return;
    // The name is printf's argument, never part of its format, and cvadmin reads one command per line: a name
    // holding a line break could still smuggle in a command, so such a name is not activated at all.
    if (TextRules::hasControlCharacter(name))
        co_return;
    const QString script = QStringLiteral("printf 'activate %s\\nquit\\n' ") + shellQuote(name) +
                           QStringLiteral(" | ") + shellQuote(*cvadmin);
    const QStringList arguments{QStringLiteral("-c"), script};
    // Whatever cvadmin answers, the start goes on to the mount.
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result ignored = co_await runAsRoot(bash, arguments, kActivationTimeout);
    Q_UNUSED(ignored);
}

std::optional<QString> LiveXsanBackend::volumeNameRefusal(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("卷名称不能为空");
    static const QRegularExpression nameRule(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z][A-Za-z0-9._-]*")));
    if (!nameRule.match(trimmed).hasMatch())
        return QStringLiteral("卷名称无效：需以英文字母开头，仅可包含字母、数字、点、下划线与连字符");
    if (trimmed.size() > kVolumeNameMaxLength)
        return QStringLiteral("卷名称过长：最多 %1 个字符").arg(kVolumeNameMaxLength);
    return std::nullopt;
}

std::optional<QString> LiveXsanBackend::optionLikeRefusal(const QString& what, const QString& value) {
    // xsanctl would read such a value as one of its options.
    if (value.startsWith(QLatin1Char('-')))
        return what + QStringLiteral("「") + value + QStringLiteral("」无效：不能以“-”开头");
    return std::nullopt;
}

std::optional<QString> LiveXsanBackend::volumeCreateRefusal(const VolumeCreateSpec& spec) {
    if (const std::optional<QString> refusal = volumeNameRefusal(spec.name))
        return refusal;
    const PoolGroups groups = groupPools(spec);
    if (groups.metadata.isEmpty())
        return QStringLiteral("至少需要一个 Metadata 存储池（含 LUN）");
    if (groups.journal.size() != 1)
        return QStringLiteral("必须恰好有一个 Journal 存储池（含 LUN）");
    if (groups.data.isEmpty())
        return QStringLiteral("至少需要一个 Data 存储池（含 LUN）");
    for (const VolumePoolSpec& pool : spec.pools) {
        if (const auto refusal = optionLikeRefusal(QStringLiteral("存储池名称"), pool.name.trimmed()))
            return refusal;
        for (const QString& label : pool.lunLabels)
            if (const auto refusal = optionLikeRefusal(QStringLiteral("LUN 标签"), label.trimmed()))
                return refusal;
    }
    return std::nullopt;
}

QCoro::Task<void> LiveXsanBackend::createVolume(VolumeCreateSpec spec) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());

    if (const std::optional<QString> refusal = volumeCreateRefusal(spec))
        throw BackendError::operationFailed(*refusal);
    const QString name = spec.name.trimmed();

    const PoolGroups groups = groupPools(spec);
    QStringList arguments{QStringLiteral("addVolume"), name};
    if (spec.aclsEnabled)
        arguments << QStringLiteral("--enableACLs");
    arguments << (spec.caseInsensitive ? QStringLiteral("--caseInsensitive") : QStringLiteral("--caseSensitive"));
    for (const VolumePoolSpec& pool : groups.metadata + groups.journal + groups.data) {
        const QString poolName = pool.name.trimmed();
        if (poolName.isEmpty())
            continue;
        arguments << QStringLiteral("--storagePool") << poolName << roleFlag(pool.role);
        for (const QString& label : pool.lunLabels) {
            const QString trimmed = label.trimmed();
            if (!trimmed.isEmpty())
                arguments << QStringLiteral("--addLUN") << trimmed;
        }
    }

    const PrivilegedRunner::Result added = co_await runAsRoot(xsanctl, arguments, kAddVolumeTimeout);
    requireSuccess(added);

    std::exception_ptr startError;
    try {
        co_await startVolume(name);
    } catch (...) {
        startError = std::current_exception();
    }
    if (startError)
        throw BackendError::operationFailed(QStringLiteral("卷配置已创建，但未能激活或挂载：") +
                                            describeError(startError) +
                                            QStringLiteral("。可在「卷」页面尝试手动启动该卷。"));
}
