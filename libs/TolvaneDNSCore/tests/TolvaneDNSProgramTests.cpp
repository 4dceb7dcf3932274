/*
 * Runs the built DNS service as a child process and checks it from outside: the answers dig
 * receives, the exact text on standard error and the exit status. Each test picks a free port,
 * saves a configuration in a temporary folder and starts a ServiceProcess. It then waits either
 * for the "listening" line before it sends queries, or for the process to end. Output goes to
 * files that are read again on every look, so a test can compare it while the service is still
 * running. The messages are matched word for word, so a change of wording in the program has to be
 * made here too.
 */
#include "DNSConfigIO.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dns;
using namespace std::chrono_literals;
using T = DNSRecordType;

namespace {

// A file that does not exist yet reads as an empty string, which lets waitUntilListening poll
// before the child has created its error file.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The built service program, started with the given arguments and an optional system root.
class ServiceProcess {
public:
    ServiceProcess(std::vector<std::string> arguments, const std::string& sysroot = {}) {
        // Set ahead of the fork, so the child that opens the file and the parent that reads it
        // hold the same path.
        m_stderrPath = m_dir.path() / "stderr";
        m_pid = ::fork();
        if (m_pid == 0) {
            const int err = ::open(m_stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int out = ::open((m_dir.path() / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(err, 2);
            ::dup2(out, 1);
            // A value inherited from the environment of the test run would move the default
            // configuration path, so it is removed unless the test names a root.
            if (sysroot.empty())
                ::unsetenv("TOLVANE_SYSROOT");
            else
                ::setenv("TOLVANE_SYSROOT", sysroot.c_str(), 1);
            // execv wants pointers to non-const characters but does not write through them, hence
            // the cast. The other pointers lead into `arguments`, which the child holds as its own
            // copy after the fork.
            std::vector<char*> argv{const_cast<char*>(TOLVANE_DNS_BINARY)};
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            // The null pointer ends the list for execv. execv returns only on failure, and then
            // _exit(127) ends the child without running the exit handlers or flushing the buffers
            // it copied from the test process.
            argv.push_back(nullptr);
            ::execv(TOLVANE_DNS_BINARY, argv.data());
            ::_exit(127);
        }
    }
    // Once waitForExit has collected the child its pid may belong to another process, so the
    // signal is sent only while m_exited is false. The blocking wait relies on the program ending
    // on SIGTERM, and it finishes before m_dir is destroyed.
    ~ServiceProcess() {
        if (!m_exited) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Exit status, or none if still running after the wait.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = 5000ms) {
        // The steady clock keeps the limit right when the system time is changed during the wait.
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            // With WNOHANG the call returns 0 while the child runs and its pid once it has ended.
            // That collects the child, so the status is handed out once: a later call finds no
            // child and gives none when its limit is over.
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                // A child ended by a signal has no exit status; -1 lies outside the 0 to 255 of a
                // normal exit, so no expected status can match it.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }
    // Polls the error file for up to 300 rounds. waitForExit(10ms) serves as the pause between
    // them, which makes about 3 seconds at the least, and it also ends the wait early when the
    // program has stopped. Its result is tested for being present, so an exit with status 0 counts
    // as stopped too.
    bool waitUntilListening() {
        for (int i = 0; i < 300; ++i) {
            if (standardError().find("listening") != std::string::npos)
                return true;
            if (waitForExit(10ms))
                return false;
        }
        return false;
    }
    std::string standardError() const { return readFile(m_stderrPath); }
    std::string standardOutput() const { return readFile(m_dir.path() / "stdout"); }

private:
    // Declared first because the constructor takes m_stderrPath from it, and members are built in
    // the order of declaration.
    dnstest::TempDir m_dir;
    std::filesystem::path m_stderrPath;
    pid_t m_pid = -1;
    bool m_exited = false;
};

DNSServiceConfig fixture(std::uint16_t port) {
    std::vector<DNSRecord> records = dnstest::sampleRecords();
    for (int i = 0; i < 60; ++i)
        records.push_back(dnstest::record(T::a, "many", "10.1.0." + std::to_string(i)));
    auto config = dnstest::zoneConfig(records);
    config.listenPort = port;
    return config;
}

// The two lines a failed start leaves on standard error: the reason, then the configuration path
// just as the program was given it.
std::string failureText(const std::string& description, const std::string& path) {
    return "TolvaneDNS 启动失败: " + description + "\n配置: " + path + "\n";
}

} // namespace

TEST(TolvaneDNSProgram, AnswersDig) {
    if (!dnstest::digAvailable())
        GTEST_SKIP() << "dig is not installed";
    dnstest::TempDir dir;
    const std::uint16_t port = dnstest::freeUdpPort();
    const auto path = dir.path() / "config.json";
    DNSConfigIO::save(fixture(port), path);
    // The second argument must neither stop the program nor change which file it reads.
    ServiceProcess service({path.string(), "ignored-second-argument"});
    ASSERT_TRUE(service.waitUntilListening()) << service.standardError();
    // Compared as a whole, so a warning about any record of the fixture would fail the test here.
    EXPECT_EQ(service.standardError(),
              "TolvaneDNS listening on 127.0.0.1:" + std::to_string(port) + " zone=example.lan\n");

    struct Case {
        std::string query;
        std::string status;
        std::vector<std::string> answers;
        std::string soa; // owner of the SOA in the authority section, if one is there
    };
    // Stops short of the serial, which follows the two names; the test fixes no value for it.
    const std::string soaData = " 300 IN SOA ns1.example.lan. hostmaster.example.lan.";
    const std::string soaPrefix = "example.lan." + soaData;
    const Case cases[] = {
        {"www.example.lan A", "NOERROR", {"www.example.lan. 300 IN A 10.0.0.7"}, ""},
        {"WWW.Example.LAN AAAA", "NOERROR", {"WWW.Example.LAN. 300 IN AAAA 2001:db8::7"}, ""},
        {"alias.example.lan A",
         "NOERROR",
         {"alias.example.lan. 300 IN CNAME first.example.lan.", "first.example.lan. 300 IN CNAME web.example.lan.",
          "web.example.lan. 300 IN A 10.0.0.8"},
         ""},
        {"-x 10.0.0.20", "NOERROR", {"20.0.0.10.in-addr.arpa. 300 IN PTR printer.example.lan."}, ""},
        {"-x 10.0.0.21", "NOERROR", {"21.0.0.10.in-addr.arpa. 300 IN PTR scanner.example.lan."}, ""},
        {"example.lan NS", "NOERROR", {"example.lan. 300 IN NS ns1.example.lan."}, ""},
        {"v6only.example.lan A", "NOERROR", {}, "example.lan."},
        {"sub.example.lan A", "NOERROR", {}, "example.lan."},
        {"www.example.lan MX", "NOERROR", {}, "example.lan."},
        {"nothing.example.lan A", "NXDOMAIN", {}, "example.lan."},
        {"www.other.org A", "REFUSED", {}, ""},
        {"-x 10.9.9.9", "REFUSED", {}, ""},
        {"-x 10.0.0.99", "NXDOMAIN", {}, "0.0.10.in-addr.arpa."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const auto result = dnstest::dig(port, c.query);
        EXPECT_EQ(result.status, c.status) << result.output;
        EXPECT_EQ(result.answers, c.answers);
        // An ASSERT, because the next check reads authority[0].
        ASSERT_EQ(result.authority.size(), c.soa.empty() ? 0u : 1u);
        if (!c.soa.empty()) {
            EXPECT_EQ(result.authority[0].rfind(c.soa + soaData, 0), 0u) << result.authority[0];
        }
        EXPECT_EQ(result.hasFlag("aa"), c.status != "REFUSED");
        EXPECT_TRUE(result.hasFlag("rd"));
        EXPECT_FALSE(result.hasFlag("ra")) << "no forwarders";
    }

    // +norec clears the RD bit, which the reply has to mirror. The prefix and the four closing
    // numbers are checked apart, leaving the serial between them free.
    const auto soa = dnstest::dig(port, "example.lan SOA +norec");
    ASSERT_EQ(soa.answers.size(), 1u);
    EXPECT_EQ(soa.answers[0].rfind(soaPrefix, 0), 0u);
    EXPECT_TRUE(soa.answers[0].ends_with(" 3600 600 86400 300"));
    EXPECT_FALSE(soa.hasFlag("rd"));

    // Without EDNS a UDP reply is limited to 512 bytes, so the 60 records are cut and TC is set.
    // +ignore keeps dig from asking again over TCP, which would hide the cut. The second query
    // carries dig's usual EDNS record, and its larger size lets all 60 through.
    const auto truncated = dnstest::dig(port, "many.example.lan A +noedns +ignore");
    EXPECT_TRUE(truncated.hasFlag("tc"));
    EXPECT_LT(truncated.answers.size(), 60u);
    const auto whole = dnstest::dig(port, "many.example.lan A");
    EXPECT_FALSE(whole.hasFlag("tc"));
    EXPECT_EQ(whole.answers.size(), 60u);

    // No zone here is a secondary's, so a NOTIFY is not for this server: knot's answer.
    const auto notify = dnstest::dig(port, "example.lan SOA +opcode=notify");
    EXPECT_EQ(notify.status, "NOTAUTH");

    EXPECT_FALSE(service.waitForExit(10ms)) << "still serving";
    EXPECT_EQ(service.standardOutput(), "");
}

// What it skips, it names on standard error, one line each, before it serves the rest.
TEST(TolvaneDNSProgram, WarnsOfWhatItSkips) {
    dnstest::TempDir dir;
    const std::uint16_t port = dnstest::freeUdpPort();
    auto config = fixture(port);
    const std::string label64(64, 'x');
    // Replaces the records of the fixture. Only "www" is usable; each of the others breaks one
    // rule, such as a label of 64 bytes, one above the limit of 63.
    config.records = {
        dnstest::record(T::a, "www", "10.0.0.7"),
        dnstest::record(T::a, "bad", "not-an-address"),
        dnstest::record(T::aaaa, "bad6", "10.0.0.1"),
        dnstest::record(T::a, label64, "10.0.0.8"),
        dnstest::record(T::cname, "alias", label64 + ".example.lan."),
        dnstest::record(T::ns, "sub.deep", "ns.other.org."),
    };
    // A leading blank, an IPv6 address and a host name are each skipped with a warning. The last
    // entry is valid and must not produce a line.
    config.forwarders = {" 127.0.0.2", "::1", "dns.example.org", "127.0.0.1"};
    const auto path = dir.path() / "config.json";
    DNSConfigIO::save(config, path);
    ServiceProcess service({path.string()});
    ASSERT_TRUE(service.waitUntilListening()) << service.standardError();
    const std::string limits = "超出 DNS 长度限制（标签最多 63 字节，名称最多 255 字节）";
    // The order is part of the check: forwarders first, then records, both as they stand in the
    // configuration, and the listening line last.
    EXPECT_EQ(service.standardError(),
              "TolvaneDNS 警告: 跳过转发服务器 \" 127.0.0.2\"：不是 IPv4 地址\n"
              "TolvaneDNS 警告: 跳过转发服务器 \"::1\"：不是 IPv4 地址\n"
              "TolvaneDNS 警告: 跳过转发服务器 \"dns.example.org\"：不是 IPv4 地址\n"
              "TolvaneDNS 警告: 跳过记录 A \"bad\" → \"not-an-address\"：值不是 IPv4 地址\n"
              "TolvaneDNS 警告: 跳过记录 AAAA \"bad6\" → \"10.0.0.1\"：值不是 IPv6 地址\n"
              "TolvaneDNS 警告: 跳过记录 A \"" +
                  label64 + "\" → \"10.0.0.8\"：名称" + limits +
                  "\n"
                  "TolvaneDNS 警告: 跳过记录 CNAME \"alias\" → \"" +
                  label64 + ".example.lan.\"：值" + limits +
                  "\n"
                  "TolvaneDNS 警告: 跳过记录 NS \"sub.deep\" → \"ns.other.org.\"：名称 sub.deep. "
                  "不在区域 example.lan. 内（带点的名称按完整域名处理：区域内的名称请写全并以点结尾，"
                  "如 sub.deep.example.lan.）\n"
                  "TolvaneDNS listening on 127.0.0.1:" +
                  std::to_string(port) + " zone=example.lan\n");
    // Shows that the valid record is still served after the skipped ones.
    const auto reply = dnstest::exchange("127.0.0.1", port, dnstest::buildQuery("www.example.lan", 1));
    ASSERT_TRUE(reply);
    EXPECT_EQ(dnstest::parseReply(*reply)->answers.size(), 1u);
}

// Started without arguments, the program has to look for its configuration below the system root.
// The first run finds no file and must name the full path it tried; the second finds one at that
// path and starts.
TEST(TolvaneDNSProgram, DefaultPathGoesThroughTheSystemRoot) {
    dnstest::TempDir root;
    const std::string expected = root.path().string() + "/Library/Application Support/Tolvane/dns/config.json";
    {
        ServiceProcess service({}, root.path().string());
        EXPECT_EQ(service.waitForExit(), 1);
        EXPECT_EQ(service.standardError(), failureText(expected + ": No such file or directory", expected));
    }
    const std::uint16_t port = dnstest::freeUdpPort();
    // Nothing in the test creates the folders below the root, so it relies on save to make them.
    DNSConfigIO::save(fixture(port), expected);
    ServiceProcess service({}, root.path().string());
    EXPECT_TRUE(service.waitUntilListening()) << service.standardError();
}

TEST(TolvaneDNSProgram, StartFailures) {
    dnstest::TempDir dir;
    const std::uint16_t port = dnstest::freeUdpPort();
    // Writes raw text, for files that are not valid configurations. The stream is a temporary that
    // closes at the end of its statement, so the text is on disk before the path is returned.
    const auto write = [&](const std::string& name, const std::string& text) {
        const auto path = dir.path() / name;
        std::ofstream(path) << text;
        return path.string();
    };
    // Starts from a configuration that is otherwise valid and applies one change, so that the
    // expected message can be put down to that change.
    const auto configFile = [&](const std::string& name, auto change) {
        DNSServiceConfig config = fixture(port);
        change(config);
        const auto path = dir.path() / name;
        DNSConfigIO::save(config, path);
        return path.string();
    };
    // The searched text is 11 characters long, and the first A record found gets the lower-case
    // type. If encode laid its output out differently, find would fail and replace would throw
    // instead of quietly testing an unchanged file.
    std::string lowerType = DNSConfigIO::encode(fixture(port));
    lowerType.replace(lowerType.find("\"type\": \"A\""), 11, "\"type\": \"a\"");

    // Holds the port until the end of the test. All configurations share it, and the "port in use"
    // case needs it taken when the service tries to bind.
    const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in busy{};
    busy.sin_family = AF_INET;
    busy.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &busy.sin_addr);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&busy), sizeof busy), 0);

