// A request to make this Mac the primary metadata controller and directory master of a new SAN.
#pragma once

#include <QString>

struct CreateSanMasterSpec {
    QString sanName;
    QString certAuthName;
    QString certAdminEmail;
    QString directoryAdminFullName;
    QString directoryAdminAccount;
    QString directoryAdminPassword; // never logged or written

    bool operator==(const CreateSanMasterSpec&) const = default;
};
