// The services the store is given besides the Xsan backend: one of each, live or fake, built for one session.
#pragma once

#include "Services/ACLService.h"
#include "Services/DirectoryService.h"
#include "Services/HostDiscovery.h"
#include "Services/VolumeQuotaService.h"

#include <memory>

struct HostServices {
    std::shared_ptr<DirectoryService> directory;
    std::shared_ptr<ACLService> acls;
    std::shared_ptr<VolumeQuotaService> quotas;
    std::shared_ptr<HostDiscovery> discovery;
};
