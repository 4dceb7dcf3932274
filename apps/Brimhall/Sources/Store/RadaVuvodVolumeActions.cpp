#include "Store/RadaVuvodVolumeActions.h"

#include "Localization/LocalizedError.h"
#include "Models/LUNLabelNumbering.h"
#include "Services/BackendError.h"
#include "Services/Outcome.h"
#include "Services/XsanRules.h"

#include <QHash>

namespace {

const XsanLUN* lunWithDevicePath(const QList<XsanLUN>& luns, const QString& devicePath) {
    for (const XsanLUN& lun : luns)
        if (lun.devicePath == devicePath)
            return &lun;
    return nullptr;
}

[[noreturn]] void refuse(const UiText& text) {
    throw BackendError::operationFailed(text);
}

// Two writers of cvlabel or xsanctl at once would race over the same disks and configurations.
const UiText kActionRunning("status.actionRunning");
// After a write whose outcome was not read back, the lists may show labels and volumes the disks no longer have.
const UiText kDisksUnread("status.disksUnread");

// What a start or stop did, told by the state read after it.
UiText startOrStopOutcome(const QString& name, bool start, const std::optional<XsanVolume>& after, bool stateKnown,
                          const std::optional<UiText>& failure) {
    if (!stateKnown || !after)
        return failure ? UiText(start ? "status.volumeStartUnknownBecause" : "status.volumeStopUnknownBecause", name,
                                *failure)
                       : UiText(start ? "status.volumeStartUnknown" : "status.volumeStopUnknown", name);
    const bool stopped = after->state == VolumeState::stopped;
    if (start && !stopped)
        return failure ? *failure : UiText("status.volumeStarted", name);
    if (!start && stopped)
        return UiText("status.volumeStopped", name);
    return UiText(start ? "status.volumeNotStarted" : "status.volumeNotStopped", name,
                  failure.value_or(start ? UiText("volume.error.stillStopped") : UiText("volume.error.stillRunning")));
}

} // namespace

// ---- Volumes ---------------------------------------------------------------------------------------------

RadaVuvodVolumeActions::LabelOrVolumeActionHold::LabelOrVolumeActionHold(RadaVuvodVolumeActions* actions)
    : m_actions(actions) {
    actions->m_labelOrVolumeActionRunning = true;
}

RadaVuvodVolumeActions::LabelOrVolumeActionHold::~LabelOrVolumeActionHold() {
    if (m_actions)
        m_actions->m_labelOrVolumeActionRunning = false;
}

QCoro::Task<> RadaVuvodVolumeActions::startOrStopVolume(QUuid id, bool start) {
    if (!m_runner.backend())
        co_return;
    const std::optional<XsanVolume> target = m_store.volume(id);
    if (!target)
        co_return;
    const QString name = target->name;
    // The store keeps its own rules whoever asks: what a control would not offer is refused with a message.
    if (const std::optional<UiText> refusal = startOrStopRefusal(*target, start)) {
        m_status.fail(*refusal);
        co_return;
    }
    // Named before the await: g++ 12 destroys a lambda temporary of a co_await operand twice.
    const DiskWrite write = [name, start](std::shared_ptr<XsanWrites> backend) -> QCoro::Task<> {
        if (start)
            co_await backend->startVolume(name);
        else
            co_await backend->stopVolume(name);
    };
    const std::optional<UiText> failure =
        (co_await settle(
             writeDisksThenRefresh(start ? OperationKind::startVolume : OperationKind::stopVolume, name, write)))
            .failure();
    // The tool's exit status alone does not tell: a start can exit 0 and leave the volume stopped.
    std::optional<XsanVolume> after;
    for (const XsanVolume& v : m_store.volumes())
        if (v.name == name)
            after = v;
    // Without a read-back the outcome is unknown, and the status says which read failed.
    const std::optional<UiText> readFailure = m_store.volumeListingFailure();
    const bool stateKnown = !readFailure && !disksUnread();
    const UiText outcome = startOrStopOutcome(name, start, after, stateKnown, failure ? failure : readFailure);
    // What the state read after it shows, as startOrStopOutcome tells it: a stopped volume is stopped whatever the
    // tool said, a started one counts only without a failure (its mount may have failed).
    const bool done = stateKnown && after && (after->state == VolumeState::stopped) != start && (!start || !failure);
    if (done)
        setStatus(outcome);
    else
        m_status.fail(outcome);
}

