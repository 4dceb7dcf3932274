// A request to join an existing SAN as standby controller and directory replica.
#pragma once

#include <QString>

struct JoinSanReplicaSpec {
    QString sanName;
    QString controllerName;
    QString controllerUser;
    QString controllerPassword; // never logged or written
    QString odMaster;
    QString directoryAdminAccount;
    QString directoryAdminPassword; // never logged or written

    bool operator==(const JoinSanReplicaSpec&) const = default;
};
