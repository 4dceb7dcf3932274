// The store's actions on volumes and LUNs, and the SAN deployment and maintenance actions.
#include "Store/RadaVuvod.h"

#include "Models/LUNLabelNumbering.h"
#include "Platform/SystemRoot.h"
#include "Runner/ProcessTimeout.h"
#include "Services/BackendError.h"
#include "Services/LiveXsanBackend.h"
#include "Services/SystemDiscovery.h"
#include "Store/RadaVuvodSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>

using namespace RadaVuvodSupport;

namespace {

// The pointer points into the list passed in, so it holds only while that list lives unchanged.
// Null means the last scan did not list the device.
const XsanLUN* lunWithDevicePath(const QList<XsanLUN>& luns, const QString& devicePath) {
    for (const XsanLUN& lun : luns)
        if (lun.devicePath == devicePath)
            return &lun;
    return nullptr;
}

// Every caller is a coroutine, so the exception reaches whoever awaits the action, and nothing
// after the failed check runs.
[[noreturn]] void refuse(const UiText& text) {
    throw BackendError::operationFailed(text);
}

// Two writers of cvlabel or xsanctl at once would race over the same disks and configurations.
const UiText kActionRunning("status.actionRunning");
// After a write whose outcome was not read back, the lists may show labels and volumes the disks no longer have.
const UiText kDisksUnread("status.disksUnread");
const UiText kVolumeStateStale("volume.stateStale");

// What a start or stop did, told by the state read after it.
UiText startOrStopOutcome(const QString& name, bool start, const std::optional<XsanVolume>& after, bool stateKnown,
                          const std::optional<UiText>& failure) {
    // Tested before any state is compared: without a fresh listing, or with the volume missing
    // from it, neither success nor failure may be claimed.
    if (!stateKnown || !after)
        return failure ? UiText(start ? "status.volumeStartUnknownBecause" : "status.volumeStopUnknownBecause", name,
                                *failure)
                       : UiText(start ? "status.volumeStartUnknown" : "status.volumeStopUnknown", name);
    // Every state other than stopped counts as running here, for starts and stops alike.
    const bool stopped = after->state == VolumeState::stopped;
    // A volume that runs although the tool failed shows the tool's failure rather than a plain
    // success.
    if (start && !stopped)
        return failure ? *failure : UiText("status.volumeStarted", name);
    // For a stop the state read back decides alone: once the volume reads as stopped, a failure of
    // the tool is dropped.
    if (!start && stopped)
        return UiText("status.volumeStopped", name);
    // What is left is a start that ended stopped or a stop that did not. A start that exits 0 with
    // the volume still stopped lands here without a failure, and gets the "still stopped" reason.
    return UiText(start ? "status.volumeNotStarted" : "status.volumeNotStopped", name,
                  failure.value_or(start ? UiText("volume.error.stillStopped") : UiText("volume.error.stillRunning")));
}

// This computer's user-visible name as the system reports it (scutil's ComputerName), empty when it has none.
QString localizedComputerName() {
    // Runs synchronously, so the caller waits until scutil answers or the time limit ends it.
    const ProcessTimeout::Result result =
        ProcessTimeout::run(Platform::systemPath(QStringLiteral("/usr/sbin/scutil")),
                            {QStringLiteral("--get"), QStringLiteral("ComputerName")}, 2);
    const QString name = result.stdoutText.trimmed();
    // An empty result cannot match a named SAN in setHostName, so a computer without a name does
    // not make the SAN follow the host.
    if (result.exitCode != 0 || result.timedOut || name.toLower().contains(QStringLiteral("not set")))
        return {};
    return name;
}

} // namespace

// ---- Volumes ---------------------------------------------------------------------------------------------

RadaVuvod::LabelOrVolumeActionHold::LabelOrVolumeActionHold(RadaVuvod* store) : m_store(store) {
    // Sets the flag without testing it. Callers test it first, because a second hold would clear
    // the flag when it ends, while the first act still runs.
    store->m_labelOrVolumeActionRunning = true;
}

