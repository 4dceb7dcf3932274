// Reads and writes the DNS configuration as its strict JSON file.
#pragma once

#include "DNSServiceConfig.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace dns::DNSConfigIO {

// Pretty-printed JSON with sorted keys; the same configuration always gives the same bytes.
std::string encode(const DNSServiceConfig& config);
// Every member is required; throws on the first one missing, null, mistyped or out of range.
DNSServiceConfig decode(std::string_view bytes);
// decode with the full JSON parser alone: decode reads the usual files by hand and must give the same config or the
// same error for every input.
DNSServiceConfig decodeWithFullParser(std::string_view bytes);
// Throws std::system_error when the file cannot be read, or decode's error.
DNSServiceConfig load(const std::filesystem::path& location);
// Creates missing folders, then replaces the file atomically; throws the system's error.
void save(const DNSServiceConfig& config, const std::filesystem::path& location);

} // namespace dns::DNSConfigIO
