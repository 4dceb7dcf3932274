// How discovery starts a tool. Every probe that runs one takes the runner; the host's is the default, and a caller
// that wants to see or time the runs hands in its own.
#pragma once

#include "Runner/ProcessTimeout.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace SystemDiscovery {

// Runs a tool, named by its platform path, without privileges or input, for at most `timeout` seconds.
using ToolRunner = std::function<ProcessTimeout::Result(const QString& platformExecutable, const QStringList& arguments,
                                                        double timeout)>;

// Runs the tool on this host: its path mapped under the system root, the run through ProcessTimeout.
const ToolRunner& hostToolRunner();
// Runs nothing: every tool counts as not answering, so only files, settings and the platform are read. For what
// must be known before any tool may run (the store's first values, before the sign-in window shows).
const ToolRunner& noToolRunner();

} // namespace SystemDiscovery