// Runs on every way out of writeDisksThenRefresh, the rethrow included, so a failed write does not
// leave later actions refused.
RadaVuvod::LabelOrVolumeActionHold::~LabelOrVolumeActionHold() {
    if (m_store)
        m_store->m_labelOrVolumeActionRunning = false;
}

QCoro::Task<> RadaVuvod::startVolume(QUuid id) {
    return startOrStopVolume(id, true);
}

QCoro::Task<> RadaVuvod::stopVolume(QUuid id) {
    return startOrStopVolume(id, false);
}

// Reports through the status line instead of throwing: the command goes through
// writeDisksThenRefresh, its failure is kept, and the outcome is worded from the volume list that
// the refresh left behind.
QCoro::Task<> RadaVuvod::startOrStopVolume(QUuid id, bool start) {
    // A shared reference of its own keeps the backend alive until the command ends, even if
    // m_backend changes during the wait.
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        co_return;
    const std::optional<XsanVolume> target = volume(id);
    if (!target)
        co_return;
    // The refresh after the write replaces the volume list, so the name is kept to find the volume
    // again in the new one.
    const QString name = target->name;
    // writeDisksThenRefresh makes the same two checks, but its refusal would be caught below and
    // worded as the outcome of a start or stop that never ran.
    if (m_labelOrVolumeActionRunning || m_disksUnread) {
        setStatus(m_labelOrVolumeActionRunning ? kActionRunning : kDisksUnread);
        co_return;
    }
    std::optional<UiText> failure;
    try {
        // Named before the await: g++ 12 destroys a lambda temporary of a co_await operand twice.
        const std::function<QCoro::Task<>()> write = [backend, name, start]() -> QCoro::Task<> {
            if (start)
                co_await backend->startVolume(name);
            else
                co_await backend->stopVolume(name);
        };
        co_await writeDisksThenRefresh(write);
    } catch (...) {
        // Held back rather than shown at once, because whether it matters depends on the state
        // read below.
        failure = describeError(std::current_exception());
    }
    // The tool's exit status alone does not tell: a start can exit 0 and leave the volume stopped.
    std::optional<XsanVolume> after;
    for (const XsanVolume& v : std::as_const(m_volumes))
        if (v.name == name)
            after = v;
    // Comes last because the refresh writes its own status. The state counts as known only if the
    // volumes could be listed and the refresh was really applied.
    setStatus(startOrStopOutcome(name, start, after, !m_volumeListingFailure && !m_disksUnread, failure));
}

std::optional<QUuid> RadaVuvod::selectedOrFirstVolumeToStart() const {
    if (const auto selected = m_inspectorSelection.id(InspectorSelection::Kind::volume))
        return selected;
    if (!m_volumes.isEmpty())
        return m_volumes.first().id;
    return std::nullopt;
}

// A selected volume wins whatever its state, and canStopVolume then judges it. With nothing
// selected, a list of A stopped and B running gives B.
std::optional<QUuid> RadaVuvod::selectedOrFirstVolumeToStop() const {
    if (const auto selected = m_inspectorSelection.id(InspectorSelection::Kind::volume))
        return selected;
    for (const XsanVolume& candidate : m_volumes)
        if (candidate.state != VolumeState::stopped)
            return candidate.id;
    return std::nullopt;
}

QCoro::Task<> RadaVuvod::startSelectedOrFirstVolume() {
    if (const auto target = selectedOrFirstVolumeToStart())
        co_await startVolume(*target);
}

QCoro::Task<> RadaVuvod::stopSelectedOrFirstVolume() {
    if (const auto target = selectedOrFirstVolumeToStop())
        co_await stopVolume(*target);
}

// After a failed listing the states shown are the last known ones, so nothing is offered on their
// strength.
bool RadaVuvod::canStartVolume(const QUuid& id) const {
    const std::optional<XsanVolume> target = volume(id);
    return !isBusy() && !m_volumeListingFailure && target && target->state == VolumeState::stopped;
}

