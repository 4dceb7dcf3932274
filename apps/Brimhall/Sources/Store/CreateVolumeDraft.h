// The volume the Create Volume wizard is putting together: its name and options, the labelling of unlabelled LUNs,
// which LUN goes into which pool, the request Create sends, and every check made before the first label is written.
#pragma once

#include "Localization/UiText.h"
#include "Models/Models.h"
#include "Services/VolumeCreateSpec.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

class LanguageManager;
class RadaVuvod;

class CreateVolumeDraft {
public:
    enum class Step { nameAndOptions = 0, labelLUNs = 1, affinities = 2, failover = 3, summary = 4 };
    static constexpr int stepCount = 5;

    // One pool of the new volume: the tag (never translated), its subtitle key and its role.
    struct AffinityTag {
        QString title;
        QString subtitle;
        VolumePoolRole role;
    };
    static QList<AffinityTag> affinityTags();

    // How a Create ended: done, refused by a value entered on an earlier step (shown there), or failed.
    struct CreateOutcome {
        bool created = false;
        std::optional<Step> refusedOn;
        std::optional<UiText> failure;
    };

    CreateVolumeDraft(RadaVuvod* store, LanguageManager* lang);

    Step step() const { return m_step; }
    void setStep(Step step) { m_step = step; }
    // Continue is held back by a refused name on every step, and by a refused prefix on the label step.
    bool canContinue() const;
    bool canGoBack() const { return m_step != Step::nameAndOptions; }

    QString volumeName() const { return m_volumeName; }
    void setVolumeName(const QString& name) { m_volumeName = name; }
    bool acls() const { return m_acls; }
    void setAcls(bool on) { m_acls = on; }
    bool caseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool on) { m_caseInsensitive = on; }
    bool autoLabel() const { return m_autoLabel; }
    void setAutoLabel(bool on) { m_autoLabel = on; }
    QString labelPrefix() const { return m_labelPrefix; }
    void setLabelPrefix(const QString& prefix) { m_labelPrefix = prefix; }

    const QHash<QString, QList<QUuid>>& affinityAssignments() const { return m_assignments; }
    std::optional<QUuid> selectedAvailableLUNID() const { return m_selectedAvailableLUNID; }
    void selectAvailableLUN(const QUuid& id) { m_selectedAvailableLUNID = id; }
    // The selection, handed over once: the Add button of a pool places it and clears it.
    std::optional<QUuid> takeSelectedAvailableLUN();

    QSet<QUuid> assignedLUNIDs() const;
    // Labelled LUNs on no volume and, with auto-label on, the unlabelled ones that will be labelled when placed;
    // those not placed yet, in store order. An unlabelled one carries the label it will get.
    QList<XsanLUN> availableLUNs() const;
    // The LUNs of a pool the store still knows, shown as `availableLUNs` shows them.
    QList<XsanLUN> placedLUNs(const QString& tag) const;
    // Places a LUN that may go into the new volume (one of `availableLUNs`, or one placed already); false, with
    // nothing changed, for any other identifier.
    bool assign(const QUuid& lunID, const QString& tag);
    // False when there is no such pool.
    bool removeFromPool(const QUuid& lunID, const QString& tag);
    std::optional<UiText> affinityValidationError() const;
    // The request with the labels the LUNs carry now.
    VolumeCreateSpec makeVolumeCreateSpec() const;

    // A row of the label step's table, with the label column's text: the LUN's label, the label Create will write
    // on it (placed in a pool), the label it would get once placed, or "—".
    struct LabelStepRow {
        XsanLUN lun;
        QString label;
    };
    // The label step's table: unlabelled LUNs and labelled ones without a volume name, in store order.
    QList<LabelStepRow> labelStepRows() const;
    // Why Create would refuse the volume name (the command layer's rule, or a volume of that name), or nothing.
    std::optional<UiText> nameRefusal() const;
    // The refusal shown under the name field: a blank name only holds Continue back, a name typed wrong says why.
    std::optional<UiText> shownNameRefusal() const;
    // With auto-label on: why the labelling would refuse the labels this prefix gives, or nothing.
    std::optional<UiText> prefixRefusal() const;
    // The metadata controllers among the computers, in store order.
    QList<XsanComputer> controllers() const;
    // The summary's rows as (label, value) pairs, section by section: settings, pools, SAN.
    QList<QList<std::pair<QString, QString>>> summaryRows() const;

    // Checks everything the store and the command layer will check, labels the placed unlabelled LUNs, then sends
    // the request. Runs on its own copy; once `context` is gone, nothing further is sent.
    static QCoro::Task<CreateOutcome> create(CreateVolumeDraft draft, QPointer<const QObject> context);

private:
    // The label the store's numbered labelling gives each unlabelled LUN on no volume (auto-label on only).
    QHash<QUuid, QString> proposedLabels() const;
    // Labelled, or unlabelled with a proposed label; no volume's configuration counts it as its own.
    bool isPlaceable(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const;
    // A label that Create has still to write, marked as such.
    QString futureLabel(const QString& label) const;
    // The label the request carries for a placed LUN: its own, or the one Create writes first; none when the LUN
    // will not be sent.
    std::optional<QString> labelToSend(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const;
    // The LUN as the pools step shows it: an unlabelled one under its proposed label, marked as future.
    XsanLUN shownAs(XsanLUN lun, const QHash<QUuid, QString>& proposals) const;
    // The labels each pool carries, in pool order; `shown` marks those Create has still to write.
    QList<QStringList> poolLabels(const QHash<QUuid, QString>& proposals, bool shown) const;
    VolumeCreateSpec volumeCreateSpec(const QHash<QUuid, QString>& proposals) const;
    // The message naming the first placed LUN that cannot go into the volume as it stands now (with these labels
    // still to be written), or nothing.
    std::optional<UiText> placedLUNProblem(const QHash<QUuid, QString>& proposals) const;
    // The unlabelled LUNs placed in the pools: the only disks Create labels.
    QSet<QUuid> placedUnlabelledLUNs() const;
    // The refusal Create meets before it writes anything, or nothing.
    std::optional<CreateOutcome> refusalBeforeWriting() const;

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    Step m_step = Step::nameAndOptions;
    QString m_volumeName = QStringLiteral("NewVolume");
    bool m_acls = true;
    bool m_caseInsensitive = true;
    bool m_autoLabel = true;
    QString m_labelPrefix = QStringLiteral("LUN");
    QHash<QString, QList<QUuid>> m_assignments;
    std::optional<QUuid> m_selectedAvailableLUNID;
    // How each placed LUN was known when it was placed, to name it should it vanish.
    QHash<QUuid, QString> m_placedNames;
};
