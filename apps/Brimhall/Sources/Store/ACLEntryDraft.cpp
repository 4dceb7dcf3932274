/*
 * Holds the choices for one new ACL entry and turns them into an ACLEntry. Changing the kind
 * leaves the principal as it was, so the caller must follow setKind with syncPrincipal, passing
 * the names from offeredNames for the new kind. canAdd should be asked before entry, which builds
 * its result without checking anything.
 */
#include "Store/ACLEntryDraft.h"

#include <QUuid>

const QList<ACLPermission>& ACLEntryDraft::commonPresets() {
    static const QList<ACLPermission> presets{ACLPermission::readData, ACLPermission::writeData, ACLPermission::execute,
                                              ACLPermission::delete_, ACLPermission::appendData};
    return presets;
}

QStringList ACLEntryDraft::offeredNames(ACLPrincipalKind kind, const QStringList& pickerNames,
                                        const QStringList& directoryNames) {
    // A loaded picker list is returned untouched, so "staff" and "admin" are added only to the
    // directory's names.
    if (!pickerNames.isEmpty())
        return pickerNames;
    QStringList names = directoryNames;
    if (kind == ACLPrincipalKind::group)
        for (const QString& fixed : {QStringLiteral("staff"), QStringLiteral("admin")})
            if (!names.contains(fixed, Qt::CaseSensitive))
                names << fixed;
    return names;
}

ACLEntryDraft::ACLEntryDraft() {
    for (ACLPermission p : commonPresets())
        m_permissions.insert(p);
}

bool ACLEntryDraft::setKind(ACLPrincipalKind kind) {
    if (kind == m_kind)
        return false;
    m_kind = kind;
    return true;
}

// The comparison is exact, so a typed name that differs in case or has blanks around it is
// replaced by the first offered one.
void ACLEntryDraft::syncPrincipal(const QStringList& offered) {
    if (!m_principal.isEmpty() && offered.contains(m_principal, Qt::CaseSensitive))
        return;
    m_principal = offered.isEmpty() ? QString() : offered.first();
}

void ACLEntryDraft::setPermission(ACLPermission permission, bool on) {
    if (on)
        m_permissions.insert(permission);
    else
        m_permissions.remove(permission);
}

bool ACLEntryDraft::canAdd() const {
    // Tests the trimmed name because entry() stores it trimmed; the two must stay alike.
    return ACLEntry::isWritablePrincipal(m_principal.trimmed()) && !m_permissions.isEmpty();
}

ACLEntry ACLEntryDraft::entry() const {
    ACLEntry entry;
    entry.id = QUuid::createUuid();
    entry.principalKind = m_kind;
    entry.principal = m_principal.trimmed();
    entry.allow = m_allow;
    entry.permissions = m_permissions;
    entry.inherited = false;
    return entry;
}