bool RadaVuvod::canStopVolume(const QUuid& id) const {
    const std::optional<XsanVolume> target = volume(id);
    return !isBusy() && !m_volumeListingFailure && target && target->state != VolumeState::stopped;
}

// Volumes are matched by exact name. If the store knows "Media" as stopped, an incoming "Media"
// becomes stopped whatever state it came with; a volume not known before keeps its own state. Both
// get the stale reason in place of the one they had.
QList<XsanVolume> RadaVuvod::withLastKnownVolumeStates(QList<XsanVolume> volumes) const {
    for (XsanVolume& v : volumes) {
        for (const XsanVolume& known : std::as_const(m_volumes))
            if (known.name == v.name)
                v.state = known.state;
        v.failureReason = kVolumeStateStale;
    }
    return volumes;
}

// Volume starts, stops and creations and LUN labelling all pass through here: one act at a time,
// then a refresh, then the write's own failure. The function is taken by value so that it lives in
// this coroutine's frame for the whole wait.
QCoro::Task<> RadaVuvod::writeDisksThenRefresh(std::function<QCoro::Task<>()> write) {
    // Nothing suspends between this test and the hold below, so two callers on the same thread
    // cannot both get past it.
    if (m_labelOrVolumeActionRunning)
        refuse(kActionRunning);
    // The mark outlives the call that set it, so later writes are refused too, until it is reset.
    if (m_disksUnread)
        refuse(kDisksUnread);
    // Held across the refresh as well as the write, so no other action starts from lists that do
    // not yet show this one.
    LabelOrVolumeActionHold running(this);
    BusyHold busy(this);
    // A handler may not contain co_await, so the exception is carried out of it and the refresh
    // runs after a failed write too.
    std::exception_ptr failure;
    try {
        co_await write();
    } catch (...) {
        failure = std::current_exception();
    }
    // A write that failed half-way has changed disks all the same: what is offered next must see them.
    const quint64 appliedBefore = m_lastAppliedRefresh;
    co_await refresh();
    // A refresh moves this number only when it applies a snapshot. If it was 7 before and is still
    // 7, nothing was read back and the lists cannot be relied on for another write.
    if (m_lastAppliedRefresh == appliedBefore)
        m_disksUnread = true;
    // Thrown only now, so the caller learns of the failure with the lists already read again.
    if (failure)
        std::rethrow_exception(failure);
}

// Uses the same choice of target as startSelectedOrFirstVolume, so the answer concerns the very
// volume that would be started.
bool RadaVuvod::canStartSelectedOrFirstVolume() const {
    const std::optional<QUuid> target = selectedOrFirstVolumeToStart();
    return target && canStartVolume(*target);
}

bool RadaVuvod::canStopSelectedOrFirstVolume() const {
    const std::optional<QUuid> target = selectedOrFirstVolumeToStop();
    return target && canStopVolume(*target);
}

