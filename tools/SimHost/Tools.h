// Factories of the stand-ins, one per area; ToolTable.cpp collects them.
#pragma once

#include "SimHost.h"

namespace SimHost {

void appendFoundationTools(QList<ToolSpec>& list); // sudo, id, dscl (-authonly)

} // namespace SimHost
