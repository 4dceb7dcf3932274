#include "Store/QuotaActions.h"

#include "Auth/AuthSession.h"
#include "Services/Outcome.h"
#include "Services/XsanCLI.h"
#include "Store/RadaVuvod.h"

#include <algorithm>
#include <qcoro/qcorosignal.h>

QuotaActions::QuotaActions(const RadaVuvod& store, OperationRunner& runner, QObject* parent)
    : QObject(parent), m_store(store), m_runner(runner) {
    connect(&runner, &OperationRunner::sessionBound, this, [this](SudoCredentials* session) {
        if (auto* auth = qobject_cast<AuthSession*>(session))
            connect(auth, &AuthSession::isAuthenticatedChanged, this, &QuotaActions::followSignIn,
                    Qt::UniqueConnection);
    });
}

void QuotaActions::followSignIn(bool signedIn) {
    if (!signedIn)
        endSession();
}

void QuotaActions::endSession() {
    ++m_session;
    m_selectedVolumeName.clear();
    m_listedVolumeName.clear();
    m_entries.clear();
    m_loadingCount = 0;
    m_saving = false;
    m_statusMessage.reset();
    m_resultVolume.clear();
    m_listingFailure.reset();
    m_saveFailure.reset();
    emit selectedVolumeNameChanged();
    emit entriesChanged();
    emit stateChanged();
}

QStringList QuotaActions::volumeNames() const {
    QStringList names;
    for (const XsanVolume& v : m_store.volumes())
        names << v.name;
    // Plain code-point order, as the picker lists them.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseSensitive) < 0; });
    return names;
}

QString QuotaActions::preferredVolumeName() const {
    // Quotas are read through a mount point: a mounted volume first, one that is only started next.
    const QList<XsanVolume> volumes = m_store.volumes();
    for (VolumeState usable : {VolumeState::online, VolumeState::started})
        for (const XsanVolume& v : volumes)
            if (v.state == usable)
                return v.name;
    return volumes.isEmpty() ? QString() : volumes.first().name;
}

bool QuotaActions::quotaToolPresent() const {
    return XsanCLI::snquotaPath().has_value();
}

void QuotaActions::setSelectedVolumeName(const QString& name) {
    if (name == m_selectedVolumeName)
        return;
    m_selectedVolumeName = name;
    m_listingFailure.reset();
    // Rows of the volume chosen before must not stay, where a clear or an edit would act on them.
    setEntries({}, QString());
    emit selectedVolumeNameChanged();
    reload();
}

void QuotaActions::appear() {
    // Choosing the preferred volume lists it already; the pane lists once.
    const QString before = m_selectedVolumeName;
    if (before.isEmpty())
        setSelectedVolumeName(preferredVolumeName());
    if (m_selectedVolumeName == before)
        reload();
}

bool QuotaActions::isListed(const QuotaEntry& entry) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const QuotaEntry& e) { return e.id == entry.id; });
}

std::optional<QuotaEntry> QuotaActions::listedFor(const QuotaEntry& entry) const {
    for (const QuotaEntry& e : m_entries)
        if (e.kind == entry.kind && e.name == entry.name)
            return e;
    return std::nullopt;
}

void QuotaActions::setEntries(const QList<QuotaEntry>& entries, const QString& volume) {
    m_listedVolumeName = volume;
    m_entries = entries;
    emit entriesChanged();
}

void QuotaActions::setLoading(bool loading) {
    m_loadingCount = std::max(0, m_loadingCount + (loading ? 1 : -1));
    emit stateChanged();
}

void QuotaActions::setStatus(const UiText& text) {
    m_statusMessage = text;
    emit stateChanged();
}

void QuotaActions::setResult(const UiText& text, const QString& volume) {
    m_resultVolume = volume;
    setStatus(text);
}

void QuotaActions::setListingStatus(const UiText& text, const QString& volume) {
    // What a set or clear on another volume came to stays until the user acts on that volume again.
    if (!m_resultVolume.isEmpty() && m_resultVolume != volume)
        return;
    m_resultVolume.clear();
    m_statusMessage = text;
}

QCoro::Task<> QuotaActions::list(QString volume, int operation, Listing kind) {
    QPointer<QuotaActions> self(this);
    const quint64 session = m_session;
    // The store's, for the session it is signed in to; kept across the await: the pane may go meanwhile.
    const std::shared_ptr<QuotaReads> quotas = m_runner.services().quotas;
    const Outcome<QList<QuotaEntry>> rows = co_await settle(quotas->list(volume));
    if (!self || !inSession(session) || volume != m_selectedVolumeName || operation != m_latestOperation)
        co_return;
    if (rows.ok()) {
        m_listingFailure.reset();
        setEntries(rows.value(), volume);
        if (kind == Listing::reload)
            setListingStatus(UiText("quotas.status.loaded", rows.value().size(), volume), volume);
        co_return;
    }
    if (kind == Listing::reload) {
        m_listingFailure = rows.failure();
        setEntries({}, QString());
    }
    setListingStatus(UiText("quotas.status.listFailed", volume, *rows.failure()), volume);
}