// Nothing returned means the name may be used. The backend's own rules come first, then the names
// already listed.
std::optional<UiText> RadaVuvod::newVolumeNameRefusal(const QString& name) const {
    if (const std::optional<UiText> refusal = LiveXsanBackend::volumeNameRefusal(name))
        return refusal;
    // Volume configurations are files named after the volume, on a file system that ignores letter case.
    const QString trimmed = name.trimmed();
    // With "Media" listed, " media " is refused, and the message shows the existing spelling.
    for (const XsanVolume& existing : m_volumes)
        if (existing.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return UiText("volume.error.nameTaken", existing.name);
    return std::nullopt;
}

// Checks run from the name to the whole spec to the LUNs, and the first kind that fails is
// returned. Reserved LUNs are gathered first, so one message names them all.
std::optional<UiText> RadaVuvod::volumeCreateRefusal(const VolumeCreateSpec& spec) const {
    if (const std::optional<UiText> refusal = newVolumeNameRefusal(spec.name))
        return refusal;
    if (const std::optional<UiText> refusal = LiveXsanBackend::volumeCreateRefusal(spec))
        return refusal;
    QList<UiText> reserved;
    for (const VolumePoolSpec& pool : spec.pools) {
        for (const QString& label : pool.lunLabels) {
            const QString wanted = label.trimmed();
            for (const XsanLUN& lun : m_luns) {
                // Skips LUNs that are unlabeled, carry another label or are expected by no volume.
                // Labels are compared trimmed but with letter case, unlike in
                // otherLUNHoldingLabel.
                if (!lun.isLabeled || lun.label.trimmed() != wanted || !lun.isExpectedByVolume())
                    continue;
                reserved.append(lun.isAssignedToVolume()
                                    ? UiText("lun.reserved.byVolume", wanted, lun.volumeName->trimmed())
                                    : UiText("lun.reserved.byConfig", wanted, *lun.expectedLabel()));
                // One reserved LUN is enough to refuse the label, so it is not reported again for
                // a second disk carrying it.
                break;
            }
        }
    }
    if (!reserved.isEmpty())
        return UiText("volume.error.lunsReserved", reserved);
    return std::nullopt;
}

std::optional<UiText> RadaVuvod::labelPrefixRefusal(const QString& prefix) {
    // Every numbered label has the prefix's shape; the first one stands for all.
    return LiveXsanBackend::lunLabelRefusal(LUNLabelNumbering(prefix, {}).next());
}

QCoro::Task<> RadaVuvod::createVolume(VolumeCreateSpec spec) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    // A label write in flight may be taking a label off one of the volume's disks.
    if (m_labelOrVolumeActionRunning)
        refuse(kActionRunning);
    // Judged by the lists as they stand before the write; a refusal here leaves the disks
    // untouched.
    if (const std::optional<UiText> refusal = volumeCreateRefusal(spec))
        refuse(*refusal);
    const std::function<QCoro::Task<>()> write = [backend, spec]() -> QCoro::Task<> {
        co_await backend->createVolume(spec);
    };
    // Also refuses while the disks are unread, which is not tested above. If the write fails, the
    // exception leaves from here and no success is shown.
    co_await writeDisksThenRefresh(write);
    // Without the read back, the refresh's failure stays in the status line.
    if (!m_disksUnread)
        setStatus(UiText("status.volumeCreated", spec.name));
}

// ---- LUN labels ------------------------------------------------------------------------------------------

void RadaVuvod::openLabelLUNSheet(const QSet<QUuid>& focusIDs) {
    // An empty set means no focus, so the sheet opens without narrowing.
    if (focusIDs.isEmpty()) {
        setLabelLUNFocusIDs({});
        setShowLabelLUNSheet(true);
        return;
    }
    // Keeps the LUNs that are still listed and belong to no volume; the other ids are dropped
    // silently.
    QSet<QUuid> kept;
    for (const QUuid& id : focusIDs) {
        const std::optional<XsanLUN> found = lun(id);
        if (found && !found->isAssignedToVolume())
            kept.insert(id);
    }
    // Must stop here: passing on the empty set would open the sheet with no focus instead of
    // telling that none of the chosen LUNs can be labelled.
    if (kept.isEmpty()) {
        setStatus(UiText("status.lunsAllOwned"));
        return;
    }
    setLabelLUNFocusIDs(kept);
    setShowLabelLUNSheet(true);
}

