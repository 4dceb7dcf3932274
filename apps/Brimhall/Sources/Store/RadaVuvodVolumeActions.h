// The store's part for volumes and LUN labels: start, stop, create, label and restore, each followed by a read of
// the SAN before anything else is offered. The store owns it and hands it to the views that start these acts.
#pragma once

#include "Store/RadaVuvod.h"

#include <QPointer>

class RadaVuvodVolumeActions : public QObject {
    Q_OBJECT
public:
    // Reads the published state of `store`, reaches the host through `runner`, raises sheets on `sheets`.
    RadaVuvodVolumeActions(const RadaVuvod& store, OperationRunner& runner, RadaVuvodSheets& sheets,
                           RadaVuvod::StatusLine status, QObject* parent)
        : QObject(parent), m_store(store), m_runner(runner), m_sheets(sheets), m_status(status) {}

    QCoro::Task<> startVolume(QUuid id) { return startOrStopVolume(id, true); }
    QCoro::Task<> stopVolume(QUuid id) { return startOrStopVolume(id, false); }
    QCoro::Task<> startSelectedOrFirstVolume();
    QCoro::Task<> stopSelectedOrFirstVolume();
    // One rule for every control that starts or stops a volume: nothing while another action runs, a start only
    // for a stopped volume, a stop only for one that is not stopped.
    bool canStartVolume(const QUuid& id) const;
    bool canStopVolume(const QUuid& id) const;
    bool canStartSelectedOrFirstVolume() const;
    bool canStopSelectedOrFirstVolume() const;

    QCoro::Task<> createVolume(VolumeCreateSpec spec);
    // Why a new volume may not have this name: the command layer's rule, or a volume of that name exists.
    std::optional<UiText> newVolumeNameRefusal(const QString& name) const;
    // Why `createVolume` refuses this request, or nothing: the name, the command layer's checks, and LUN labels
    // of disks that a volume's configuration counts as its own.
    std::optional<UiText> volumeCreateRefusal(const VolumeCreateSpec& spec) const;
    // Why numbered labelling with this prefix would be refused by the command layer, or nothing.
    static std::optional<UiText> labelPrefixRefusal(const QString& prefix);

    void openLabelLUNSheet(const QSet<QUuid>& focusIDs);
    QCoro::Task<> labelLUNAssignments(QList<LUNLabelAssignment> assignments, bool thoroughly);
    QCoro::Task<> restoreExpectedLabel(QUuid lunID);
    // The restore as the LUN screens offer it: a failure goes to the status line instead of being thrown.
    QCoro::Task<> restoreExpectedLabelReportingFailure(QUuid lunID);
    // A LUN that numbered labelling may label, with the label it gets.
    struct ProposedLabel {
        QUuid lunID;
        QString devicePath;
        QString label;
        bool operator==(const ProposedLabel&) const = default;
    };
    // The LUNs that numbered labelling may label (not labelled, on no volume), in store order, each with the
    // label it gets: the prefix, with `autoIncrement` followed by a two-digit counter that skips every label a
    // LUN already holds, trimmed as the labelling trims.
    QList<ProposedLabel> proposedLabels(const QString& prefix, bool autoIncrement) const;
    // Labels the proposed LUNs; with `onlyIDs` only those of them, each keeping its proposed label.
    QCoro::Task<> labelLUNs(QString prefix, bool autoIncrement, std::optional<QSet<QUuid>> onlyIDs = std::nullopt);
    // The device path of a LUN other than `devicePath` that holds `label` (letter case ignored), or nothing: the one
    // rule for what the labelling accepts and what the label sheet's Fill proposes.
    std::optional<QString> otherLUNHoldingLabel(const QString& label, const QString& devicePath) const;

    // True while a LUN labelling, a volume creation, start or stop runs, with the read of the SAN after it.
    bool labelOrVolumeActionRunning() const { return m_labelOrVolumeActionRunning; }

private:
    // Marks a LUN labelling or a volume start or stop as running for as long as it lives.
    class LabelOrVolumeActionHold {
    public:
        explicit LabelOrVolumeActionHold(RadaVuvodVolumeActions* actions);
        ~LabelOrVolumeActionHold();
        LabelOrVolumeActionHold(const LabelOrVolumeActionHold&) = delete;
        LabelOrVolumeActionHold& operator=(const LabelOrVolumeActionHold&) = delete;

    private:
        QPointer<RadaVuvodVolumeActions> m_actions;
    };

    QCoro::Task<> startOrStopVolume(QUuid id, bool start);
    // Runs a write that may change disks or volumes, then reads the SAN again whatever its outcome, before
    // anything else is offered; the write's error comes after that read. One such write at a time. The write is
    // given the backend's writes by the operation it runs in.
    using DiskWrite = std::function<QCoro::Task<>(std::shared_ptr<XsanWrites>)>;
    QCoro::Task<> writeDisksThenRefresh(OperationKind kind, QString subject, DiskWrite write);
    // Why the store will not start (or stop) the volume now, or nothing.
    std::optional<UiText> startOrStopRefusal(const XsanVolume& target, bool start) const;
    // Every check of a labelling request before anything is written; the pairs to write, trimmed.
    QList<LUNLabelAssignment> checkedAssignments(const QList<LUNLabelAssignment>& assignments) const;
    // The volume the selected-or-first start and stop act on, or nothing.
    std::optional<QUuid> selectedOrFirstVolumeToStart() const;
    std::optional<QUuid> selectedOrFirstVolumeToStop() const;
    void setStatus(const UiText& text) { m_status.set(text); }
    // No read started after the last disk write has been applied: the lists may show what the disks no longer
    // hold, so no further disk write until one is.
    bool disksUnread() const { return !m_store.writesReadBack(); }

    const RadaVuvod& m_store;
    OperationRunner& m_runner;
    RadaVuvodSheets& m_sheets;
    RadaVuvod::StatusLine m_status;
    bool m_labelOrVolumeActionRunning = false;
};
