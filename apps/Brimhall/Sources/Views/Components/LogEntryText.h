// A log entry's texts as the log table and the log inspector both show them.
#pragma once

#include "Models/NavigationModel.h"

#include <QString>

namespace LogEntryText {

// The entry's title; one cut from its detail mid-word gets an ellipsis.
QString summary(const SANLogEntry& entry);

} // namespace LogEntryText