QCoro::Task<> QuotaActions::reload() {
    if (m_selectedVolumeName.isEmpty()) {
        setEntries({}, QString());
        emit stateChanged();
        co_return;
    }
    QPointer<QuotaActions> self(this);
    const quint64 session = m_session;
    const int operation = ++m_latestOperation;
    setLoading(true);
    co_await list(m_selectedVolumeName, operation, Listing::reload);
    if (self && self->inSession(session))
        setLoading(false);
}

QCoro::Task<> QuotaActions::save(QString volume, QuotaEntityKind kind, QString name, QString soft, QString hard,
                                 QString grace) {
    if (m_saving) {
        setStatus(UiText("quotas.status.saveRunning"));
        co_return;
    }
    if (volume.trimmed().isEmpty()) {
        // Said in words of its own: a refusal naming no volume would read as one on a volume without a name.
        m_saveFailure = UiText("quotas.status.noVolume");
        setStatus(*m_saveFailure);
        emit saveFinished(false);
        co_return;
    }
    QPointer<QuotaActions> self(this);
    const quint64 session = m_session;
    const int operation = ++m_latestOperation;
    m_saving = true;
    setLoading(true);
    std::optional<UiText> failure;
    {
        // The store is busy while snquota writes, so nothing that restarts the application runs meanwhile, and
        // quitting waits for it.
        OperationRunner::Operation operation(&m_runner, OperationKind::setQuota, name);
        failure = (co_await settle(operation.quotas()->set(volume, kind, name, soft, hard, grace))).failure();
        if (failure)
            operation.fail(*failure);
    }
    if (!self || !inSession(session))
        co_return;
    m_saving = false;
    m_saveFailure = failure;
    if (failure) {
        // Said even when the user has moved on: a write that failed is never left unreported.
        setResult(UiText("quotas.status.saveFailed", UiText::fromKey(titleKey(kind)), name, volume, *failure), volume);
        emit saveFinished(false);
        setLoading(false);
        co_return;
    }
    if (operation == m_latestOperation)
        setResult(UiText("quotas.status.updated", UiText::fromKey(titleKey(kind)), name, volume), volume);
    emit saveFinished(true);
    co_await list(m_selectedVolumeName, operation, Listing::afterChange);
    if (self && self->inSession(session))
        setLoading(false);
}

QCoro::Task<> QuotaActions::clear(QuotaEntry entry) {
    if (m_listedVolumeName.isEmpty() || !isListed(entry))
        co_return;
    const QString volume = m_listedVolumeName;
    QPointer<QuotaActions> self(this);
    const quint64 session = m_session;
    // Asked while the volume is listed or changed: the clear runs once that has ended, on the row as then listed.
    while (isLoading()) {
        co_await qCoro(this, &QuotaActions::stateChanged);
        if (!self || !inSession(session))
            co_return;
    }
    if (!isListed(entry)) {
        // Every listing gives its rows new identifiers: the row as listed now is the one of the same principal.
        const std::optional<QuotaEntry> now = m_listedVolumeName == volume ? listedFor(entry) : std::nullopt;
        if (!now) {
            setResult(UiText("quotas.status.clearNotListed", UiText::fromKey(titleKey(entry.kind)), entry.name, volume),
                      volume);
            co_return;
        }
        entry = *now;
    }
    const int operation = ++m_latestOperation;
    setLoading(true);
    std::optional<UiText> failure;
    {
        OperationRunner::Operation operation(&m_runner, OperationKind::clearQuota, entry.name);
        failure = (co_await settle(operation.quotas()->clear(volume, entry.kind, entry.name))).failure();
        if (failure)
            operation.fail(*failure);
    }
    if (!self || !inSession(session))
        co_return;
    if (failure) {
        // Said even when another volume is shown by now: the quota the user meant to clear is still set.
        setResult(
            UiText("quotas.status.clearFailed", UiText::fromKey(titleKey(entry.kind)), entry.name, volume, *failure),
            volume);
        setLoading(false);
        co_return;
    }
    if (operation != m_latestOperation) {
        setLoading(false);
        co_return;
    }
    setResult(UiText("quotas.status.cleared", UiText::fromKey(titleKey(entry.kind)), entry.name, volume), volume);
    co_await list(m_selectedVolumeName, operation, Listing::afterChange);
    if (self && self->inSession(session))
        setLoading(false);
}
