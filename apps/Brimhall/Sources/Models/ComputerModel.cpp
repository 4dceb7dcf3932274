/*
 * Gives the SAN's roles, states and records their raw strings, their string-table keys and their
 * hashes. Constant tables pair enum cases with strings, and the functions look the strings up
 * through EnumTable::rawOf. Titles are returned as UiText built from a key, so the language is
 * chosen only when a view renders them.
 */
#include "Models/ComputerModel.h"

#include "Models/EnumTable.h"
#include "Models/ModelHash.h"

namespace {

using MDSStatus = HostDeploymentStatus::MDSStatus;
using ODStatus = HostDeploymentStatus::ODStatus;

// These words are data, not display text: rawValue returns them and the role's hash is computed
// from them. What a view shows comes from kRoleKeys, so a new role needs a row in both tables.
constexpr EnumTable::Case<RoleKind> kRoles[] = {
    {RoleKind::undeployed, "未部署"},
    {RoleKind::primaryMDC, "主元数据控制器"},
    {RoleKind::standbyMDC, "备用元数据控制器"},
    {RoleKind::client, "客户端"},
};

constexpr EnumTable::Case<RoleKind> kRoleKeys[] = {
    {RoleKind::undeployed, "role.undeployed"},
    {RoleKind::primaryMDC, "role.primaryMDC"},
    {RoleKind::standbyMDC, "role.standbyMDC"},
    {RoleKind::client, "role.client"},
};

constexpr EnumTable::Case<ComputerStatus> kComputerStatuses[] = {
    {ComputerStatus::online, "online"},
    {ComputerStatus::warning, "warning"},
    {ComputerStatus::offline, "offline"},
};

// Both status enums have notDeployed and unknown, so each has keys of its own: notDeployed is
// "deploy.mds.notDeployed" here and "deploy.od.notDeployed" below, and the two can be worded
// differently.
constexpr EnumTable::Case<MDSStatus> kMDSKeys[] = {
    {MDSStatus::toolsMissing, "deploy.mds.toolsMissing"},
    {MDSStatus::notDeployed, "deploy.mds.notDeployed"},
    {MDSStatus::controller, "deploy.mds.controller"},
    {MDSStatus::unknown, "deploy.mds.unknown"},
};

constexpr EnumTable::Case<ODStatus> kODKeys[] = {
    {ODStatus::notDeployed, "deploy.od.notDeployed"},
    {ODStatus::master, "deploy.od.master"},
    {ODStatus::replica, "deploy.od.replica"},
    {ODStatus::unknown, "deploy.od.unknown"},
};

} // namespace

QString rawValue(RoleKind role) {
    return EnumTable::rawOf(kRoles, role);
}
QString rawValue(ComputerStatus status) {
    return EnumTable::rawOf(kComputerStatuses, status);
}

QString titleKey(RoleKind role) {
    return EnumTable::rawOf(kRoleKeys, role);
}
UiText title(RoleKind role) {
    return UiText::fromKey(titleKey(role));
}

// Hashing the raw string makes the result independent of the order in which the cases are
// declared.
size_t qHash(RoleKind role, size_t seed) noexcept {
    return qHash(rawValue(role), seed);
}
size_t qHash(ComputerStatus status, size_t seed) noexcept {
    return qHash(rawValue(status), seed);
}

QString chipTitleKey(MDSStatus mds) {
    return EnumTable::rawOf(kMDSKeys, mds);
}
QString chipTitleKey(ODStatus od) {
    return EnumTable::rawOf(kODKeys, od);
}

// Without raw values these two hash their position.
size_t qHash(MDSStatus mds, size_t seed) noexcept {
    // The cast selects the integer overload; without it the call would resolve to this same
    // function and never end.
    return qHash(int(mds), seed);
}
size_t qHash(ODStatus od, size_t seed) noexcept {
    return qHash(int(od), seed);
}

UiText HostDeploymentStatus::mdsChipTitle() const {
    return UiText::fromKey(chipTitleKey(mds));
}
UiText HostDeploymentStatus::odChipTitle() const {
    return UiText::fromKey(chipTitleKey(od));
}

const HostDeploymentStatus& HostDeploymentStatus::probing() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The braces fill the fields by position: a change in the struct's field order must be
    // repeated here.
    static const HostDeploymentStatus value{MDSStatus::unknown, ODStatus::unknown, std::nullopt,
                                            UiText("deploy.probing"), UiText("deploy.probing")};
    return value;
}

// Covers the same fields as the defaulted operator==. A field added to the struct joins the
// comparison by itself but must be added here by hand, or computers that differ only in it will
// share a hash.
size_t qHash(const XsanComputer& c, size_t seed) {
    return ModelHash::hashFields(seed, c.id, c.name, c.address, c.metadataAddress, c.role, c.status, c.osVersion,
                                 c.xsanVersion, c.authenticated, c.fibreChannelOK, c.storageFabricDetail, c.note);
}

size_t qHash(const HostDeploymentStatus& s, size_t seed) {
    return ModelHash::hashFields(seed, s.mds, s.od, s.listedSanName, s.mdsDetail, s.odDetail);
}

size_t qHash(const SANInfo& i, size_t seed) {
    return ModelHash::hashFields(seed, i.name, i.adminName, i.adminEmail, i.metadataNetwork, i.createdAt, i.odMaster,
                                 i.odSearchPath);
}
