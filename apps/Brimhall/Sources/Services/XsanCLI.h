// Where Apple's four Xsan command-line tools may be installed, and which of them this computer has.
#pragma once

#include "Localization/UiText.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace XsanCLI {

// Candidate paths as the platform names them, searched first to last.
const QStringList& xsanctlCandidates();
const QStringList& cvadminCandidates();
const QStringList& cvlabelCandidates();
const QStringList& snquotaCandidates();

// The first candidate that is an executable file, as a path to run (mapped under the system root).
// Nothing is cached: every call looks at the file system again.
std::optional<QString> xsanctlPath();
std::optional<QString> cvadminPath();
std::optional<QString> cvlabelPath();
std::optional<QString> snquotaPath();

bool isToolchainAvailable();
UiText describeToolchain();

} // namespace XsanCLI