std::optional<QUuid> RadaVuvodVolumeActions::selectedOrFirstVolumeToStart() const {
    if (const auto selected = m_store.inspectorSelection().id(InspectorSelection::Kind::volume))
        return selected;
    const QList<XsanVolume> volumes = m_store.volumes();
    if (!volumes.isEmpty())
        return volumes.first().id;
    return std::nullopt;
}

std::optional<QUuid> RadaVuvodVolumeActions::selectedOrFirstVolumeToStop() const {
    if (const auto selected = m_store.inspectorSelection().id(InspectorSelection::Kind::volume))
        return selected;
    for (const XsanVolume& candidate : m_store.volumes())
        if (candidate.state != VolumeState::stopped)
            return candidate.id;
    return std::nullopt;
}

QCoro::Task<> RadaVuvodVolumeActions::startSelectedOrFirstVolume() {
    if (const auto target = selectedOrFirstVolumeToStart())
        co_await startOrStopVolume(*target, true);
}

QCoro::Task<> RadaVuvodVolumeActions::stopSelectedOrFirstVolume() {
    if (const auto target = selectedOrFirstVolumeToStop())
        co_await startOrStopVolume(*target, false);
}

std::optional<UiText> RadaVuvodVolumeActions::startOrStopRefusal(const XsanVolume& target, bool start) const {
    if (m_labelOrVolumeActionRunning)
        return kActionRunning;
    // Another change of the host in flight; a refresh meanwhile is no reason (the start waits for no read).
    if (m_runner.writeRunning())
        return UiText("status.writeRunning");
    if (disksUnread())
        return kDisksUnread;
    if (const std::optional<UiText> listing = m_store.volumeListingFailure())
        return UiText(start ? "status.volumeStartUnknownBecause" : "status.volumeStopUnknownBecause", target.name,
                      *listing);
    const bool stopped = target.state == VolumeState::stopped;
    if (start && !stopped)
        return UiText("volume.error.alreadyStarted", target.name);
    if (!start && stopped)
        return UiText("volume.error.alreadyStopped", target.name);
    return std::nullopt;
}

bool RadaVuvodVolumeActions::canStartVolume(const QUuid& id) const {
    const std::optional<XsanVolume> target = m_store.volume(id);
    return !m_store.isBusy() && target && !startOrStopRefusal(*target, true);
}

bool RadaVuvodVolumeActions::canStopVolume(const QUuid& id) const {
    const std::optional<XsanVolume> target = m_store.volume(id);
    return !m_store.isBusy() && target && !startOrStopRefusal(*target, false);
}

bool RadaVuvodVolumeActions::canStartSelectedOrFirstVolume() const {
    const std::optional<QUuid> target = selectedOrFirstVolumeToStart();
    return target && canStartVolume(*target);
}

bool RadaVuvodVolumeActions::canStopSelectedOrFirstVolume() const {
    const std::optional<QUuid> target = selectedOrFirstVolumeToStop();
    return target && canStopVolume(*target);
}

QCoro::Task<> RadaVuvodVolumeActions::writeDisksThenRefresh(OperationKind kind, QString subject, DiskWrite write) {
    if (m_labelOrVolumeActionRunning)
        refuse(kActionRunning);
    if (disksUnread())
        refuse(kDisksUnread);
    LabelOrVolumeActionHold running(this);
    OperationRunner::Operation operation(&m_runner, kind, subject);
    const Outcome<void> written = co_await settle(write(operation.xsan()));
    // A write that failed half-way has changed disks all the same: what is offered next must see them. Only a
    // read started from here on counts.
    co_await m_runner.readBack(operation);
    if (const std::optional<UiText> failure = written.failure())
        operation.fail(*failure);
    written.rethrowIfFailed();
}

