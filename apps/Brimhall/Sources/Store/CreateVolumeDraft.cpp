/*
 * Holds the state of a new volume while it is being put together, and turns it into the labelling
 * and create calls. Only LUN identifiers are kept, grouped by pool; labels, rows and requests are
 * worked out from the store on each call, so they follow a change in its LUN list. The proposed
 * labels are computed once for a call and handed to the helpers, which use them to decide what may
 * be placed, how it is shown and which label is sent. Creating runs the refusals first, then
 * labels, then checks again with no proposals before it sends the request.
 */
#include "Store/CreateVolumeDraft.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Services/Outcome.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"

#include <exception>

namespace {

// Used both as the pool's title and in the one-LUN rule of assign, so the two cannot drift apart.
const QString kJournal = QStringLiteral("Journal");
// Where a row has no value, as every table and summary shows it.
const QString kNoValue = QStringLiteral("—");

} // namespace

QList<CreateVolumeDraft::AffinityTag> CreateVolumeDraft::affinityTags() {
    // The titles are the keys of m_assignments, and the order here is the order of the pools in
    // the request, the summary and the error checks.
    return {{QStringLiteral("Metadata"), QStringLiteral("wiz.vol.pool.metadata"), VolumePoolRole::metadata},
            {kJournal, QStringLiteral("wiz.vol.pool.journal"), VolumePoolRole::journal},
            {QStringLiteral("Data"), QStringLiteral("wiz.vol.pool.data"), VolumePoolRole::data}};
}

CreateVolumeDraft::CreateVolumeDraft(RadaVuvod* store, LanguageManager* lang) : m_store(store), m_lang(lang) {
    // Every pool starts with an empty entry, so that removeFromPool can tell an empty pool from an
    // unknown tag.
    for (const AffinityTag& tag : affinityTags())
        m_assignments.insert(tag.title, {});
}

bool CreateVolumeDraft::canContinue() const {
    // The prefix counts only on its own step; refusalBeforeWriting looks at it again if a placed
    // LUN still needs a label.
    return !nameRefusal() && !(m_step == Step::labelLUNs && prefixRefusal());
}

std::optional<QUuid> CreateVolumeDraft::takeSelectedAvailableLUN() {
    // Reading and clearing happen in one expression, so a second call gives nothing until another
    // LUN is selected.
    return std::exchange(m_selectedAvailableLUNID, std::nullopt);
}

// ---- Placing ------------------------------------------------------------------------------------------------

QSet<QUuid> CreateVolumeDraft::assignedLUNIDs() const {
    QSet<QUuid> ids;
    for (const QList<QUuid>& list : m_assignments)
        for (const QUuid& id : list)
            ids.insert(id);
    return ids;
}

QHash<QUuid, QString> CreateVolumeDraft::proposedLabels() const {
    QHash<QUuid, QString> out;
    // A prefix the labelling refuses offers no label at all.
    if (!m_autoLabel || prefixRefusal())
        return out;
    // Asked with the same prefix and flag that create passes to labelLUNs. Proposals with an empty
    // label are left out, so an entry in this hash means there is a label to write; isPlaceable
    // and labelToSend rely on that.
    for (const RadaVuvodVolumeActions::ProposedLabel& proposal :
         m_store->volumeActions()->proposedLabels(m_labelPrefix, true))
        if (!proposal.label.isEmpty())
            out.insert(proposal.lunID, proposal.label);
    return out;
}

