// A part reaches a service's writes only through the Operation it runs them in: the runner hands out the read sides,
// so a write called on what it hands out does not compile, and the same call through an operation does. Each check
// names one write, so a write added to a read side shows here.
#include "Store/OperationRunner.h"

#include <concepts>
#include <type_traits>

namespace {

using DirectorySession = OpenDirectoryService::DirectorySession;
using Runner = OperationRunner;
using Operation = OperationRunner::Operation;

// What the runner hands a part, and what an operation hands it, for each service.
using RunnerXsan = decltype(std::declval<Runner&>().backend());
using RunnerDirectory = decltype(std::declval<Runner&>().services().directory);
using RunnerACLs = decltype(std::declval<Runner&>().services().acls);
using RunnerQuotas = decltype(std::declval<Runner&>().services().quotas);
using OperationXsan = decltype(std::declval<Operation&>().xsan());
using OperationDirectory = decltype(std::declval<Operation&>().directory());
using OperationACLs = decltype(std::declval<Operation&>().acls());
using OperationQuotas = decltype(std::declval<Operation&>().quotas());

#define WRITE_CHECK(write, Service, ...)                                                                               \
    template <typename P>                                                                                              \
    concept Reaches_##write = requires(P service, const DirectorySession& session, const DirectoryUser& user) {        \
        service->write(__VA_ARGS__);                                                                                   \
    };                                                                                                                 \
    static_assert(!Reaches_##write<Runner##Service>, #write " reached without an operation");                          \
    static_assert(Reaches_##write<Operation##Service>, #write " not reached through an operation");
WRITE_CHECK(labelLUNs, Xsan, QList<LUNLabelAssignment>())
WRITE_CHECK(thoroughlyRelabelLUNs, Xsan, QList<LUNLabelAssignment>())
WRITE_CHECK(startVolume, Xsan, QString())
WRITE_CHECK(stopVolume, Xsan, QString())
WRITE_CHECK(createVolume, Xsan, VolumeCreateSpec())
WRITE_CHECK(createSan, Xsan, CreateSanMasterSpec())
WRITE_CHECK(applySANInfo, Xsan, SANInfo())
WRITE_CHECK(joinSan, Xsan, JoinSanReplicaSpec())
WRITE_CHECK(exportClientProfile, Xsan, std::nullopt)
WRITE_CHECK(backupSANConfig, Xsan, QString())
WRITE_CHECK(backupODConfig, Xsan, QString(), QString())
WRITE_CHECK(setHostName, Xsan, QString())
WRITE_CHECK(createUser, Directory, session, QString(), QString(), QString(), QString(), QString(), qint64(0))
WRITE_CHECK(createGroup, Directory, session, QString(), QString(), qint64(0))
WRITE_CHECK(editUser, Directory, session, user, OpenDirectoryService::UserEdit())
WRITE_CHECK(setUserEnabled, Directory, session, user, true)
WRITE_CHECK(setGroupMembers, Directory, session, QString(), QStringList(), QStringList())
WRITE_CHECK(apply, ACLs, QString(), QList<ACLEntry>())
WRITE_CHECK(set, Quotas, QString(), QuotaEntityKind::user, QString(), QString(), QString(), QString())
WRITE_CHECK(clear, Quotas, QString(), QuotaEntityKind::user, QString())
#undef WRITE_CHECK

// The read sides still read.
static_assert(requires(RunnerXsan xsan) { xsan->refreshSnapshot(); });
static_assert(requires(RunnerACLs acls) { acls->readEntries(QString()); });
static_assert(requires(RunnerQuotas quotas) { quotas->list(QString()); });
static_assert(requires(RunnerDirectory directory, const DirectorySession& session) {
    directory->listUsedIDs(session);
});
// And none of them is a write side by another road: no conversion leads from one to the other.
static_assert(!std::is_convertible_v<XsanReads*, XsanWrites*>);
static_assert(!std::is_convertible_v<DirectoryReads*, DirectoryWrites*>);
static_assert(!std::is_convertible_v<ACLReads*, ACLWrites*>);
static_assert(!std::is_convertible_v<QuotaReads*, QuotaWrites*>);
// The runner hands out the read bundle only, never the services it was bound to.
static_assert(std::same_as<decltype(std::declval<Runner&>().services()), HostReads>);

} // namespace
