// What the DNS screens accept before a record or the settings may be saved or started: each check returns the
// localisation key of the problem it found, none when the input is sound.
#pragma once

#include <DNSServiceConfig.h>

#include <QString>

#include <optional>

namespace DNSServiceValidation {

// "@" or a name of dot-separated labels of 1 to 63 letters, digits, hyphens or underscores, 253 at most in all,
// with an optional final dot.
bool isHostName(const QString& text);
bool isIPv4(const QString& text);
bool isIPv6(const QString& text);

// Name and value of a record as the editor will store them (trimmed).
std::optional<QString> recordProblem(dns::DNSRecordType type, const QString& name, const QString& value);
// Zone domain, listen address, port (1 to 65535) and forwarders of a configuration.
std::optional<QString> settingsProblem(const dns::DNSServiceConfig& config);

} // namespace DNSServiceValidation