std::optional<UiText> RadaVuvodVolumeActions::newVolumeNameRefusal(const QString& name) const {
    if (const std::optional<UiText> refusal = XsanRules::volumeNameRefusal(name))
        return refusal;
    // Volume configurations are files named after the volume, on a file system that ignores letter case.
    const QString trimmed = name.trimmed();
    for (const XsanVolume& existing : m_store.volumes())
        if (existing.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            return UiText("volume.error.nameTaken", existing.name);
    return std::nullopt;
}

std::optional<UiText> RadaVuvodVolumeActions::volumeCreateRefusal(const VolumeCreateSpec& spec) const {
    if (const std::optional<UiText> refusal = newVolumeNameRefusal(spec.name))
        return refusal;
    if (const std::optional<UiText> refusal = XsanRules::volumeCreateRefusal(spec))
        return refusal;
    const QList<XsanLUN> luns = m_store.luns();
    QList<UiText> reserved;
    for (const VolumePoolSpec& pool : spec.pools) {
        for (const QString& label : pool.lunLabels) {
            const QString wanted = label.trimmed();
            for (const XsanLUN& lun : luns) {
                if (!lun.isLabeled || lun.label.trimmed() != wanted || !lun.isExpectedByVolume())
                    continue;
                reserved.append(lun.isAssignedToVolume()
                                    ? UiText("lun.reserved.byVolume", wanted, lun.volumeName->trimmed())
                                    : UiText("lun.reserved.byConfig", wanted, *lun.expectedLabel()));
                break;
            }
        }
    }
    if (!reserved.isEmpty())
        return UiText("volume.error.lunsReserved", reserved);
    return std::nullopt;
}

std::optional<UiText> RadaVuvodVolumeActions::labelPrefixRefusal(const QString& prefix) {
    // Every numbered label has the prefix's shape; the first one stands for all.
    return XsanRules::lunLabelRefusal(LUNLabelNumbering(prefix, {}).next());
}

QCoro::Task<> RadaVuvodVolumeActions::createVolume(VolumeCreateSpec spec) {
    if (!m_runner.backend())
        refuse(UiText("status.notSignedIn"));
    // A label write in flight may be taking a label off one of the volume's disks.
    if (m_labelOrVolumeActionRunning)
        refuse(kActionRunning);
    if (const std::optional<UiText> refusal = volumeCreateRefusal(spec))
        refuse(*refusal);
    const DiskWrite write = [spec](std::shared_ptr<XsanWrites> backend) -> QCoro::Task<> {
        co_await backend->createVolume(spec);
    };
    co_await writeDisksThenRefresh(OperationKind::createVolume, spec.name, write);
    // Without the read back, the refresh's failure stays in the status line.
    if (!disksUnread())
        setStatus(UiText("status.volumeCreated", spec.name));
}

// ---- LUN labels ------------------------------------------------------------------------------------------

void RadaVuvodVolumeActions::openLabelLUNSheet(const QSet<QUuid>& focusIDs) {
    if (focusIDs.isEmpty()) {
        m_sheets.present(Sheet::labelLUN);
        return;
    }
    QSet<QUuid> kept;
    for (const QUuid& id : focusIDs) {
        const std::optional<XsanLUN> found = m_store.lun(id);
        if (found && !found->isAssignedToVolume())
            kept.insert(id);
    }
    if (kept.isEmpty()) {
        setStatus(UiText("status.lunsAllOwned"));
        return;
    }
    m_sheets.present(Sheet::labelLUN, kept);
}

QList<LUNLabelAssignment>
RadaVuvodVolumeActions::checkedAssignments(const QList<LUNLabelAssignment>& assignments) const {
    QList<LUNLabelAssignment> pairs;
    for (const LUNLabelAssignment& a : assignments) {
        const QString label = a.label.trimmed();
        if (!label.isEmpty())
            pairs.append({a.devicePath, label});
    }
    if (pairs.isEmpty())
        refuse(UiText("lun.error.noLabels"));

    const QList<XsanLUN> luns = m_store.luns();
    QList<UiText> owned;
    QStringList unknownDevices;
    for (const LUNLabelAssignment& pair : pairs) {
        const XsanLUN* listed = lunWithDevicePath(luns, pair.devicePath);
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
        if (++seen[key] == 2)
            repeated.append(pair.label);
    }
    if (!repeated.isEmpty())
        refuse(UiText("lun.error.duplicateLabels", repeated));

    QList<UiText> taken;
    for (const LUNLabelAssignment& pair : pairs)
        if (const std::optional<QString> holder = otherLUNHoldingLabel(pair.label, pair.devicePath))
            taken.append(UiText("lun.taken.item", pair.label, *holder));
    if (!taken.isEmpty())
        refuse(UiText("lun.error.labelsTaken", taken));
    return pairs;
}

QCoro::Task<> RadaVuvodVolumeActions::labelLUNAssignments(QList<LUNLabelAssignment> assignments, bool thoroughly) {
    if (!m_runner.backend())
        refuse(UiText("status.notSignedIn"));
    if (m_labelOrVolumeActionRunning)
        refuse(kActionRunning);
    if (disksUnread())
        refuse(kDisksUnread);
    const QList<LUNLabelAssignment> pairs = checkedAssignments(assignments);

    const DiskWrite write = [pairs, thoroughly](std::shared_ptr<XsanWrites> backend) -> QCoro::Task<> {
        if (thoroughly)
            co_await backend->thoroughlyRelabelLUNs(pairs);
        else
            co_await backend->labelLUNs(pairs);
    };
    co_await writeDisksThenRefresh(thoroughly ? OperationKind::relabelLUNs : OperationKind::labelLUNs,
                                   QString::number(pairs.size()), write);
    if (disksUnread())
        co_return;
    const qsizetype count = pairs.size();
    setStatus(thoroughly ? UiText("status.lunsRelabeled", count) : UiText("status.lunsLabeled", count));
}

std::optional<QString> RadaVuvodVolumeActions::otherLUNHoldingLabel(const QString& label,
                                                                    const QString& devicePath) const {
    for (const XsanLUN& other : m_store.luns())
        if (other.devicePath != devicePath && other.isLabeled &&
            other.label.trimmed().compare(label.trimmed(), Qt::CaseInsensitive) == 0)
            return other.devicePath;
    return std::nullopt;
}

QCoro::Task<> RadaVuvodVolumeActions::restoreExpectedLabel(QUuid lunID) {
    const std::optional<XsanLUN> target = m_store.lun(lunID);
    if (!target)
        refuse(UiText("lun.error.notFound"));
    if (target->isAssignedToVolume())
        refuse(UiText("lun.error.ownedByVolume", *target->volumeName));
    const std::optional<QString> expected = target->note ? expectedLabelInNote(*target->note) : std::nullopt;
    if (!expected)
        refuse(UiText("lun.error.noExpectedLabel"));
    // Built before the await: g++ 12 cannot keep a braced list alive across a co_await.
    const QList<LUNLabelAssignment> pair{{target->devicePath, *expected}};
    co_await labelLUNAssignments(pair, true);
}

QCoro::Task<> RadaVuvodVolumeActions::restoreExpectedLabelReportingFailure(QUuid lunID) {
    QPointer<RadaVuvodVolumeActions> self(this);
    const std::optional<UiText> failure = (co_await settle(restoreExpectedLabel(lunID))).failure();
    // Started from a LUN's row, whose screen shows it.
    if (self && failure)
        m_status.fail(*failure);
}

QList<RadaVuvodVolumeActions::ProposedLabel> RadaVuvodVolumeActions::proposedLabels(const QString& prefix,
                                                                                    bool autoIncrement) const {
    const QList<XsanLUN> luns = m_store.luns();
    LUNLabelNumbering numbering(prefix, luns);
    QList<ProposedLabel> out;
    for (const XsanLUN& candidate : luns) {
        if (candidate.isLabeled || candidate.isExpectedByVolume())
            continue;
        // Without numbering every candidate gets the same label; the labelling refuses such a request.
        out.append({candidate.id, candidate.devicePath, autoIncrement ? numbering.next() : prefix.trimmed()});
    }
    return out;
}

QCoro::Task<> RadaVuvodVolumeActions::labelLUNs(QString prefix, bool autoIncrement,
                                                std::optional<QSet<QUuid>> onlyIDs) {
    QList<LUNLabelAssignment> pairs;
    for (const ProposedLabel& proposal : proposedLabels(prefix, autoIncrement))
        if (!onlyIDs || onlyIDs->contains(proposal.lunID))
            pairs.append({proposal.devicePath, proposal.label});
    co_await labelLUNAssignments(pairs, false);
}
