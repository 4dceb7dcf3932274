#include "DNSConfigIO.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace dns::DNSConfigIO {

using Json = nlohmann::json;

std::string encode(const DNSServiceConfig& config) {
    Json records = Json::array();
    for (const DNSRecord& record : config.records) {
        records.push_back(Json{{"id", record.id.toString()},
                               {"type", std::string(rawValue(record.type))},
                               {"name", record.name},
                               {"value", record.value},
                               {"note", record.note}});
    }
    // nlohmann's default object keeps its members sorted by key.
    const Json root{{"listenAddress", config.listenAddress},
                    {"listenPort", config.listenPort},
                    {"domain", config.domain},
                    {"ttl", config.ttl},
                    {"forwarders", config.forwarders},
                    {"records", std::move(records)}};
    return root.dump(2) + "\n";
}

namespace {

[[noreturn]] void fail(const std::string& where, const std::string& problem) {
    throw std::runtime_error("DNS configuration: " + where + " " + problem);
}

const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(where + key, "is missing");
    return *it;
}

std::string stringMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_string())
        fail(where + key, "is not a string");
    return value.get<std::string>();
}

std::uint64_t unsignedMember(const Json& object, const char* key, const std::string& where, std::uint64_t maximum) {
    const Json& value = member(object, key, where);
    // Written as digits only: 53.0 or 1e3 is a number that another reader may take differently.
    if (value.is_number_float())
        fail(where + key, "is not an integer");
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= maximum)
            return number;
    } else if (!value.is_number_integer()) {
        fail(where + key, "is not a number");
    }
    fail(where + key, "is out of range");
}

DNSRecord decodeRecord(const Json& object, const std::string& where) {
    if (!object.is_object())
        fail(where, "is not an object");
    DNSRecord record;
    const auto id = Uuid::fromString(stringMember(object, "id", where));
    if (!id)
        fail(where + "id", "is not a UUID");
    record.id = *id;
    const auto type = dnsRecordTypeFromRawValue(stringMember(object, "type", where));
    if (!type)
        fail(where + "type", "is not one of A, AAAA, CNAME, PTR, NS");
    record.type = *type;
    record.name = stringMember(object, "name", where);
    record.value = stringMember(object, "value", where);
    record.note = stringMember(object, "note", where);
    return record;
}

} // namespace

DNSServiceConfig decode(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        fail("the file", "starts with a byte-order mark");
    // A key given twice would leave it to the reader which value counts.
    std::vector<std::vector<std::string>> keys;
    const Json root = Json::parse(bytes, [&keys](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start) {
            keys.emplace_back();
        } else if (event == Json::parse_event_t::object_end) {
            keys.pop_back();
        } else if (event == Json::parse_event_t::key) {
            std::string key = parsed.get<std::string>();
            if (std::find(keys.back().begin(), keys.back().end(), key) != keys.back().end())
                fail("key \"" + key + "\"", "is given twice");
            keys.back().push_back(std::move(key));
        }
        return true;
    });
    if (!root.is_object())
        fail("top level", "is not an object");
    DNSServiceConfig config;
    config.listenAddress = stringMember(root, "listenAddress", "");
    config.listenPort = static_cast<std::uint16_t>(unsignedMember(root, "listenPort", "", 0xFFFF));
    config.domain = stringMember(root, "domain", "");
    config.ttl = static_cast<std::uint32_t>(unsignedMember(root, "ttl", "", 0xFFFFFFFF));
    const Json& forwarders = member(root, "forwarders", "");
    if (!forwarders.is_array())
        fail("forwarders", "is not an array");
    for (std::size_t i = 0; i < forwarders.size(); ++i) {
        if (!forwarders[i].is_string())
            fail("forwarders[" + std::to_string(i) + "]", "is not a string");
        config.forwarders.push_back(forwarders[i].get<std::string>());
    }
    const Json& records = member(root, "records", "");
    if (!records.is_array())
        fail("records", "is not an array");
    config.records.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
        config.records.push_back(decodeRecord(records[i], "records[" + std::to_string(i) + "]."));
    return config;
}

DNSServiceConfig load(const std::filesystem::path& location) {
    const int fd = ::open(location.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), location.string());
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            throw std::system_error(error, std::generic_category(), location.string());
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return decode(bytes);
}

void save(const DNSServiceConfig& config, const std::filesystem::path& location) {
    const std::filesystem::path folder = location.parent_path();
    if (!folder.empty())
        std::filesystem::create_directories(folder);
    const std::string bytes = encode(config);

    std::random_device random;
    const std::filesystem::path temporary =
        location.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(random());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        throw std::system_error(errno, std::generic_category(), temporary.string());
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), location.string());
    };
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), location.string());
    }
    if (::rename(temporary.c_str(), location.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw std::system_error(error, std::generic_category(), location.string());
    }
}

} // namespace dns::DNSConfigIO
