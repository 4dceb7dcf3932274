// The quota the quota editor puts together on one volume: for a new quota its kind and the name typed or picked, for
// an existing row that row's kind and name; the soft and hard limits and the grace period as typed; the names it
// offers; and the rule that lets it be saved, one save at a time.
#pragma once

#include "Models/QuotaModel.h"

#include <QString>
#include <QStringList>

#include <optional>

class QuotaEditDraft {
public:
    // `entry` is the row being edited; without one, a new quota. The lists are the directory's short names.
    QuotaEditDraft(const std::optional<QuotaEntry>& entry, const QStringList& directoryUsers,
                   const QStringList& directoryGroups);

    bool isEditing() const { return m_entry.has_value(); }
    const std::optional<QuotaEntry>& entry() const { return m_entry; }
    QuotaEntityKind kind() const { return m_kind; }
    // A new quota only; a new kind starts from an empty name. False when nothing changed.
    bool setKind(QuotaEntityKind kind);
    // The names offered for the kind: the directory's users or groups; none for a directory quota.
    const QStringList& offeredNames() const;
    void setName(const QString& name) { m_name = name; }
    // The row's name, or the typed one trimmed.
    QString resolvedName() const;

    QString soft() const { return m_soft; }
    void setSoft(const QString& text) { m_soft = text; }
    QString hard() const { return m_hard; }
    void setHard(const QString& text) { m_hard = text; }
    QString grace() const { return m_grace; }
    void setGrace(const QString& text) { m_grace = text; }

    // While the caller runs a save, no other starts.
    bool isSaving() const { return m_saving; }
    void setSaving(bool saving) { m_saving = saving; }
    bool canSave() const { return !m_saving && !resolvedName().isEmpty(); }

private:
    std::optional<QuotaEntry> m_entry;
    QStringList m_directoryUsers;
    QStringList m_directoryGroups;
    QuotaEntityKind m_kind = QuotaEntityKind::user;
    QString m_name;
    QString m_soft;
    QString m_hard;
    QString m_grace;
    bool m_saving = false;
};
