#include "Services/DNSServiceValidation.h"

#include <QRegularExpression>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace DNSServiceValidation {

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

bool isReverseName(const QString& text) {
    QString name = text.toLower();
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name.endsWith(QLatin1String(".in-addr.arpa")) && isHostName(name);
}

} // namespace

bool isHostName(const QString& text) {
    if (text == QLatin1String("@"))
        return true;
    QString name = text;
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9_-]{1,63}$"));
    const QStringList labels = name.split(QLatin1Char('.'));
    for (const QString& part : labels)
        if (!label.match(part).hasMatch())
            return false;
    return true;
}

bool isIPv4(const QString& text) {
    in_addr address{};
    return !text.isEmpty() && ::inet_pton(AF_INET, text.toLatin1().constData(), &address) == 1 &&
           text == QString::fromLatin1(text.toLatin1());
}

bool isIPv6(const QString& text) {
    in6_addr address{};
    return !text.isEmpty() && ::inet_pton(AF_INET6, text.toLatin1().constData(), &address) == 1 &&
           text == QString::fromLatin1(text.toLatin1());
}

std::optional<QString> recordProblem(dns::DNSRecordType type, const QString& name, const QString& value) {
    if (type == dns::DNSRecordType::ptr) {
        if (!isIPv4(name) && !isReverseName(name))
            return QStringLiteral("dns.invalid.ptrName");
    } else if (!isHostName(name)) {
        return QStringLiteral("dns.invalid.name");
    }
    switch (type) {
    case dns::DNSRecordType::a:
        return isIPv4(value) ? std::nullopt : std::optional<QString>(QStringLiteral("dns.invalid.ipv4"));
    case dns::DNSRecordType::aaaa:
        return isIPv6(value) ? std::nullopt : std::optional<QString>(QStringLiteral("dns.invalid.ipv6"));
    case dns::DNSRecordType::cname:
    case dns::DNSRecordType::ptr:
    case dns::DNSRecordType::ns:
        return isHostName(value) ? std::nullopt : std::optional<QString>(QStringLiteral("dns.invalid.target"));
    }
    return std::nullopt;
}

std::optional<QString> settingsProblem(const dns::DNSServiceConfig& config) {
    const QString domain = qText(config.normalizedDomain());
    if (domain.isEmpty() || domain == QLatin1String("@") || !isHostName(domain))
        return QStringLiteral("dns.invalid.domain");
    const QString listen = qText(config.listenAddress);
    if (!listen.isEmpty() && !isIPv4(listen))
        return QStringLiteral("dns.invalid.listen");
    if (config.listenPort == 0)
        return QStringLiteral("dns.invalid.port");
    for (const std::string& forwarder : config.forwarders)
        if (!isIPv4(qText(forwarder)))
            return QStringLiteral("dns.invalid.forwarders");
    return std::nullopt;
}

} // namespace DNSServiceValidation