// Nothing is written until the whole request has passed every check. Each check gathers all its
// offenders before refusing, so one message names them together. The other labelling methods end
// up here and rely on these checks.
QCoro::Task<> RadaVuvod::labelLUNAssignments(QList<LUNLabelAssignment> assignments, bool thoroughly) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    if (m_labelOrVolumeActionRunning)
        refuse(kActionRunning);
    // Tested before the list checks below, which would otherwise judge ownership and taken labels
    // by lists known to be out of date.
    if (m_disksUnread)
        refuse(kDisksUnread);

    // Labels are trimmed and blank ones dropped: " A " for one disk and " " for another leave one
    // pair, with "A". The later checks and the count in the status see these pairs alone.
    QList<LUNLabelAssignment> pairs;
    for (const LUNLabelAssignment& a : assignments) {
        const QString label = a.label.trimmed();
        if (!label.isEmpty())
            pairs.append({a.devicePath, label});
    }
    if (pairs.isEmpty())
        refuse(UiText("lun.error.noLabels"));

    QList<UiText> owned;
    QStringList unknownDevices;
    // The pointer into m_luns is used within one pass of the loop, with no wait in between that
    // could let a refresh replace the list.
    for (const LUNLabelAssignment& pair : pairs) {
        const XsanLUN* listed = lunWithDevicePath(m_luns, pair.devicePath);
        if (!listed)
            unknownDevices.append(pair.devicePath);
        else if (listed->isAssignedToVolume())
            owned.append(UiText("lun.reserved.byVolume", listed->label.isEmpty() ? pair.devicePath : listed->label,
                                *listed->volumeName));
    }
    if (!owned.isEmpty())
        refuse(UiText("lun.error.owned", owned));
    // A device the last scan did not list cannot be checked against volumes: it is not labelled blindly.
    if (!unknownDevices.isEmpty())
        refuse(UiText("lun.error.unknownDevices", unknownDevices));

    // Two disks with one label make the SAN pick either of them for a volume.
    QHash<QString, int> seen;
    QStringList repeated;
    for (const LUNLabelAssignment& pair : pairs) {
        const QString key = pair.label.toLower();
        // Adding at exactly the second sighting names a label once however often it recurs: "a",
        // "A", "a" share one key and report "A" alone.
        if (++seen[key] == 2)
            repeated.append(pair.label);
    }
    if (!repeated.isEmpty())
        refuse(UiText("lun.error.duplicateLabels", repeated));

    // A disk may be given the label it already has, since its own path is left out. Swapping the
    // labels of two disks in one request is refused, because each label is still held by the other
    // disk.
    QList<UiText> taken;
    for (const LUNLabelAssignment& pair : pairs)
        if (const std::optional<QString> holder = otherLUNHoldingLabel(pair.label, pair.devicePath))
            taken.append(UiText("lun.taken.item", pair.label, *holder));
    if (!taken.isEmpty())
        refuse(UiText("lun.error.labelsTaken", taken));

    const std::function<QCoro::Task<>()> write = [backend, pairs, thoroughly]() -> QCoro::Task<> {
        if (thoroughly)
            co_await backend->thoroughlyRelabelLUNs(pairs);
        else
            co_await backend->labelLUNs(pairs);
    };
    co_await writeDisksThenRefresh(write);
    // The refresh has already put its failure in the status line, and a success message would hide
    // it.
    if (m_disksUnread)
        co_return;
    const qsizetype count = pairs.size();
    setStatus(thoroughly ? UiText("status.lunsRelabeled", count) : UiText("status.lunsLabeled", count));
}

// Compares trimmed and without regard to letter case, and passes over LUNs not marked as labeled.
// Returns the device path of the first holder.
std::optional<QString> RadaVuvod::otherLUNHoldingLabel(const QString& label, const QString& devicePath) const {
    for (const XsanLUN& other : m_luns)
        if (other.devicePath != devicePath && other.isLabeled &&
            other.label.trimmed().compare(label.trimmed(), Qt::CaseInsensitive) == 0)
            return other.devicePath;
    return std::nullopt;
}

std::optional<QString> RadaVuvod::parseExpectedLabel(const UiText& note) {
    return expectedLabelInNote(note);
}

// Puts back the label that the LUN's note says is expected. An unlisted LUN, one owned by a volume
// and one whose note yields no label are each refused before any write.
QCoro::Task<> RadaVuvod::restoreExpectedLabel(QUuid lunID) {
    const std::optional<XsanLUN> target = lun(lunID);
    if (!target)
        refuse(UiText("lun.error.notFound"));
    if (target->isAssignedToVolume())
        refuse(UiText("lun.error.ownedByVolume", *target->volumeName));
    const std::optional<QString> expected = target->note ? parseExpectedLabel(*target->note) : std::nullopt;
    if (!expected)
        refuse(UiText("lun.error.noExpectedLabel"));
    // Built before the await: g++ 12 cannot keep a braced list alive across a co_await.
    const QList<LUNLabelAssignment> pair{{target->devicePath, *expected}};
    // Takes the thorough path, and still passes all the checks there: if another disk holds the
    // expected label, nothing is written.
    co_await labelLUNAssignments(pair, true);
}

