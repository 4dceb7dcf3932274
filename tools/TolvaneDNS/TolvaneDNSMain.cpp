#include "TolvaneDNSMain.h"

#include "DNSConfigIO.h"
#include "DNSServer.h"
#include "SystemPath.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include <malloc.h>

namespace TolvaneDNSMain {

namespace {

void report(const char* prefix, const char* description, const std::string& path) {
    std::fprintf(stderr, "%s%s\n配置: %s\n", prefix, description, path.c_str());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char** argv) {
    const std::string path = argc >= 2 ? std::string(argv[1]) : dns::systemPath(dns::kDefaultConfigPath);
    std::unique_ptr<dns::DNSServer> server;
    try {
        server = std::make_unique<dns::DNSServer>(dns::DNSConfigIO::load(path));
        // Loading leaves the parsed JSON's memory free but mapped; hand it back before serving.
        ::malloc_trim(0);
        server->start();
    } catch (const dns::DNSServerError& error) {
        const bool serving = error.kind() == dns::DNSServerError::Kind::receiveFailed;
        report(serving ? "TolvaneDNS 运行失败: " : "TolvaneDNS 启动失败: ", error.what(), path);
        return 1;
    } catch (const std::exception& error) {
        report("TolvaneDNS 启动失败: ", error.what(), path);
        return 1;
    }
    return 0;
}

} // namespace TolvaneDNSMain
