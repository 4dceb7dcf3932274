#include "TolvaneDNSMain.h"

#include "DNSConfigIO.h"
#include "DNSServer.h"
#include "SystemPath.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <string>

#include <malloc.h>

namespace TolvaneDNSMain {

namespace {

constexpr const char* kStartFailure = "TolvaneDNS 启动失败: ";
constexpr const char* kRunFailure = "TolvaneDNS 运行失败: ";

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
    } catch (const std::bad_alloc&) {
        report(server && server->served() ? kRunFailure : kStartFailure, "内存不足", path);
        return 1;
    } catch (const std::exception& error) {
        // Whatever ends serving is a run failure, whatever kind of error it is.
        report(server && server->served() ? kRunFailure : kStartFailure, error.what(), path);
        return 1;
    }
    return 0;
}

} // namespace TolvaneDNSMain