QCoro::Task<> RadaVuvod::restoreExpectedLabelReportingFailure(QUuid lunID) {
    // The store may be destroyed during the wait, so it is tested before the status is set.
    QPointer<RadaVuvod> self(this);
    std::optional<UiText> failure;
    try {
        co_await restoreExpectedLabel(lunID);
    } catch (...) {
        failure = describeError(std::current_exception());
    }
    if (self && failure)
        setStatus(*failure);
}

// Writes nothing; it only pairs LUNs with the labels they would get. The numbering is given all
// listed LUNs, not just the candidates.
QList<RadaVuvod::ProposedLabel> RadaVuvod::proposedLabels(const QString& prefix, bool autoIncrement) const {
    LUNLabelNumbering numbering(prefix, m_luns);
    QList<ProposedLabel> out;
    for (const XsanLUN& candidate : m_luns) {
        // Skipped before next() is called, so a LUN that is passed over uses up no number.
        if (candidate.isLabeled || candidate.isExpectedByVolume())
            continue;
        // Without numbering every candidate gets the same label; the labelling refuses such a request.
        out.append({candidate.id, candidate.devicePath, autoIncrement ? numbering.next() : prefix.trimmed()});
    }
    return out;
}

// No set at all means every candidate, while an empty set leaves no pairs and is refused as having
// no labels. The filter comes after the numbering: choosing just the third proposal gives it the
// third label, the same one proposedLabels returned.
QCoro::Task<> RadaVuvod::labelLUNs(QString prefix, bool autoIncrement, std::optional<QSet<QUuid>> onlyIDs) {
    QList<LUNLabelAssignment> pairs;
    for (const ProposedLabel& proposal : proposedLabels(prefix, autoIncrement))
        if (!onlyIDs || onlyIDs->contains(proposal.lunID))
            pairs.append({proposal.devicePath, proposal.label});
    co_await labelLUNAssignments(pairs, false);
}

// ---- SAN deployment and maintenance ----------------------------------------------------------------------

QCoro::Task<> RadaVuvod::createSan(CreateSanMasterSpec spec) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    // Lasts until the method returns, so the adoption and its refresh count as busy too.
    BusyHold busy(this);
    co_await backend->createSan(spec);

    // Copied after the deployment, so the fields not set below keep the values they have now
    // rather than those from before the wait.
    SANInfo info = m_san;
    info.name = spec.sanName;
    info.adminName = spec.directoryAdminFullName;
    info.adminEmail = spec.certAdminEmail;
    info.odMaster = SystemDiscovery::scutilHostName();
    co_await adoptDeployedSan(backend, info, spec.directoryAdminAccount, spec.directoryAdminPassword);
    // Set after the adoption, whose refresh writes a status of its own.
    setStatus(UiText("status.sanCreated", spec.sanName));
}

// Follows createSan, but the directory master is the one given in the spec rather than this host,
// and the administrator's name and email already held stay.
QCoro::Task<> RadaVuvod::joinSan(JoinSanReplicaSpec spec) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    BusyHold busy(this);
    co_await backend->joinSan(spec);

    SANInfo info = m_san;
    info.name = spec.sanName;
    info.odMaster = spec.odMaster;
    co_await adoptDeployedSan(backend, info, spec.directoryAdminAccount, spec.directoryAdminPassword);
    setStatus(UiText("status.sanJoined", spec.sanName));
}

QCoro::Task<> RadaVuvod::adoptDeployedSan(std::shared_ptr<XsanBackend> backend, SANInfo info, QString account,
                                          QString password) {
    // Comes before the backend call, which is handed m_san and so must find the new identity
    // there.
    setSan(info);
    // No node path is given, so a path resolved earlier stays as it is.
    rememberDirectoryAdmin(account, password, std::nullopt);
    try {
        co_await backend->applySANInfo(m_san);
    } catch (...) {
        // The identity stays in memory; storing it is best effort.
    }
    co_await refresh();
}