    struct Case {
        std::string label;
        std::string path;
        std::string description; // empty: only the shape of the lines is checked
    };
    const std::string missing = (dir.path() / "missing.json").string();
    const Case cases[] = {
        {"missing file", missing, missing + ": No such file or directory"},
        {"empty argument", "", ": No such file or directory"},
        {"not JSON", write("broken.json", "{\"domain\": "), ""},
        {"lower-case type", write("type.json", lowerType), ""},
        {"address with a trailing blank",
         configFile("blank.json", [](DNSServiceConfig& c) { c.listenAddress = "127.0.0.1 "; }),
         "无效监听地址：127.0.0.1 "},
        {"port in use", configFile("busy.json", [](DNSServiceConfig&) {}),
         "无法绑定 DNS 端口 127.0.0.1:" + std::to_string(port) + "：端口已被占用（EADDRINUSE）"},
        {"address the host does not have",
         configFile("foreign.json", [](DNSServiceConfig& c) { c.listenAddress = "192.0.2.1"; }),
         "无法绑定 DNS 端口 192.0.2.1:" + std::to_string(port) + "：本机没有这个地址（EADDRNOTAVAIL）"},
        {"not JSON, in the program's own words", write("words.json", "{\"domain\": "),
         "DNS configuration: the file is not valid JSON (at byte 12)"},
        {"empty zone", configFile("nozone.json", [](DNSServiceConfig& c) { c.domain = " . "; }),
         "区域域名为空：配置中的 domain 不能为空。"},
        {"zone label of 64 bytes",
         configFile("label.json", [](DNSServiceConfig& c) { c.domain = std::string(64, 'a') + ".lan"; }),
         "区域域名超出 DNS 长度限制（标签最多 63 字节，名称最多 255 字节）：" + std::string(64, 'a') + ".lan"},
        {"zone name of 256 bytes",
         configFile("long.json",
                    [](DNSServiceConfig& c) {
                        // Written out, the name has 63+1+63+1+63+1+62 = 254 characters. On the
                        // wire each label takes a length byte and the root one more: 64+64+64+63+1
                        // = 256, one above the limit, though no single label is too long.
                        c.domain = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                   "." + std::string(62, 'd');
                    }),
         ""},
        {"port 0", configFile("port.json", [](DNSServiceConfig& c) { c.listenPort = 0; }), "监听端口无效：0"},
        {"CNAME at the apex",
         configFile("apex.json",
                    [](DNSServiceConfig& c) { c.records.push_back(dnstest::record(T::cname, "@", "www")); }),
         "区域顶点不能有 CNAME 记录：example.lan."},
        {"CNAME beside an A record",
         configFile("beside.json",
                    [](DNSServiceConfig& c) { c.records.push_back(dnstest::record(T::cname, "WWW", "web")); }),
         "CNAME 记录不能与其他记录同名：www.example.lan."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ServiceProcess service({c.path});
        EXPECT_EQ(service.waitForExit(), 1);
        const std::string text = service.standardError();
        if (!c.description.empty()) {
            EXPECT_EQ(text, failureText(c.description, c.path));
        } else {
            // Where no description is given, the opening words, the closing path line and the
            // count of two line breaks still prove that the reason stays on one line.
            EXPECT_EQ(text.rfind("TolvaneDNS 启动失败: ", 0), 0u) << text;
            EXPECT_TRUE(text.ends_with("\n配置: " + c.path + "\n")) << text;
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
        }
        EXPECT_EQ(service.standardOutput(), "");
    }
    ::close(holder);
}
