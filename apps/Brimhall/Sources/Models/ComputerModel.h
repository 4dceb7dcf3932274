// Who takes part in the SAN and what it is: computers with their roles, this Mac's deployment state, the SAN identity.
#pragma once

#include "Localization/UiText.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// Raw values are the Chinese words for the roles.
enum class RoleKind { undeployed, primaryMDC, standbyMDC, client };
// Raw values are the English case names.
enum class ComputerStatus { online, warning, offline };

QString rawValue(RoleKind role);
QString rawValue(ComputerStatus status);

// "role.undeployed" ..., and the text a view renders in its language.
QString titleKey(RoleKind role);
UiText title(RoleKind role);

size_t qHash(RoleKind role, size_t seed = 0) noexcept;
size_t qHash(ComputerStatus status, size_t seed = 0) noexcept;

// One metadata controller or client of the SAN.
struct XsanComputer {
    QUuid id; // stableID("computer:local") for this Mac, else stableID("computer:" + name)
    QString name;
    QString address;
    QString metadataAddress;
    RoleKind role = RoleKind::undeployed;
    ComputerStatus status = ComputerStatus::offline;
    UiText osVersion;
    UiText xsanVersion;
    bool authenticated = false;
    bool fibreChannelOK = false;
    std::optional<UiText> storageFabricDetail;
    std::optional<UiText> note;

    bool operator==(const XsanComputer&) const = default;
};

// This Mac as an Xsan metadata controller and as an Open Directory server.
struct HostDeploymentStatus {
    enum class MDSStatus { toolsMissing, notDeployed, controller, unknown };
    enum class ODStatus { notDeployed, master, replica, unknown };

    MDSStatus mds = MDSStatus::unknown;
    ODStatus od = ODStatus::unknown;
    std::optional<QString> listedSanName;
    UiText mdsDetail;
    UiText odDetail;

    // Short titles of each half alone.
    UiText mdsChipTitle() const;
    UiText odChipTitle() const;

    // The placeholder until the first probe: both halves unknown, details "deploy.probing".
    static const HostDeploymentStatus& probing();

    bool operator==(const HostDeploymentStatus&) const = default;
};

// "deploy.mds.toolsMissing" ..., "deploy.od.notDeployed" ...
QString chipTitleKey(HostDeploymentStatus::MDSStatus mds);
QString chipTitleKey(HostDeploymentStatus::ODStatus od);

size_t qHash(HostDeploymentStatus::MDSStatus mds, size_t seed = 0) noexcept;
size_t qHash(HostDeploymentStatus::ODStatus od, size_t seed = 0) noexcept;

// The SAN's identity as the administrator sees and edits it.
struct SANInfo {
    QString name;
    QString adminName;
    QString adminEmail;
    QString metadataNetwork;
    QDateTime createdAt;
    QString odMaster;
    QString odSearchPath;

    bool operator==(const SANInfo&) const = default;
};

size_t qHash(const XsanComputer& computer, size_t seed = 0);
size_t qHash(const HostDeploymentStatus& status, size_t seed = 0);
size_t qHash(const SANInfo& info, size_t seed = 0);
