// Volume start, stop and creation through xsanctl, with cvadmin's activation step.
#include "Services/LiveXsanBackend.h"

#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"
#include "Services/XsanCLI.h"
#include "Services/XsanOutputParser.h"
#include "Services/XsanRules.h"

#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>

using XsanOutputParser::xsanctlFailureMessage;

namespace {

// Starts, stops and creates Xsan volumes by running xsanctl as root. A start has three steps: the
// start command with a fallback, activation through cvadmin, and the mount. When the mount fails,
// the volume listing decides whether that matters. createVolume validates the spec, adds the
// volume and then goes through startVolume, reporting a failed start as a volume that exists but
// is not running. Commands run one after another, since each step relies on what the one before it
// did.
constexpr double kVolumeRunTimeout = 60;
constexpr double kActivationTimeout = 30;
constexpr double kAddVolumeTimeout = 300;

// Without a default case, compiler warnings can point out a role added later. The return after the
// switch serves only a value outside the listed ones and gives an empty string.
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

} // namespace

using XsanRules::optionLikeRefusal;
using TextRules::shellQuote;

QCoro::Task<void> LiveXsanBackend::startVolume(QString name) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    if (const auto refusal = optionLikeRefusal(UiText("volume.field.name"), name))
        throw BackendError::operationFailed(*refusal);

    const QStringList startArguments{QStringLiteral("startVolume"), name};
    // Not const: the fallback's result may replace it, and the mount's error handling reads it
    // again.
    PrivilegedRunner::Result started = co_await runAsRoot(xsanctl, startArguments, kVolumeRunTimeout);
    if (started.exitCode != 0) {
        const QStringList fallbackArguments{QStringLiteral("start"), name};
        const PrivilegedRunner::Result fallback = co_await runAsRoot(xsanctl, fallbackArguments, kVolumeRunTimeout);
        // When both commands fail, the first one's message is reported and the fallback's is
        // dropped.
        if (fallback.exitCode != 0)
            throw BackendError::operationFailed(xsanctlFailureMessage(started));
        // From here on this holds the run that succeeded, so a volume found stopped later is
        // explained with that run's output.
        started = fallback;
    }

    co_await activateFSM(name);

    const QStringList mountArguments{QStringLiteral("mount"), name};
    const PrivilegedRunner::Result mount = co_await runAsRoot(xsanctl, mountArguments, kVolumeRunTimeout);
    if (mount.exitCode != 0) {
        // The tool's own line for a volume mounted already: the mount had nothing to do.
        static const QRegularExpression alreadyMounted(
            QStringLiteral("^(xsanctl: )?(volume( \\S+)?( is)? )?already mounted( at /.*)?\\.?$"),
            QRegularExpression::CaseInsensitiveOption);
        // The line break between the two streams keeps the last error line from merging with the
        // first output line, which would defeat the whole-line match.
        const QStringList said =
            (mount.stderrText + QLatin1Char('\n') + mount.stdoutText).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // One matching line is enough. "xsanctl: volume Media is already mounted at
        // /Volumes/Media." matches; a volume name with a space in it does not, and is left to the
        // listing below.
        if (std::any_of(said.cbegin(), said.cend(),
                        [](const QString& line) { return alreadyMounted.match(line.trimmed()).hasMatch(); }))
            co_return;
        const UiText message = xsanctlFailureMessage(mount);
        // Neither exit status says what runs: the listing does, not a word in the tool's message.
        const std::optional<VolumeState> state = co_await listedVolumeState(xsanctl, name);
        // No state means that the listing could not answer, so the error says the mount is
        // unconfirmed rather than failed.
        if (!state)
            throw BackendError::operationFailed(UiText("volume.error.mountUnconfirmed", message));
        if (*state == VolumeState::online)
            co_return; // mounted already: the mount had nothing to do
        if (*state == VolumeState::stopped) {
            // The volume never started, so the mount's complaint is a consequence, not the cause. The caller
            // says that the volume did not start.
            const bool startSaidNothing =
                started.stdoutText.trimmed().isEmpty() && started.stderrText.trimmed().isEmpty();
            throw BackendError::operationFailed(startSaidNothing ? UiText("volume.error.stillStopped")
                                                                 : xsanctlFailureMessage(started));
        }
        // Reached with a listed state that is neither online nor stopped; here the mount's own
        // message is the cause to show.
        throw BackendError::operationFailed(UiText("volume.error.mountFailed", message));
    }
}

