// Stand-ins of the session's tools: sudo, id, dscl's local password check.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

namespace SimHost {

void appendFoundationTools(QList<ToolSpec>&) {}

void layoutFoundation(const LayoutContext&) {}

} // namespace SimHost
