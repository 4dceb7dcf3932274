/*
 * Turns a listed row, or the defaults, into the editor's starting values. A row fixes kind and
 * name for good; only a new quota goes by m_name.
 */
#include "Store/QuotaEditDraft.h"

namespace {

const QString kDefaultLimit = QStringLiteral("500M");
const QString kDefaultGrace = QStringLiteral("24h");

// A limit the row leaves empty starts from the default.
QString limitOr(const QString& value) {
    return value.isEmpty() ? kDefaultLimit : value;
}

} // namespace

QuotaEditDraft::QuotaEditDraft(const std::optional<QuotaEntry>& entry, const QStringList& directoryUsers,
                               const QStringList& directoryGroups)
    : m_entry(entry), m_directoryUsers(directoryUsers), m_directoryGroups(directoryGroups),
      m_soft(entry ? limitOr(entry->softLimit) : kDefaultLimit),
      m_hard(entry ? limitOr(entry->hardLimit) : kDefaultLimit), m_grace(entry ? entry->gracePeriod : kDefaultGrace) {
    // Without a row the kind stays at the header's user default.
    if (entry)
        m_kind = entry->kind;
}

bool QuotaEditDraft::setKind(QuotaEntityKind kind) {
    // Picking the kind already chosen leaves the typed name alone.
    if (kind == m_kind || m_entry)
        return false;
    m_kind = kind;
    m_name.clear();
    return true;
}

const QStringList& QuotaEditDraft::offeredNames() const {
    // Static because the method returns a reference: a local list would be gone once the caller
    // reads it.
    static const QStringList none;
    switch (m_kind) {
    case QuotaEntityKind::user:
        return m_directoryUsers;
    case QuotaEntityKind::group:
        return m_directoryGroups;
    case QuotaEntityKind::directory:
        break;
    }
    return none;
}

QString QuotaEditDraft::resolvedName() const {
    return m_entry ? m_entry->name : m_name.trimmed();
}