// Gives the state xsanctl lists for exactly this name, case included. Nothing is returned when the
// list command fails, when the parser reports a diagnostic or when the name is not listed, so
// callers must not read an empty result as stopped.
QCoro::Task<std::optional<VolumeState>> LiveXsanBackend::listedVolumeState(QString xsanctl, QString name) {
    const QStringList arguments{QStringLiteral("list")};
    const PrivilegedRunner::Result result = co_await runAsRoot(xsanctl, arguments, kListTimeout);
    if (result.exitCode != 0)
        co_return std::nullopt;
    const QString listing = result.stdoutText;
    // Parsed on a worker thread, with the lambda holding its own copy of the text.
    QFuture<VolumeListing> parsing = QtConcurrent::run([listing] { return readListedVolumes(listing); });
    const VolumeListing listed = co_await parsing;
    // A single diagnostic discards the whole listing, even if the wanted volume was parsed.
    if (!listed.diagnostics.isEmpty())
        co_return std::nullopt;
    for (const XsanVolume& v : listed.volumes)
        if (v.name == name)
            co_return v.state;
    co_return std::nullopt;
}

// Returns normally only when stopVolume itself exits 0. If it exits 1 and the unmount then exits
// 0, this still throws, with the text for a volume unmounted but not stopped and the first
// command's message.
QCoro::Task<void> LiveXsanBackend::stopVolume(QString name) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    if (const auto refusal = optionLikeRefusal(UiText("volume.field.name"), name))
        throw BackendError::operationFailed(*refusal);

    const QStringList stopArguments{QStringLiteral("stopVolume"), name};
    const PrivilegedRunner::Result first = co_await runAsRoot(xsanctl, stopArguments, kVolumeRunTimeout);
    if (first.exitCode == 0)
        co_return;
    const QStringList fallbackArguments{QStringLiteral("unmount"), name};
    const PrivilegedRunner::Result fallback = co_await runAsRoot(xsanctl, fallbackArguments, kVolumeRunTimeout);
    // Either way the stop itself failed; the message says what the fallback did.
    throw BackendError::operationFailed(
        UiText(fallback.exitCode == 0 ? "volume.error.stopFailedUnmounted" : "volume.error.stopAndUnmountFailed",
               xsanctlFailureMessage(first)));
}

QCoro::Task<void> LiveXsanBackend::activateFSM(QString name) {
    // Activation is optional: without cvadmin the start goes straight on to the mount.
    const auto cvadmin = XsanCLI::cvadminPath();
    if (!cvadmin)
        co_return;
    // The name is printf's argument, never part of its format, and cvadmin reads one command per line: a name
    // holding a line break could still smuggle in a command, so such a name is not activated at all.
    if (TextRules::hasControlCharacter(name))
        co_return;
    // The doubled backslashes leave \n for printf to turn into line breaks. For the name Media,
    // cvadmin reads "activate Media" and then "quit", which ends its session.
    const QString script = QStringLiteral("printf 'activate %s\\nquit\\n' ") + shellQuote(name) +
                           QStringLiteral(" | ") + shellQuote(*cvadmin);
    const QStringList arguments{QStringLiteral("-c"), script};
    // Whatever cvadmin answers, the start goes on to the mount.
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    const PrivilegedRunner::Result ignored = co_await runAsRoot(bash, arguments, kActivationTimeout);
    Q_UNUSED(ignored);
}

QCoro::Task<void> LiveXsanBackend::createVolume(VolumeCreateSpec spec) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());

    // Judged before anything runs, so a refused spec changes nothing on the system.
    if (const std::optional<UiText> refusal = XsanRules::volumeCreateRefusal(spec))
        throw BackendError::operationFailed(*refusal);
    // The add and the later start must use this same trimmed name, or the start would look for
    // another volume.
    const QString name = spec.name.trimmed();

    const XsanRules::PoolGroups groups = XsanRules::groupPools(spec);
    QStringList arguments{QStringLiteral("addVolume"), name};
    if (spec.aclsEnabled)
        arguments << QStringLiteral("--enableACLs");
    arguments << (spec.caseInsensitive ? QStringLiteral("--caseInsensitive") : QStringLiteral("--caseSensitive"));
    // Metadata pools come first, then journal, then data. Each pool's LUNs directly follow its own
    // --storagePool and role: a data pool "Fast " with labels "L1", " " and "L2" becomes
    // --storagePool Fast --data --addLUN L1 --addLUN L2.
    for (const VolumePoolSpec& pool : groups.metadata + groups.journal + groups.data) {
        const QString poolName = pool.name.trimmed();
        // Skipping an unnamed pool skips its LUN labels too; otherwise they would land behind the
        // previous pool.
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
    // Throws if the add failed, so no start is tried for a volume that was not created.
    requireSuccess(added);

    // The volume exists by now, so a start error is caught and wrapped: passed on bare, it would
    // hide that the creation succeeded.
    std::exception_ptr startError;
    try {
        co_await startVolume(name);
    } catch (...) {
        startError = std::current_exception();
    }
    if (startError)
        throw BackendError::operationFailed(UiText("volume.error.createdNotStarted", describeError(startError)));
}