bool CreateVolumeDraft::isPlaceable(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const {
    // On a volume, or expected by a volume's configuration under another label: never part of a new volume.
    if (lun.isExpectedByVolume())
        return false;
    // With auto-label off, or with a refused prefix, the proposals are empty and only labelled
    // LUNs pass.
    return lun.isLabeled || proposals.contains(lun.id);
}

QString CreateVolumeDraft::futureLabel(const QString& label) const {
    return L10nFormat::format(m_lang->t(QStringLiteral("wiz.vol.newLabel")), label);
}

std::optional<QString> CreateVolumeDraft::labelToSend(const XsanLUN& lun,
                                                      const QHash<QUuid, QString>& proposals) const {
    // Tested before the label, so a LUN that a volume has claimed since it was placed is no longer
    // sent even though it is labelled.
    if (lun.isExpectedByVolume())
        return std::nullopt;
    // A LUN marked as labelled but with an empty label yields nothing, which placedLUNProblem then
    // reports.
    if (lun.isLabeled)
        return lun.label.isEmpty() ? std::nullopt : std::optional<QString>(lun.label);
    // Reached only by unlabelled LUNs. With empty proposals they yield nothing, and create uses
    // this after labelling to find any that still has no label.
    if (const auto it = proposals.constFind(lun.id); it != proposals.constEnd())
        return *it;
    return std::nullopt;
}

// The LUN is taken by value, so the display text goes into a copy. isLabeled stays false in it,
// and only the label changes.
XsanLUN CreateVolumeDraft::shownAs(XsanLUN lun, const QHash<QUuid, QString>& proposals) const {
    if (const auto it = proposals.constFind(lun.id); !lun.isLabeled && it != proposals.constEnd())
        lun.label = futureLabel(*it);
    return lun;
}

QList<XsanLUN> CreateVolumeDraft::availableLUNs() const {
    // Both sets are built once before the loop, since each depends on the whole draft and not on
    // the single LUN.
    const QSet<QUuid> assigned = assignedLUNIDs();
    const QHash<QUuid, QString> proposals = proposedLabels();
    QList<XsanLUN> out;
    for (const XsanLUN& lun : m_store->luns())
        if (isPlaceable(lun, proposals) && !assigned.contains(lun.id))
            out.append(shownAs(lun, proposals));
    return out;
}

QList<XsanLUN> CreateVolumeDraft::placedLUNs(const QString& tag) const {
    const QHash<QUuid, QString> proposals = proposedLabels();
    QList<XsanLUN> out;
    // The order is that of placing, and an unknown tag gives an empty list. An identifier the
    // store no longer knows is skipped here but stays in m_assignments, so placedLUNProblem can
    // still name it.
    for (const QUuid& id : m_assignments.value(tag))
        if (const auto lun = m_store->lun(id))
            out.append(shownAs(*lun, proposals));
    return out;
}

bool CreateVolumeDraft::assign(const QUuid& lunID, const QString& tag) {
    // Dropped text can name any disk; only a LUN that may go into this volume is taken.
    const std::optional<XsanLUN> lun = m_store->lun(lunID);
    if (!lun || !isPlaceable(*lun, proposedLabels()))
        return false;
    // Recorded while the LUN is still known. The device path stands in for a missing label, so the
    // message has something to name. Entries are left behind on removal, which does no harm
    // because they are read only for identifiers still in a pool.
    m_placedNames.insert(lunID, lun->label.isEmpty() ? lun->devicePath : lun->label);
    // Taking the LUN out of every pool first keeps it in one pool at most. If Journal holds A and
    // Data holds B, assigning B to Journal empties Data, leaves Journal with B alone, and makes A
    // available again.
    for (QList<QUuid>& list : m_assignments)
        list.removeAll(lunID);
    if (tag == kJournal) {
        // The journal pool holds one LUN; a new one sends the old one back to the available list.
        m_assignments.insert(kJournal, {lunID});
    } else {
        // The LUN has just been taken out of this list too, so placing it again in its own pool
        // moves it to the end: A, B becomes B, A when A is assigned.
        QList<QUuid> list = m_assignments.value(tag);
        if (!list.contains(lunID))
            list.append(lunID);
        m_assignments.insert(tag, list);
    }
    return true;
}

bool CreateVolumeDraft::removeFromPool(const QUuid& lunID, const QString& tag) {
    const auto it = m_assignments.find(tag);
    if (it == m_assignments.end())
        return false;
    // The result speaks only of the pool: it is true even when the LUN was not in it.
    it->removeAll(lunID);
    return true;
}

std::optional<UiText> CreateVolumeDraft::affinityValidationError() const {
    // Reports one missing pool at a time, in pool order. It counts placed identifiers only;
    // whether those LUNs can still be sent is for placedLUNProblem to say.
    if (m_assignments.value(QStringLiteral("Metadata")).isEmpty())
        return UiText("wiz.vol.err.metadata");
    if (m_assignments.value(kJournal).isEmpty())
        return UiText("wiz.vol.err.journal");
    if (m_assignments.value(QStringLiteral("Data")).isEmpty())
        return UiText("wiz.vol.err.data");
    return std::nullopt;
}

// ---- The request --------------------------------------------------------------------------------------------

QList<QStringList> CreateVolumeDraft::poolLabels(const QHash<QUuid, QString>& proposals, bool shown) const {
    // Holds one entry for each tag, empty ones included, so index i here is the pool at index i of
    // affinityTags. volumeCreateSpec and summaryRows pair the two lists that way.
    QList<QStringList> out;
    for (const AffinityTag& tag : affinityTags()) {
        QStringList labels;
        // A LUN that belongs to a volume never goes into a new one.
        for (const QUuid& id : m_assignments.value(tag.title))
            if (const auto lun = m_store->lun(id))
                if (const auto label = labelToSend(*lun, proposals))
                    labels.append(shown && !lun->isLabeled ? futureLabel(*label) : *label);
        out.append(labels);
    }
    return out;
}

VolumeCreateSpec CreateVolumeDraft::makeVolumeCreateSpec() const {
    // With no proposals, a LUN that is still unlabelled drops out of the request without a word,
    // so create runs placedLUNProblem with the same empty proposals just before this.
    return volumeCreateSpec({});
}

VolumeCreateSpec CreateVolumeDraft::volumeCreateSpec(const QHash<QUuid, QString>& proposals) const {
    VolumeCreateSpec spec;
    // Trimmed only for the request; the draft keeps the name as typed.
    spec.name = m_volumeName.trimmed();
    spec.aclsEnabled = m_acls;
    spec.caseInsensitive = m_caseInsensitive;
    const QList<AffinityTag> tags = affinityTags();
    const QList<QStringList> labels = poolLabels(proposals, false);
    // A pool without a label to send is left out instead of being sent empty.
    for (qsizetype i = 0; i < tags.size(); ++i)
        if (!labels.at(i).isEmpty())
            spec.pools.append(VolumePoolSpec{tags.at(i).title, tags.at(i).role, labels.at(i)});
    return spec;
}

std::optional<UiText> CreateVolumeDraft::placedLUNProblem(const QHash<QUuid, QString>& proposals) const {
    // Uses the same labelToSend as poolLabels, so a LUN passes here exactly when it would appear
    // in the request built with these proposals.
    for (const AffinityTag& tag : affinityTags()) {
        for (const QUuid& id : m_assignments.value(tag.title)) {
            const std::optional<XsanLUN> lun = m_store->lun(id);
            if (lun && labelToSend(*lun, proposals))
                continue;
            // The name comes from the store while it knows the LUN, and from the one remembered at
            // placing once the LUN has vanished.
            const QString name = lun ? (lun->label.isEmpty() ? lun->devicePath : lun->label) : m_placedNames.value(id);
            return UiText("wiz.vol.err.lunGone", name);
        }
    }
    return std::nullopt;
}

QSet<QUuid> CreateVolumeDraft::placedUnlabelledLUNs() const {
    QSet<QUuid> out;
    // The auto-label switch is not looked at. If it is turned off after an unlabelled LUN was
    // placed, the LUN is still listed here, and refusalBeforeWriting stops at placedLUNProblem
    // because it has no proposal.
    for (const QUuid& id : assignedLUNIDs())
        if (const auto lun = m_store->lun(id); lun && !lun->isLabeled && !lun->isExpectedByVolume())
            out.insert(id);
    return out;
}

// ---- Create -------------------------------------------------------------------------------------------------

std::optional<CreateVolumeDraft::CreateOutcome> CreateVolumeDraft::refusalBeforeWriting() const {
    if (const auto problem = affinityValidationError())
        return CreateOutcome{false, std::nullopt, problem};
    // A value entered on an earlier step is shown refused there.
    if (nameRefusal())
        return CreateOutcome{false, Step::nameAndOptions, std::nullopt};
    // The prefix matters only if something is to be labelled: with four labelled LUNs placed, a
    // refused prefix does not stop Create.
    if (!placedUnlabelledLUNs().isEmpty() && prefixRefusal())
        return CreateOutcome{false, Step::labelLUNs, std::nullopt};
    // The request is checked with the labels still to be written, so a problem in it shows up
    // before any disk is changed.
    const QHash<QUuid, QString> proposals = proposedLabels();
    std::optional<UiText> refusal = placedLUNProblem(proposals);
    if (!refusal)
        refusal = m_store->volumeActions()->volumeCreateRefusal(volumeCreateSpec(proposals));
    if (refusal)
        return CreateOutcome{false, std::nullopt, refusal};
    return std::nullopt;
}

// The draft is taken by value because the coroutine outlives the call: the wizard may change or
// drop its own draft while the labelling is awaited.
QCoro::Task<CreateVolumeDraft::CreateOutcome> CreateVolumeDraft::create(CreateVolumeDraft draft,
                                                                        QPointer<const QObject> context) {
    // Everything the store and the command layer will check is checked before the first label is written.
    if (auto refusal = draft.refusalBeforeWriting())
        co_return *refusal;

    QPointer<RadaVuvod> store(draft.m_store);
    // Only the unlabelled LUNs placed in this volume's pools are labelled; no other disk is touched.
    if (const QSet<QUuid> toLabel = draft.placedUnlabelledLUNs(); !toLabel.isEmpty()) {
        const std::optional<UiText> failure = (co_await settle(store->volumeActions()->labelLUNs(
                                                   draft.m_labelPrefix, true, std::optional<QSet<QUuid>>(toLabel))))
                                                  .failure();
        // If the context has gone although the labelling worked, the outcome carries neither a
        // failure nor a step. Labels already written are not taken back.
        if (!context || failure)
            co_return CreateOutcome{false, std::nullopt, failure};
    }

    // Checked against the LUNs the labelling's refresh left: every placed LUN goes into the request, or nothing
    // is created.
    if (const auto problem = draft.placedLUNProblem({}))
        co_return CreateOutcome{false, std::nullopt, problem};
    const std::optional<UiText> failure =
        (co_await settle(store->volumeActions()->createVolume(draft.makeVolumeCreateSpec()))).failure();
    // The volume counts as created exactly when the call left no failure.
    co_return CreateOutcome{!failure, std::nullopt, failure};
}

// ---- What the steps show ------------------------------------------------------------------------------------

QList<CreateVolumeDraft::LabelStepRow> CreateVolumeDraft::labelStepRows() const {
    const QHash<QUuid, QString> proposals = proposedLabels();
    const QSet<QUuid> toLabel = placedUnlabelledLUNs();
    QList<LabelStepRow> out;
    for (const XsanLUN& lun : m_store->luns()) {
        // Both conditions are needed: an unlabelled LUN is listed even when it is assigned to a
        // volume.
        if (lun.isLabeled && lun.isAssignedToVolume())
            continue;
        QString label = lun.label;
        // Create writes a label only on a LUN placed in a pool; any other gets one only once it is placed.
        if (const auto it = proposals.constFind(lun.id); label.isEmpty()) {
            // No proposal means that auto-label is off, the prefix is refused or the store offers
            // this LUN no label.
            if (it == proposals.constEnd())
                label = kNoValue;
            else if (toLabel.contains(lun.id))
                label = futureLabel(*it);
            else
                label = L10nFormat::format(m_lang->t(QStringLiteral("wiz.vol.labelIfPlaced")), *it);
        }
        out.append({lun, label});
    }
    return out;
}

std::optional<UiText> CreateVolumeDraft::nameRefusal() const {
    return m_store->volumeActions()->newVolumeNameRefusal(m_volumeName);
}

std::optional<UiText> CreateVolumeDraft::shownNameRefusal() const {
    if (m_volumeName.trimmed().isEmpty())
        return std::nullopt;
    return nameRefusal();
}

std::optional<UiText> CreateVolumeDraft::prefixRefusal() const {
    // With auto-label off the prefix is not used, so it cannot hold anything back, whatever it
    // contains.
    if (!m_autoLabel)
        return std::nullopt;
    return RadaVuvodVolumeActions::labelPrefixRefusal(m_labelPrefix);
}

QList<XsanComputer> CreateVolumeDraft::controllers() const {
    QList<XsanComputer> out;
    for (const XsanComputer& c : m_store->computers())
        if (c.role == RoleKind::primaryMDC || c.role == RoleKind::standbyMDC)
            out.append(c);
    return out;
}

QList<QList<std::pair<QString, QString>>> CreateVolumeDraft::summaryRows() const {
    QList<std::pair<QString, QString>> settings{
        {m_lang->t(QStringLiteral("wiz.vol.label.name")), m_volumeName},
        {m_lang->t(QStringLiteral("wiz.vol.label.acl")),
         m_lang->t(m_acls ? QStringLiteral("wiz.vol.on") : QStringLiteral("wiz.vol.off"))},
        {m_lang->t(QStringLiteral("wiz.vol.label.case")),
         m_lang->t(m_caseInsensitive ? QStringLiteral("wiz.vol.caseInsensitive")
                                     : QStringLiteral("wiz.vol.caseSensitive"))},
    };
    QList<std::pair<QString, QString>> pools;
    const QList<AffinityTag> tags = affinityTags();
    // Only what the request will carry.
    const QList<QStringList> labels = poolLabels(proposedLabels(), true);
    // Every pool gets a row, even one the request leaves out, which shows the dash.
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // The pool's role in the interface language; the pool keeps its name in the configuration.
        pools.append({m_lang->t(QStringLiteral("pool.use.") + rawValue(tags.at(i).role)),
                      labels.at(i).isEmpty() ? kNoValue : labels.at(i).join(QStringLiteral(", "))});
    }
    QString primary = kNoValue;
    // The first primary controller in store order is shown; without one the dash stays.
    for (const XsanComputer& c : m_store->computers())
        if (c.role == RoleKind::primaryMDC) {
            primary = c.name;
            break;
        }
    QList<std::pair<QString, QString>> san{
        {m_lang->t(QStringLiteral("wiz.vol.section.san")), m_store->san().name},
        {m_lang->t(QStringLiteral("wiz.vol.primaryMDC")), primary},
    };
    return {settings, pools, san};
}
