// The work behind the Quotas pane: the chosen volume, its listing, and setting and clearing one quota through the
// quota service with the signed-in session. The store owns it and the pane, built anew on each visit, shows its state
// and forwards what the user does: the chosen volume and its rows outlast a change of screen. A sign-out ends
// everything of the session: the chosen volume, the rows, the status and the failures go, and what still runs
// applies nothing when it ends.
#pragma once

#include "Localization/UiText.h"
#include "Models/QuotaModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <qcoro/qcorotask.h>

class OperationRunner;
class RadaVuvod;

// Lives on the main thread; the quota tool runs through the runner, so no listing or write blocks it.
class QuotaActions : public QObject {
    Q_OBJECT
public:
    // Runs through the runner's quota service; follows the sign-outs of each session the runner is bound to.
    QuotaActions(const RadaVuvod& store, OperationRunner& runner, QObject* parent);

    // Volume names sorted by code point; duplicates stay.
    QStringList volumeNames() const;
    QString preferredVolumeName() const;
    bool quotaToolPresent() const;

    QString selectedVolumeName() const { return m_selectedVolumeName; }
    // Another volume: the rows of the one before leave at once, and the new one is listed.
    void setSelectedVolumeName(const QString& name);
    QList<QuotaEntry> entries() const { return m_entries; }
    // The volume the rows were listed from; clear and edit act on it.
    QString listedVolumeName() const { return m_listedVolumeName; }
    bool isLoading() const { return m_loadingCount > 0; }
    bool isSaving() const { return m_saving; }
    std::optional<UiText> statusMessage() const {
        return m_statusMessage ? std::optional<UiText>(m_statusMessage->asMessage()) : std::nullopt;
    }
    // Why the chosen volume's quotas could not be listed, until a listing of it succeeds.
    std::optional<UiText> listingFailure() const { return m_listingFailure; }
    // Why the last save was refused or failed; nothing once a save succeeded. Shown in the sheet that asked.
    std::optional<UiText> saveFailure() const { return m_saveFailure; }

    // The pane appears: the preferred volume when none is chosen, listed once either way.
    void appear();
    QCoro::Task<> reload();
    // Runs one save at a time; a second request while one runs, or one naming no volume, is refused on the status
    // line.
    QCoro::Task<> save(QString volume, QuotaEntityKind kind, QString name, QString soft, QString hard, QString grace);
    // Only a row of the listing shown, on the volume it was listed from. Asked while a listing or change runs, it
    // runs once that has ended if the row is still listed, and says so if not.
    QCoro::Task<> clear(QuotaEntry entry);

signals:
    void selectedVolumeNameChanged();
    void entriesChanged();
    // Loading, saving or the status line changed.
    void stateChanged();
    // The quota tool has written (before the volume is listed again) or refused.
    void saveFinished(bool succeeded);

private:
    enum class Listing {
        reload,      // announces the count; a failure empties the rows
        afterChange, // keeps the rows when it fails
    };
    // The one listing path. The rows land only while `volume` is still the chosen one and `operation` the latest.
    QCoro::Task<> list(QString volume, int operation, Listing kind);
    void setEntries(const QList<QuotaEntry>& entries, const QString& volume);
    void setLoading(bool loading);
    void setStatus(const UiText& text);
    // What a set or clear on `volume` came to; a listing of another volume does not replace it.
    void setResult(const UiText& text, const QString& volume);
    // A listing's outcome on the status line, unless that holds a result on another volume.
    void setListingStatus(const UiText& text, const QString& volume);
    bool isListed(const QuotaEntry& entry) const;
    // The listed row of the same kind and name.
    std::optional<QuotaEntry> listedFor(const QuotaEntry& entry) const;
    // The session ended: back to the state of a new one.
    void endSession();
    void followSignIn(bool signedIn);
    // Whether a run that started in `session` may still apply its outcome.
    bool inSession(quint64 session) const { return session == m_session; }

    const RadaVuvod& m_store;
    OperationRunner& m_runner;
    // Numbers the sessions: each run carries the one it started in, and a sign-out starts the next.
    quint64 m_session = 0;

    QString m_selectedVolumeName;
    QString m_listedVolumeName;
    QList<QuotaEntry> m_entries;
    // Operations under way; several may overlap (a listing while a change runs).
    int m_loadingCount = 0;
    // Numbers each listing, set and clear as it starts; only the latest one writes the status line, and a listing
    // that a newer operation outdated writes nothing.
    int m_latestOperation = 0;
    bool m_saving = false;
    std::optional<UiText> m_statusMessage;
    // The volume of the set or clear whose result the status line holds; empty when it holds none.
    QString m_resultVolume;
    std::optional<UiText> m_listingFailure;
    std::optional<UiText> m_saveFailure;
};
