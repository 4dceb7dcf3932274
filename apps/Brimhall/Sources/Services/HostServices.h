// The services the store is given besides the Xsan backend: one of each, live or fake, built for one session.
#pragma once

#include "Services/ACLService.h"
#include "Services/DirectoryService.h"
#include "Services/HostDiscovery.h"
#include "Services/VolumeQuotaService.h"

#include <memory>

// Their read sides: what the store's parts may call at any time.
struct HostReads {
    std::shared_ptr<DirectoryReads> directory;
    std::shared_ptr<ACLReads> acls;
    std::shared_ptr<QuotaReads> quotas;
    std::shared_ptr<HostDiscovery> discovery;
};

// Their write sides: what runs only inside an operation, which takes the holds.
struct HostWrites {
    std::shared_ptr<DirectoryWrites> directory;
    std::shared_ptr<ACLWrites> acls;
    std::shared_ptr<QuotaWrites> quotas;
};

struct HostServices {
    std::shared_ptr<DirectoryService> directory;
    std::shared_ptr<ACLService> acls;
    std::shared_ptr<VolumeQuotaService> quotas;
    std::shared_ptr<HostDiscovery> discovery;

    HostReads reads() const { return {directory, acls, quotas, discovery}; }
    HostWrites writes() const { return {directory, acls, quotas}; }
};
