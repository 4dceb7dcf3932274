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

std::string path(const std::string& where, const char* key) {
    return where.empty() ? std::string(key) : where + "." + key;
}

const Json& member(const Json& object, const char* key, const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        fail(path(where, key), "is missing");
    return *it;
}

std::string stringMember(const Json& object, const char* key, const std::string& where) {
    const Json& value = member(object, key, where);
    if (!value.is_string())
        fail(path(where, key), "is not a string");
    return value.get<std::string>();
}

std::uint64_t unsignedMember(const Json& object, const char* key, const std::string& where, std::uint64_t maximum) {
    const Json& value = member(object, key, where);
    // Written as digits only: 53.0 or 1e3 is a number that another reader may take differently.
    if (value.is_number_float())
        fail(path(where, key), "is not an integer");
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number <= maximum)
            return number;
    } else if (!value.is_number_integer()) {
        fail(path(where, key), "is not a number");
    } else if (value.get<std::int64_t>() == 0) {
        return 0; // written "-0"
    }
    fail(path(where, key), "is out of range");
}

DNSRecord decodeRecord(const Json& object, const std::string& where) {
    if (!object.is_object())
        fail(where, "is not an object");
    DNSRecord record;
    const auto id = Uuid::fromString(stringMember(object, "id", where));
    if (!id)
        fail(path(where, "id"), "is not a UUID");
    record.id = *id;
    const auto type = dnsRecordTypeFromRawValue(stringMember(object, "type", where));
    if (!type)
        fail(path(where, "type"), "is not one of A, AAAA, CNAME, PTR, NS");
    record.type = *type;
    record.name = stringMember(object, "name", where);
    record.value = stringMember(object, "value", where);
    record.note = stringMember(object, "note", where);
    return record;
}

// Builds the document in one pass and stops at the first key an object already holds: a key given twice would
// leave it to the reader which value counts. Each key costs one lookup in its own object, so loading stays linear.
class DocumentReader final : public nlohmann::json_sax<Json> {
public:
    Json root;

    // The reason parsing stopped, in this program's words.
    std::string failure() const { return m_failure; }

    bool null() override { return place(Json(nullptr)); }
    bool boolean(bool value) override { return place(Json(value)); }
    bool number_integer(number_integer_t value) override { return place(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return place(Json(value)); }
    bool number_float(number_float_t value, const string_t&) override { return place(Json(value)); }
    bool string(string_t& value) override { return place(Json(std::move(value))); }
    bool binary(binary_t&) override { return place(Json()); }
    bool start_object(std::size_t) override { return open(Json::object()); }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool key(string_t& key) override {
        if (m_open.back()->contains(key)) {
            m_failure = "key \"" + key + "\" is given twice";
            return false;
        }
        m_key = std::move(key);
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        m_failure = "the file is not valid JSON (at byte " + std::to_string(position) + ")";
        return false;
    }

private:
    // Where a value goes: the document, the open array's end, or the open object's current key.
    Json* put(Json&& value) {
        if (m_open.empty()) {
            root = std::move(value);
            return &root;
        }
        Json& container = *m_open.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        Json& slot = container[m_key];
        slot = std::move(value);
        return &slot;
    }
    bool place(Json&& value) {
        put(std::move(value));
        return true;
    }
    // A container's address stays put while it is open: only the innermost open container grows.
    bool open(Json&& container) {
        m_open.push_back(put(std::move(container)));
        return true;
    }
    bool close() {
        m_open.pop_back();
        return true;
    }

    std::vector<Json*> m_open;
    std::string m_key;
    std::string m_failure = "the file is not valid JSON";
};

} // namespace

DNSServiceConfig decode(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF"))
        fail("the file", "starts with a byte-order mark");
    DocumentReader reader;
    if (!Json::sax_parse(bytes, &reader))
        throw std::runtime_error("DNS configuration: " + reader.failure());
    const Json& root = reader.root;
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
        config.records.push_back(decodeRecord(records[i], "records[" + std::to_string(i) + "]"));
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
