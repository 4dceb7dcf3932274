// Lays out a store's state for a test as the part that owns it would have applied it; no source file can do this.
#pragma once

#include "Store/RadaVuvod.h"

#include <memory>

// Passes each value straight on to a setter of the store, so a test can put lists, flags and
// messages in place without running the operation that would produce them. A test gets the seed
// from one of the seed() overloads, whichever way it holds the store, and usually needs it for a
// single expression. The seed holds a raw pointer and no state of its own, so the store must be
// non-null and outlive it.
class RadaVuvodTestSeed {
public:
    explicit RadaVuvodTestSeed(RadaVuvod* store) : m_store(store) {}

    // The const covers the seed alone: its pointer stays put while the store behind it changes, so
    // a const seed or a temporary can still write.
    void setVolumes(const QList<XsanVolume>& v) const { m_store->setVolumes(v); }
    void setLuns(const QList<XsanLUN>& v) const { m_store->setLuns(v); }
    void setComputers(const QList<XsanComputer>& v) const { m_store->setComputers(v); }
    void setDirectoryUsers(const QList<DirectoryUser>& v) const { m_store->setDirectoryUsers(v); }
    void setDirectoryGroups(const QList<DirectoryGroup>& v) const { m_store->setDirectoryGroups(v); }
    void setFileRoots(const QList<FileNode>& v) const { m_store->setFileRoots(v); }
    void setLogs(const QList<SANLogEntry>& v) const { m_store->setLogs(v); }
    void setHostNameValue(const QString& v) const { m_store->setHostNameValue(v); }
    void setDeployment(const HostDeploymentStatus& v) const { m_store->setDeployment(v); }
    void setToolchainDescription(const UiText& v) const { m_store->setToolchainDescription(v); }
    void setToolchainAvailable(bool v) const { m_store->setToolchainAvailable(v); }
    void setLastOperationMessage(const std::optional<UiText>& v) const { m_store->setLastOperationMessage(v); }
    void setFailedOperationMessage(const UiText& v) const { m_store->setFailedOperationMessage(v); }
    // The caption and the listed flag reach the store in one call, so neither is set without the
    // other.
    void setDirectorySource(const UiText& caption, bool listed) const {
        m_store->setDirectorySourceDescription(caption, listed);
    }
    void setLunQueryStatus(const LUNQueryStatus& v) const { m_store->setLunQueryStatus(v); }
    void setDirAdminAccount(const QString& v) const { m_store->setDirAdminAccount(v); }
    void setDirAdminAuthenticated(bool v) const { m_store->setDirAdminAuthenticated(v); }
    void setResolvedLDAPNodePath(const std::optional<QString>& v) const { m_store->setResolvedLDAPNodePath(v); }
    void setAclPickerUsers(const QStringList& v) const { m_store->setAclPickerUsers(v); }
    void setAclPickerGroups(const QStringList& v) const { m_store->setAclPickerGroups(v); }

private:
    RadaVuvod* m_store;
};

inline RadaVuvodTestSeed seed(RadaVuvod* store) {
    return RadaVuvodTestSeed(store);
}
inline RadaVuvodTestSeed seed(RadaVuvod& store) {
    return RadaVuvodTestSeed(&store);
}
// Borrows from the owner, which keeps the store; a seed kept past a reset() of that owner would
// dangle.
inline RadaVuvodTestSeed seed(const std::unique_ptr<RadaVuvod>& store) {
    return RadaVuvodTestSeed(store.get());
}