// A missing backend or a failed export reaches the caller as an exception, and the success status
// is then not set. The backups below work the same way.
QCoro::Task<QString> RadaVuvod::exportClientProfile(std::optional<QString> outputDirectory) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    BusyHold busy(this);
    const QString path = co_await backend->exportClientProfile(outputDirectory);
    setStatus(UiText("status.profileExported"));
    co_return path;
}

QCoro::Task<QString> RadaVuvod::backupSANConfig(QString zipPath) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    BusyHold busy(this);
    const QString path = co_await backend->backupSANConfig(zipPath);
    setStatus(UiText("status.sanBackedUp"));
    co_return path;
}

// The image password is handed to the backend call and kept in no member of the store.
QCoro::Task<QString> RadaVuvod::backupODConfig(QString sparseImagePath, QString imagePassword) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    BusyHold busy(this);
    const QString path = co_await backend->backupODConfig(sparseImagePath, imagePassword);
    setStatus(UiText("status.odBackedUp"));
    co_return path;
}

QCoro::Task<> RadaVuvod::setHostName(QString name) {
    const std::shared_ptr<XsanBackend> backend = m_backend;
    if (!backend)
        refuse(UiText("status.notSignedIn"));
    BusyHold busy(this);
    const QString requested = name.trimmed();
    // Both old names are read before the change, because afterwards they could no longer show
    // whether the SAN was named after this computer.
    const QString previousHostName = m_hostName;
    const QString previousComputerName = localizedComputerName();
    co_await backend->setHostName(requested);

    // Takes the name the system reports after the change, not the one requested.
    setHostNameValue(SystemDiscovery::scutilHostName());
    const QString sanName = m_san.name;
    // With host and SAN both "mdc1", renaming the host to "mdc2" renames the SAN too; a SAN called
    // "Studio" keeps its name unless that was the computer's name.
    const bool follows = sanName.isEmpty() || sanName == previousHostName || sanName == previousComputerName ||
                         sanName.contains(QStringLiteral("macbook"), Qt::CaseInsensitive);
    if (follows) {
        SANInfo info = m_san;
        info.name = requested;
        setSan(info);
        // A failure to store the new SAN name is dropped: the host is already renamed, and the
        // name stays in memory.
        try {
            co_await backend->applySANInfo(m_san);
        } catch (...) {
        }
    }
    co_await refresh();
    // Read once more because the refresh may have set the host name itself; the status below then
    // shows the final value.
    setHostNameValue(SystemDiscovery::scutilHostName());
    setStatus(UiText("status.hostNameSet", m_hostName));
}

void RadaVuvod::rememberDirectoryAdmin(const QString& account, const QString& password,
                                       const std::optional<QString>& nodePath) {
    QString trimmedAccount = account.trimmed();
    // A blank account falls back to this name, so the account kept and stored is not empty.
    if (trimmedAccount.isEmpty())
        trimmedAccount = QStringLiteral("diradmin");
    setDirAdminAccount(trimmedAccount);
    // Must come before the assignment below: once the member refers to the new buffer, the old
    // characters can no longer be overwritten through it.
    zeroDirAdminPassword();
    // The store's own buffer; zeroed when the directory administrator's credentials are cleared or replaced and when
    // the store goes, not when the local administrator signs out.
    m_dirAdminPassword = QString(password.constData(), password.size());
    // Follows from whether a password was given; an empty one marks the administrator as not
    // authenticated.
    setDirAdminAuthenticated(!password.isEmpty());
    // A path outside /LDAPv3/, or none, leaves the node path resolved before in place.
    if (nodePath && nodePath->startsWith(QStringLiteral("/LDAPv3/")))
        setResolvedLDAPNodePath(*nodePath);
    // The account name is stored for later runs; the password is not written to the settings.
    QSettings().setValue(dirAdminAccountKey, trimmedAccount);
}
