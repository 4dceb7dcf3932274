// The new ACL entry the add-entry sheet puts together: whose it is (a user or group name), allow or deny, and which
// of the five common rights; the names it offers for the chosen kind, and the rule that lets it be added.
#pragma once

#include "Models/DirectoryModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class ACLEntryDraft {
public:
    // The five rights offered, in this order; a new draft has them all.
    static const QList<ACLPermission>& commonPresets();
    // The names offered for `kind`: the picker's list as loaded, else the directory's short names; groups add
    // "staff" and "admin" where the directory lacks them.
    static QStringList offeredNames(ACLPrincipalKind kind, const QStringList& pickerNames,
                                    const QStringList& directoryNames);

    ACLEntryDraft();

    ACLPrincipalKind kind() const { return m_kind; }
    // False when the kind is the one already drafted; the caller then re-picks the principal.
    bool setKind(ACLPrincipalKind kind);
    // As typed or picked, untrimmed.
    QString principal() const { return m_principal; }
    void setPrincipal(const QString& name) { m_principal = name; }
    // Keeps a principal that is offered; otherwise takes the first offered name (or none).
    void syncPrincipal(const QStringList& offered);
    bool allow() const { return m_allow; }
    void setAllow(bool allow) { m_allow = allow; }
    bool hasPermission(ACLPermission permission) const { return m_permissions.contains(permission); }
    void setPermission(ACLPermission permission, bool on);
    // While the directory's names load, the principal waits for them.
    bool isLoadingPrincipals() const { return m_loadingPrincipals; }
    void setLoadingPrincipals(bool loading) { m_loadingPrincipals = loading; }

    // A name chmod reads as one principal, and at least one right.
    bool canAdd() const;
    // The entry as drafted, with a fresh id, not inherited.
    ACLEntry entry() const;

private:
    ACLPrincipalKind m_kind = ACLPrincipalKind::user;
    QString m_principal;
    bool m_allow = true;
    QSet<ACLPermission> m_permissions;
    bool m_loadingPrincipals = false;
};
