#include "DNSConfigCheck.h"

#include "DNSPacketCodec.h"
#include "RecordIndex.h"

#include <algorithm>

namespace dns::DNSConfigCheck {

std::vector<ConfigFinding> settings(const DNSServiceConfig& config) {
    std::vector<ConfigFinding> findings;
    const std::string zone = config.normalizedDomain();
    if (zone.empty())
        findings.push_back({true, std::string(kEmptyDomain)});
    else if (!DNSPacketCodec::wireName(zone + "."))
        findings.push_back({true, "区域域名超出 DNS 长度限制" + std::string(kLengthLimits) + "：" + config.domain});
    else if (std::any_of(zone.begin(), zone.end(),
                         [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F; }))
        findings.push_back({true, "区域域名不能含有空白或控制字符：\"" + config.domain + "\""});
    // A broadcast or multicast address receives queries no client can be answered from.
    if (const auto address = DNSPacketCodec::ipv4Data(config.listenAddress)) {
        if ((*address)[0] >= 224)
            findings.push_back({true, "监听地址不是单播地址：" + config.listenAddress});
    }
    // Port 0 would have the system pick a port no client knows.
    if (config.listenPort == 0)
        findings.push_back({true, "监听端口无效：0"});
    for (const std::string& forwarder : config.forwarders) {
        if (!DNSPacketCodec::ipv4Data(forwarder))
            findings.push_back({false, "跳过转发服务器 \"" + forwarder + "\"：不是 IPv4 地址"});
    }
    return findings;
}

std::vector<ConfigFinding> check(const DNSServiceConfig& config) {
    std::vector<ConfigFinding> findings = settings(config);
    const RecordIndex index(config);
    findings.insert(findings.end(), index.findings().begin(), index.findings().end());
    return findings;
}

} // namespace dns::DNSConfigCheck
