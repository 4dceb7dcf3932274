// What the DNS screens accept before a record or the settings may be saved or started: each check returns the
// localisation key of the problem it found, none when the input is sound.
#pragma once

#include <DNSServiceConfig.h>

#include <QString>

#include <optional>

namespace DNSServiceValidation {

// Name and value of a record as the editor will store them (trimmed), by the library's record check.
std::optional<QString> recordProblem(dns::DNSRecordType type, const QString& name, const QString& value);
// Zone domain, listen address, port (1 to 65535) and forwarders of a configuration.
std::optional<QString> settingsProblem(const dns::DNSServiceConfig& config);

} // namespace DNSServiceValidation
