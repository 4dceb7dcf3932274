/*
 * Turns the DNS library's checks into localisation keys. recordProblem passes name and value to
 * the library and maps its verdict through keyOf, while settingsProblem tests the fields in turn
 * and returns at the first fault, so a configuration with several faults reports one at a time.
 */
#include "Services/DNSServiceValidation.h"

namespace DNSServiceValidation {

namespace {

QString keyOf(dns::RecordProblem problem) {
    using P = dns::RecordProblem;
    switch (problem) {
    case P::nameNotHostName:
    case P::nameTooLong:
        return QStringLiteral("dns.invalid.name");
    case P::nameNotReverse:
    case P::nameNotIPv4:
        return QStringLiteral("dns.invalid.ptrName");
    case P::valueNotIPv4:
        return QStringLiteral("dns.invalid.ipv4");
    case P::valueNotIPv6:
        return QStringLiteral("dns.invalid.ipv6");
    case P::valueNotHostName:
    case P::valueTooLong:
        return QStringLiteral("dns.invalid.target");
    }
    // Reached only by a value outside the cases above; the switch has no default, so compilers can
    // warn when a new enumerator is not handled.
    return QStringLiteral("dns.invalid.name");
}

} // namespace

std::optional<QString> recordProblem(dns::DNSRecordType type, const QString& name, const QString& value) {
    if (const auto problem = dns::recordProblem(type, name.toStdString(), value.toStdString()))
        return keyOf(*problem);
    return std::nullopt;
}

std::optional<QString> settingsProblem(const dns::DNSServiceConfig& config) {
    const std::string domain = config.normalizedDomain();
    if (domain.empty() || domain == "@" || !dns::isHostName(domain))
        return QStringLiteral("dns.invalid.domain");
    // An empty listen address passes, as does an empty forwarder list below.
    if (!config.listenAddress.empty() && !dns::isIPv4(config.listenAddress))
        return QStringLiteral("dns.invalid.listen");
    if (config.listenPort == 0)
        return QStringLiteral("dns.invalid.port");
    for (const std::string& forwarder : config.forwarders)
        if (!dns::isIPv4(forwarder))
            return QStringLiteral("dns.invalid.forwarders");
    return std::nullopt;
}

} // namespace DNSServiceValidation
