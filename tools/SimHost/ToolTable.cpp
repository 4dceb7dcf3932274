// The registry of stand-ins. Each tool file exposes a ToolSpec factory; list it here.
#include "SimHost.h"
#include "Tools.h"

namespace SimHost {

const QList<ToolSpec>& tools() {
    static const QList<ToolSpec> all = [] {
        QList<ToolSpec> list;
        appendFoundationTools(list);
        appendDiscoveryTools(list);
        appendXsanctlTool(list);
        appendXsanTools(list);
        appendXsanWriteTools(list);
        appendServicesTools(list);
        return list;
    }();
    return all;
}

} // namespace SimHost
