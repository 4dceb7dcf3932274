/*
 * Pins down how names, ids and record types of a DNS configuration read as text, how its JSON file
 * is decoded, saved and rejected, and which findings the check reports about it. Many tests start
 * from kValidFile or a small zone, change one thing and compare the result or the exact message.
 * The full parser serves as the reference for the hand reader, both for text in memory and for
 * files. Messages are spelled out in full, so a change of wording in the program has to be made
 * here as well.
 */
#include "DNSConfigCheck.h"
#include "DNSConfigIO.h"
#include "DNSServiceConfig.h"
#include "SystemPath.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <unordered_set>

using namespace dns;

namespace {

DNSServiceConfig withDomain(const std::string& domain) {
    DNSServiceConfig config;
    config.domain = domain;
    return config;
}

// Opened in binary mode so that the comparisons of saved files are byte for byte. A file that
// cannot be opened reads as empty text.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tests make their variants by searching this text for pieces such as "5353" or "\"ttl\":
// 120", so its spacing and spelling are part of the tests. The id is in lower case, which lets
// them see that ids come out in upper case.
const char* kValidFile = R"({
  "domain": "Example.lan",
  "forwarders": ["1.1.1.1"],
  "listenAddress": "0.0.0.0",
  "listenPort": 5353,
  "records": [
    {"id": "5c1f0a4e-9d36-4c39-9f0e-2b8b3c7e1a10", "name": "www", "note": "web", "type": "A", "value": "10.0.0.7"}
  ],
  "ttl": 120
})";

} // namespace

TEST(DNSServiceConfig, AbsoluteNames) {
    // Blanks and dots at both ends of a domain are cleaned off and its letters lowered, which
    // leaves "example.lan" here and nothing at all of "...".
    const DNSServiceConfig zone = withDomain("  .Example.LAN.. ");
    const DNSServiceConfig empty = withDomain("...");
    struct Case {
        const DNSServiceConfig* config;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {&zone, "@", "example.lan."},
        {&zone, "", "example.lan."},
        {&zone, "   ", "example.lan."},
        {&zone, "  WWW \n", "www.example.lan."},
        {&zone, "host.other.org", "host.other.org."},
        {&zone, "host.example.lan", "host.example.lan."},
        {&zone, " Mail.Example.COM. ", "mail.example.com."},
        {&zone, "\u3000nas\u00a0", "nas.example.lan."},
        {&empty, "@", "."},
        {&empty, "www", "www.."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.config->absoluteName(c.name), c.expected) << "name '" << c.name << "'";
    EXPECT_EQ(zone.normalizedDomain(), "example.lan");
    EXPECT_EQ(empty.normalizedDomain(), "");
    // Cleaning touches just the ends: the blank inside stays, and DNSConfigCheck refuses a zone
    // that holds one.
    EXPECT_EQ(withDomain("a. b.c").normalizedDomain(), "a. b.c");
}

TEST(DNSServiceConfig, DefaultsAndRecordTypes) {
    const DNSServiceConfig first = DNSServiceConfig::defaultConfig();
    const DNSServiceConfig second = DNSServiceConfig::defaultConfig();
    EXPECT_NE(first, second) << "each default gets a new sample record id";
    EXPECT_EQ(first.listenAddress, "0.0.0.0");
    EXPECT_EQ(first.listenPort, 53);
    EXPECT_EQ(first.ttl, 300u);
    EXPECT_EQ(first.forwarders.size(), 2u);
    ASSERT_EQ(first.records.size(), 1u);
    EXPECT_EQ(first.records[0].name, "@");
    EXPECT_EQ(first.records[0].value, "127.0.0.1");
    EXPECT_EQ(first.records[0].note, "本机示例");
    EXPECT_TRUE(first.normalizedDomain().ends_with("local"));

    // Goes through allDNSRecordTypes, so a type added there is tested for its way to text and back
    // without a change here.
    for (const DNSRecordType type : allDNSRecordTypes)
        EXPECT_EQ(dnsRecordTypeFromRawValue(rawValue(type)), type);
    // The type names are matched with their case, and a real DNS type outside the list, such as
    // MX, is unknown too.
    EXPECT_FALSE(dnsRecordTypeFromRawValue("a"));
    EXPECT_FALSE(dnsRecordTypeFromRawValue("Aaaa"));
    EXPECT_FALSE(dnsRecordTypeFromRawValue("MX"));

    const DNSRecord record = first.records[0];
    // The copy keeps the id, so after the change the note alone has to tell the two records apart,
    // both for operator== and in the set.
    DNSRecord other = record;
    EXPECT_EQ(std::hash<DNSRecord>{}(record), std::hash<DNSRecord>{}(other));
    other.note = "changed";
    EXPECT_NE(record, other);
    std::unordered_set<DNSRecord> set{record, other};
    EXPECT_EQ(set.size(), 2u);
}

TEST(DNSServiceConfig, UuidText) {
    const auto id = Uuid::fromString("5c1f0a4e-9d36-4c39-9f0e-2b8b3c7e1a10");
    ASSERT_TRUE(id);
    // Text in lower case is accepted, but toString writes upper case; reading that back must give
    // the same id.
    EXPECT_EQ(id->toString(), "5C1F0A4E-9D36-4C39-9F0E-2B8B3C7E1A10");
    EXPECT_EQ(Uuid::fromString(id->toString()), id);
    // The texts with "g" and with the underscore have the right length of 36 characters, so a test
    // of length alone would let them through. Braces and a form without dashes are not accepted
    // either.
    for (const char* bad : {"", "5c1f0a4e9d364c399f0e2b8b3c7e1a10", "5c1f0a4e-9d36-4c39-9f0e-2b8b3c7e1a1g",
                            "{5c1f0a4e-9d36-4c39-9f0e-2b8b3c7e1a1}", "5c1f0a4e-9d36-4c39-9f0e_2b8b3c7e1a10"})
        EXPECT_FALSE(Uuid::fromString(bad)) << bad;
    EXPECT_NE(Uuid::random(), Uuid::random());
}

TEST(DNSConfigIO, DecodesAValidFile) {
    const DNSServiceConfig config = DNSConfigIO::decode(kValidFile);
    // The capital letter survives: decode keeps the domain as written, and lowering it is left to
    // normalizedDomain.
    EXPECT_EQ(config.domain, "Example.lan");
    EXPECT_EQ(config.listenPort, 5353);
    EXPECT_EQ(config.ttl, 120u);
    EXPECT_EQ(config.forwarders, std::vector<std::string>{"1.1.1.1"});
    ASSERT_EQ(config.records.size(), 1u);
    EXPECT_EQ(config.records[0].type, DNSRecordType::a);
    EXPECT_EQ(config.records[0].id.toString(), "5C1F0A4E-9D36-4C39-9F0E-2B8B3C7E1A10");
}

TEST(DNSConfigIO, RejectsEveryFormatFault) {
    const std::string valid = kValidFile;
    // A piece that is not in the text makes find return npos, and replace then throws. The cases
    // are built before EXPECT_ANY_THROW is reached, so such a slip fails the test and cannot pass
    // for a rejected file.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The number limits are just crossed or the spelling is wrong: 70000 is above the 65535 of a
    // port, and 4294967296 is one more than 32 bits hold. "53.0" and "1e3" are whole in value, yet
    // a fraction or an exponent is refused however it works out.
    const std::pair<const char*, std::string> cases[] = {
        {"not JSON", "{\"domain\": "},
        {"top level array", "[]"},
        {"lower-case type", replaced("\"type\": \"A\"", "\"type\": \"a\"")},
        {"unknown type", replaced("\"type\": \"A\"", "\"type\": \"MX\"")},
        {"record without note", replaced("\"note\": \"web\", ", "")},
        {"null domain", replaced("\"Example.lan\"", "null")},
        {"port too large", replaced("5353", "70000")},
        {"negative port", replaced("5353", "-1")},
        {"fractional port", replaced("5353", "53.5")},
        {"whole port written with a fraction", replaced("5353", "53.0")},
        {"ttl written with an exponent", replaced("120", "1e3")},
        {"key given twice", replaced("\"ttl\": 120", "\"ttl\": 120, \"ttl\": 60")},
        {"record key given twice", replaced("\"note\": \"web\", ", "\"note\": \"web\", \"note\": \"x\", ")},
        {"byte-order mark", "\xEF\xBB\xBF" + valid},
        {"port as text", replaced("5353", "\"5353\"")},
        {"ttl too large", replaced("120", "4294967296")},
        {"negative ttl", replaced("120", "-5")},
        {"bad uuid", replaced("5c1f0a4e-9d36", "5c1f0a4e-9d3")},
        {"forwarder not text", replaced("[\"1.1.1.1\"]", "[1]")},
        {"records not array", replaced("\"records\": [", "\"records\": {\"x\": [")},
        {"missing forwarders", replaced("\"forwarders\": [\"1.1.1.1\"],", "")},
    };
    for (const auto& [label, text] : cases)
        EXPECT_ANY_THROW(DNSConfigIO::decode(text)) << label;
}

// The reasons are the program's own lines, naming the member as a reader would write it.
TEST(DNSConfigIO, FaultsAreNamedInTheProgramsWords) {
    const std::string valid = kValidFile;
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = valid;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Byte positions count from 1. The cut text has 11 bytes, so the fault at its end is byte 12,
    // and an "x" added after the valid file stands at its size plus 1. A repeated key is reported
    // with the object that holds it, the configuration itself or records[0].
    const std::pair<std::string, std::string> cases[] = {
        {"{\"domain\": ", "DNS configuration: the file is not valid JSON (at byte 12)"},
        {valid + "x",
         "DNS configuration: the file is not valid JSON (at byte " + std::to_string(valid.size() + 1) + ")"},
        {replaced("\"ttl\": 120", "\"ttl\": 120, \"ttl\": 60"),
         "DNS configuration: key \"ttl\" is given twice in the configuration"},
        {replaced("\"note\": \"web\", ", "\"note\": \"web\", \"note\": \"x\", "),
         "DNS configuration: key \"note\" is given twice in records[0]"},
        {"", "DNS configuration: the file is empty"},
        {" \n\t\r\n", "DNS configuration: the file is empty"},
        {replaced("\"records\": [", "\"records\": [1, "), "DNS configuration: records[0] is not an object"},
        {replaced("\"type\": \"A\"", "\"type\": \"a\""),
         "DNS configuration: records[0].type is not one of A, AAAA, CNAME, PTR, NS"},
        {replaced("\"ttl\": 120", "\"ttl\": -1"), "DNS configuration: ttl is out of range"},
    };
    for (const auto& [text, message] : cases) {
        try {
            // If decode returns, ADD_FAILURE records that without throwing, so the handler below
            // does not swallow it and the remaining cases still run.
            DNSConfigIO::decode(text);
            ADD_FAILURE() << "decoded: " << message;
        } catch (const std::exception& error) {
            EXPECT_EQ(error.what(), message);
        }
    }
    // "-0" is zero, as every JSON reader takes it.
    EXPECT_EQ(DNSConfigIO::decode(replaced("\"ttl\": 120", "\"ttl\": -0")).ttl, 0u);
}

// Members no field takes are not read, so what they hold cannot fail the file; only a member that is read twice does.
TEST(DNSConfigIO, IgnoredMembersMayRepeatKeys) {
    const std::string valid = kValidFile;
    // The text goes in front of the first match. "\"name\"" first occurs inside the record, which
    // puts that member there, while "\"domain\"" puts one at the top level.
    const auto inserted = [&](const std::string& before, const std::string& text) {
        std::string changed = valid;
        changed.insert(changed.find(before), text);
        return changed;
    };
    // Two cases repeat "ttl" and "id", which are read elsewhere in the file. The search for
    // repeated keys must therefore go by the place of a member and not by its name alone.
    const std::pair<const char*, std::string> cases[] = {
        {"inside an ignored top-level member", inserted("\"domain\"", "\"extra\": {\"a\": 1, \"a\": 2}, ")},
        {"inside an ignored record member", inserted("\"name\"", "\"meta\": {\"ttl\": 1, \"ttl\": 2}, ")},
        {"deeper inside an array", inserted("\"domain\"", "\"list\": [{\"id\": 1, \"id\": 2}], ")},
        {"an ignored key given twice", inserted("\"domain\"", "\"x\": 1, \"x\": 2, ")},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(DNSConfigIO::decode(text), DNSConfigIO::decode(valid));
    }
}

// The hand reader and the full parser agree on every file: the same configuration, or the same error. The file
// holds what the hand reader takes itself (escapes, UTF-8, members no field takes, negative zero); each variant
// breaks or changes it at one byte, or adds what the hand reader leaves to the parser (\u escapes, fractions).
TEST(DNSConfigIO, TheHandReaderAndTheFullParserAgree) {
    const std::string file = "{\n"
                             "  \"domain\": \"Example.lan\", \"extra\": [{\"a\": [true, false, null, -0, 15]}],\n"
                             "  \"forwarders\": [\"1.1.1.1\", \"9.9.9.9\"],\n"
                             "  \"listenAddress\": \"0.0.0.0\", \"listenPort\": 5353,\n"
                             "  \"records\": [\n"
                             "    {\"id\": \"5c1f0a4e-9d36-4c39-9f0e-2b8b3c7e1a10\", \"name\": \"www\", \"note\": "
                             "\"说明 \\\"q\\\" \\\\ \\/ \\t\\b\", \"type\": \"A\", \"value\": \"10.0.0.7\"},\n"
                             "    {\"id\": \"6C1F0A4E-9D36-4C39-9F0E-2B8B3C7E1A10\", \"name\": \"é𝄞\", \"note\": \"\","
                             " \"type\": \"CNAME\", \"value\": \"www\", \"x\": {}}\n"
                             "  ],\n"
                             "  \"ttl\": 120\n"
                             "}\n";
    // Turns a configuration or an error into one text, so a single comparison covers both results,
    // the wording of the error included. The notes are appended as decoded, beside their escaped
    // form in the encoded text.
    const auto outcome = [](const std::function<DNSServiceConfig()>& decode) -> std::string {
        try {
            const DNSServiceConfig config = decode();
            std::string text = DNSConfigIO::encode(config);
            for (const DNSRecord& record : config.records)
                text += record.note + "|";
            return text;
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    };
    // The file ends in "}" and a line feed, so taking two bytes off leaves everything but the
    // closing brace.
    std::vector<std::string> variants{file, file.substr(0, file.size() - 2)};
    for (const auto& [from, to] : {std::pair{"\\b", "\\u00e9"},
                                   {"\\b", "\\ud834\\udd1e"},
                                   {"15", "1.5e3"},
                                   {"5353", "53530000000000000000"},
                                   {"\"ttl\": 120", "\"ttl\": 120, \"ttl\": 1"}})
        variants.push_back(std::string(file).replace(file.find(from), std::string_view(from).size(), to));
    // The empty entry deletes the byte at the place; the others put a JSON character, a digit, a
    // letter, a control character or broken UTF-8 there. Some are longer than one byte, so the
    // text may grow.
    const std::string bytes[] = {"",         "\"",   "\\", "{", "}", "[",    "]",    ",",    ":",
                                 "0",        "-",    ".",  "e", " ", "\x01", "\x7f", "\xc3", "\xed\xa0\x80",
                                 "\xf4\x90", "\x80", "u",  "n"};
    // Each place yields 23 variants: 22 replacements and the file cut off just before it. At 0 the
    // cut gives the empty file.
    for (std::size_t at = 0; at < file.size(); ++at) {
        for (const std::string& byte : bytes)
            variants.push_back(file.substr(0, at) + byte + file.substr(at + 1));
        variants.push_back(file.substr(0, at));
    }
    std::size_t decoded = 0;
    for (const std::string& text : variants) {
        const std::string quick = outcome([&] { return DNSConfigIO::decode(text); });
        // Stops at the first disagreement and prints that one text; going on could print thousands
        // of variants with the same cause.
        ASSERT_EQ(quick, outcome([&] { return DNSConfigIO::decodeWithFullParser(text); })) << text;
        decoded += !quick.starts_with("error: ");
    }
    EXPECT_EQ(outcome([&] { return DNSConfigIO::decode(file); }).find("error"), std::string::npos);
    // Agreement alone would also hold if both readers refused everything, so a good number of
    // variants has to decode.
    EXPECT_GT(decoded, 100u) << "most variants that stay valid JSON must decode";
}

// A file is read in pieces: every kind of value, a value longer than a piece, and a fault far into the file come
// out as the full parser reads them whole.
TEST(DNSConfigIO, AFileReadInPiecesLoadsAsTheFullParserReadsIt) {
    dnstest::TempDir dir;
    std::string records;
    for (int i = 0; i < 12000; ++i) {
        // The padding takes the values 0 to 22 in a mixed order (0, 7, 14, 21, 5 and so on), so
        // the records do not line up at a fixed distance and the pieces end at different places
        // within them.
        const std::string padding(static_cast<std::size_t>(i * 7 % 23), ' ');
        // 100000000000 + i has twelve digits for the whole loop, just what the last group of an id
        // needs. The remainders mix the kinds of value: a CNAME for one record in three, an empty
        // note for one in five, and "-0" for one in nine.
        records += (i ? "," : "") + padding + "{\"id\": \"5c1f0a4e-9d36-4c39-9f0e-" + std::to_string(100000000000 + i) +
                   "\", \"type\": \"" + (i % 3 ? "A" : "CNAME") + "\", \"name\": \"host" + std::to_string(i) +
                   "\", \"value\": \"10.0." + std::to_string(i % 250) + ".1\", \"note\": \"" +
                   (i % 5 ? "说明 \\\"" + std::to_string(i) + "\\\"\\n" : std::string()) + "\", \"extra\": [" +
                   std::to_string(i) + ", -" + std::to_string(i % 9) + ", true, null, {\"x\": false}]}\n";
    }
    // Over 270000 bytes in one string, with a two-byte character and an escape in the middle, so
    // text has to be joined across pieces and not just skipped.
    const std::string longNote = "\"" + std::string(200000, 'n') + "é\\t" + std::string(70000, 'z') + "\"";
    const std::string file = "{\"domain\": \"example.lan\", \"listenAddress\": \"0.0.0.0\", \"listenPort\": 53, "
                             "\"ttl\": 300, \"forwarders\": [\"1.1.1.1\"], \"records\": [" +
                             records +
                             ", {\"id\": \"6C1F0A4E-9D36-4C39-9F0E-2B8B3C7E1A10\", \"type\": \"A\", "
                             "\"name\": \"long\", \"value\": \"10.9.9.9\", \"note\": " +
                             longNote + "}]}\n";
    const auto outcome = [](const std::function<DNSServiceConfig()>& decode) -> std::string {
        try {
            const DNSServiceConfig config = decode();
            std::string text = DNSConfigIO::encode(config);
            return text;
        } catch (const std::exception& error) {
            return std::string("error: ") + error.what();
        }
    };
    const std::pair<const char*, std::string> cases[] = {
        {"valid", file},
        {"a fault far into the file", std::string(file).replace(file.rfind("host11000"), 4, "ho\x01t")},
        {"a wrong type far into the file", std::string(file).replace(file.rfind("\"A\""), 3, "\"MX\"")},
        {"a \\u escape far into the file", std::string(file).replace(file.rfind("\\n"), 2, "\\u00e9")},
        {"cut inside the long note", file.substr(0, file.size() - 80000)},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        const std::filesystem::path path = dir.path() / "config.json";
        // The stream is a temporary and closes at the end of this statement, so the bytes are
        // written out before load opens the file. Each case overwrites the one before.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        const std::string loaded = outcome([&] { return DNSConfigIO::load(path); });
        EXPECT_EQ(loaded, outcome([&] { return DNSConfigIO::decodeWithFullParser(text); }));
        // Two readers that both fail would agree as well, so the valid file must also load without
        // an error. The message is cut to 200 characters because the encoded text is huge.
        if (label == std::string("valid"))
            EXPECT_EQ(loaded.find("error"), std::string::npos) << loaded.substr(0, 200);
    }
}

TEST(DNSConfigIO, SaveLoadRoundTripIsByteStable) {
    dnstest::TempDir dir;
    // Neither "deep" nor "er" has been made, so save has to create the folders on the way.
    const std::filesystem::path file = dir.path() / "deep" / "er" / "config.json";
    DNSServiceConfig config = DNSConfigIO::decode(kValidFile);
    config.records.push_back(dnstest::record(DNSRecordType::cname, "alias", "www"));
    // Characters outside ASCII and quotation marks take the escaping through the round trip too.
    config.records.back().note = "说明 \"quoted\"";

    DNSConfigIO::save(config, file);
    const std::string firstBytes = readFile(file);
    EXPECT_EQ(DNSConfigIO::load(file), config);
    // Saving what was just loaded must give the same bytes, so a file that nobody changed does not
    // differ after being saved again.
    DNSConfigIO::save(DNSConfigIO::load(file), file);
    EXPECT_EQ(readFile(file), firstBytes);

    // Sorted keys, pretty-printed, upper-case ids.
    const auto at = [&](const char* key) { return firstBytes.find(key); };
    EXPECT_LT(at("\"domain\""), at("\"forwarders\""));
    EXPECT_LT(at("\"forwarders\""), at("\"listenAddress\""));
    EXPECT_LT(at("\"listenPort\""), at("\"records\""));
    EXPECT_LT(at("\"records\""), at("\"ttl\""));
    EXPECT_LT(at("\"id\""), at("\"name\""));
    EXPECT_NE(firstBytes.find("\n  "), std::string::npos);
    EXPECT_NE(firstBytes.find("5C1F0A4E-9D36-4C39-9F0E-2B8B3C7E1A10"), std::string::npos);
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(file.parent_path()), std::filesystem::directory_iterator()),
        1)
        << "no temporary file is left beside the target";
}

TEST(DNSConfigIO, ExtraMembersLoadAndAreDroppedOnSave) {
    dnstest::TempDir dir;
    std::string text = kValidFile;
    // One extra member goes in at the top level and one inside the record, as both kinds of object
    // have to pass over what they do not know.
    text.insert(text.find("\"domain\""), "\"comment\": {\"x\": 1}, ");
    text.insert(text.find("\"name\""), "\"color\": \"red\", ");
    const std::filesystem::path file = dir.path() / "config.json";
    std::ofstream(file) << text;

    const DNSServiceConfig config = DNSConfigIO::load(file);
    // The extra members leave no trace in the configuration, and that is why save cannot write
    // them back.
    EXPECT_EQ(config, DNSConfigIO::decode(kValidFile));
    DNSConfigIO::save(config, file);
    const std::string saved = readFile(file);
    EXPECT_EQ(saved.find("comment"), std::string::npos);
    EXPECT_EQ(saved.find("color"), std::string::npos);
}

TEST(DNSConfigIO, FileErrorsAreTheSystemsOwn) {
    dnstest::TempDir dir;
    try {
        // An exception of another type is not caught below and fails the test, so the error must
        // arrive as a std::system_error with the system's code.
        DNSConfigIO::load(dir.path() / "missing.json");
        FAIL() << "loading a missing file must fail";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
    }
    // A regular file stands where a folder is needed, so save cannot create "sub" under it. The
    // last check shows that the failed save left this file's content alone.
    const std::filesystem::path blocker = dir.path() / "file";
    std::ofstream(blocker) << "x";
    EXPECT_THROW(DNSConfigIO::save(DNSServiceConfig::defaultConfig(), blocker / "sub" / "config.json"),
                 std::system_error);
    EXPECT_EQ(readFile(blocker), "x");
}

TEST(SystemPath, PrefixesTheSystemRoot) {
    const char* saved = std::getenv("TOLVANE_SYSROOT");
    // Copied before the environment changes, because the pointer from getenv may no longer hold
    // after setenv or unsetenv.
    const std::string restore = saved ? saved : "";
    ::unsetenv("TOLVANE_SYSROOT");
    EXPECT_EQ(systemPath(kDefaultConfigPath), "/Library/Application Support/Tolvane/dns/config.json");
    ::setenv("TOLVANE_SYSROOT", "", 1);
    // An empty root counts like one that is not set.
    EXPECT_EQ(systemPath("/Library"), "/Library");
    ::setenv("TOLVANE_SYSROOT", "/tmp/root/", 1);
    // The slash at the end of the root is not doubled.
    EXPECT_EQ(systemPath("/Library/x"), "/tmp/root/Library/x");
    // Puts the variable back for later tests in the same process. The checks above are EXPECTs,
    // which do not leave the function, so this point is reached even when one fails.
    if (saved)
        ::setenv("TOLVANE_SYSROOT", restore.c_str(), 1);
    else
        ::unsetenv("TOLVANE_SYSROOT");
}

namespace dns {
// Findings read as text when a comparison fails.
void PrintTo(const ConfigFinding& finding, std::ostream* out) {
    *out << (finding.refusal ? "refusal: " : "warning: ") << finding.text;
}
} // namespace dns

// What the service would refuse or skip, as the application may ask before it installs a configuration.
TEST(DNSConfigCheck, NamesWhatCannotBeServedAsWritten) {
    using T = DNSRecordType;
    using dnstest::record;
    // One byte over the 63 a label may have. In the zone it spoils the "www" record as well, whose
    // full name ends in the zone, so that case expects two findings.
    const std::string label64(64, 'x');
    const std::string limits = "超出 DNS 长度限制（标签最多 63 字节，名称最多 255 字节）";
    // A finding with true is a refusal, one with false a warning. The lists are compared whole, so
    // the order and number of findings count too.
    struct Case {
        const char* label;
        std::function<void(DNSServiceConfig&)> change;
        std::vector<ConfigFinding> findings;
    };
    const Case cases[] = {
        {"a servable zone", [](DNSServiceConfig&) {}, {}},
        {"empty zone",
         [](DNSServiceConfig& c) { c.domain = ". "; },
         {{true, "区域域名为空：配置中的 domain 不能为空。"}}},
        {"zone label of 64 bytes",
         [&](DNSServiceConfig& c) { c.domain = label64 + ".lan"; },
         {{true, "区域域名" + limits + "：" + label64 + ".lan"},
          {false, "跳过记录 A \"www\" → \"10.0.0.7\"：名称" + limits}}},
        {"port 0", [](DNSServiceConfig& c) { c.listenPort = 0; }, {{true, "监听端口无效：0"}}},
        {"zone with a space",
         [](DNSServiceConfig& c) { c.domain = "example lan"; },
         {{true, "区域域名不能含有空白或控制字符：\"example lan\""}}},
        {"broadcast listen address",
         [](DNSServiceConfig& c) { c.listenAddress = "255.255.255.255"; },
         {{true, "监听地址不是单播地址：255.255.255.255"}}},
        {"multicast listen address",
         [](DNSServiceConfig& c) { c.listenAddress = "224.0.0.251"; },
         {{true, "监听地址不是单播地址：224.0.0.251"}}},
        {"records outside the zone",
         [](DNSServiceConfig& c) {
             // Has a dot but none at the end, so it is absolute and outside the zone, and the
             // message adds how to write it in full. The two names below end in a dot and get no
             // such hint.
             c.records.push_back(record(T::a, "host.sub", "10.0.0.9"));
             c.records.push_back(record(T::ns, "outside.test.", "ns.other.org."));
             c.records.push_back(record(T::ptr, "srv.other.org.", "www"));
         },
         {{false,
           "跳过记录 A \"host.sub\" → \"10.0.0.9\"：名称 host.sub. 不在区域 example.lan. 内（带点的名称按完整域名处理："
           "区域内的名称请写全并以点结尾，如 host.sub.example.lan.）"},
          {false, "跳过记录 NS \"outside.test.\" → \"ns.other.org.\"：名称 outside.test. 不在区域 example.lan. 内"},
          {false, "跳过记录 PTR \"srv.other.org.\" → \"www\"：名称 srv.other.org. 不在区域 example.lan. 内"}}},
        {"CNAME at the apex",
         [](DNSServiceConfig& c) { c.records.push_back(record(T::cname, "", "www")); },
         {{true, "区域顶点不能有 CNAME 记录：example.lan."}}},
        {"CNAME beside NS, named once for two CNAMEs",
         [](DNSServiceConfig& c) {
             // The second CNAME replaces the first, which earns a warning; the clash with the NS
             // record is then named once, and the CNAME that is left also lies at a delegated
             // name.
             c.records.push_back(record(T::ns, "sub", "ns.other.org."));
             c.records.push_back(record(T::cname, "sub", "www"));
             c.records.push_back(record(T::cname, "sub", "web"));
         },
         {{false, "跳过记录 CNAME \"sub\" → \"www\"：同一名称后面的记录取代了它"},
          {true, "CNAME 记录不能与其他记录同名：sub.example.lan."},
          {false, "跳过记录 CNAME \"sub\" → \"web\"：名称属于委派出去的 sub.example.lan.，由那里的服务器回答"}}},
        {"data of a delegated name, but not its name servers nor their addresses",
         [](DNSServiceConfig& c) {
             // Six records go in and four are reported. The NS record of "sub" makes the
             // delegation, and the address of "ns.sub" is needed as its glue; the AAAA at "sub"
             // itself, the NS record further down and the rest belong to the child.
             c.records.push_back(record(T::ns, "sub", "ns.sub.example.lan."));
             c.records.push_back(record(T::a, "ns.sub.example.lan.", "10.0.0.53"));
             c.records.push_back(record(T::a, "host.sub.example.lan.", "10.0.0.9"));
             c.records.push_back(record(T::aaaa, "sub", "2001:db8::10"));
             c.records.push_back(record(T::ns, "deep.sub.example.lan.", "ns.other.org."));
             c.records.push_back(record(T::cname, "alias.sub.example.lan.", "www"));
         },
         {{false, "跳过记录 A \"host.sub.example.lan.\" → \"10.0.0.9\"：名称属于委派出去的 sub.example.lan.，由那里的服"
                  "务器回答"},
          {false, "跳过记录 AAAA \"sub\" → \"2001:db8::10\"：名称属于委派出去的 sub.example.lan.，由那里的服务器回答"},
          {false, "跳过记录 NS \"deep.sub.example.lan.\" → \"ns.other.org.\"：名称属于委派出去的 sub.example.lan.，由"
                  "那里的服务器回答"},
          {false, "跳过记录 CNAME \"alias.sub.example.lan.\" → \"www\"：名称属于委派出去的 sub.example.lan.，由那里的"
                  "服务器回答"}}},
        {"records skipped",
         [&](DNSServiceConfig& c) {
             c.records.push_back(record(T::ptr, "10.0.0.9", "a"));
             c.records.push_back(record(T::ptr, "9.0.0.10.in-addr.arpa", "b"));
             c.records.push_back(record(T::ns, "@", label64));
             c.records.push_back(record(T::aaaa, "v6", "2001:db8::1%eth0"));
         },
         {{false, "跳过记录 PTR \"10.0.0.9\" → \"a\"：同一名称后面的记录取代了它"},
          {false, "跳过记录 NS \"@\" → \"" + label64 + "\"：值" + limits},
          {false, "跳过记录 AAAA \"v6\" → \"2001:db8::1%eth0\"：值不是 IPv6 地址"}}},
        {"a long value is cut to the longest DNS name, with its length",
         [](DNSServiceConfig& c) { c.records.push_back(record(T::a, "big", std::string(1 << 20, 'v'))); },
         {{false, "跳过记录 A \"big\" → \"" + std::string(255, 'v') + "…（共 1048576 字节）\"：值不是 IPv4 地址"}}},
        {"a long name is cut too, never inside a character",
         [](DNSServiceConfig& c) {
             // 254 letters, a character of three bytes and 100 letters make 357 bytes. A cut at
             // 255 would split the character, so the message keeps 254 bytes and still gives the
             // full length.
             std::string name = std::string(254, 'n') + "名" + std::string(100, 'n');
             c.records.push_back(record(T::cname, name, "www"));
         },
         {{false, "跳过记录 CNAME \"" + std::string(254, 'n') + "…（共 357 字节）\" → \"www\"：名称" + limits}}},
        {"control characters and NUL are written out",
         [](DNSServiceConfig& c) {
             // The length 13 is given because the constructor would otherwise stop at the NUL
             // after 8 bytes and build a valid address. The finding has to show what follows the
             // NUL.
             c.records.push_back(record(T::a, "nul", std::string("10.0.0.1\0evil", 13)));
             c.forwarders = {"1.1.1.1\n"};
         },
         {{false, "跳过转发服务器 \"1.1.1.1\\x0a\"：不是 IPv4 地址"},
          {false, "跳过记录 A \"nul\" → \"10.0.0.1\\x00evil\"：值不是 IPv4 地址"}}},
        {"four labels that are not numbers are a name, not an address",
         [](DNSServiceConfig& c) { c.records.push_back(record(T::ptr, "mail.office.example.lan", "www")); },
         {}},
        {"reverse names only for real addresses",
         [](DNSServiceConfig& c) {
             // Four numeric parts are meant as an address, and 300 is above 255, so the record is
             // reported and not taken as a name. The next value has four parts as well once the
             // empty one is left out, yet it is no address.
             c.records.push_back(record(T::ptr, "10.0.0.300", "www"));
             c.records.push_back(record(T::a, "odd", "1..2.3.4"));
         },
         {{false, "跳过记录 PTR \"10.0.0.300\" → \"www\"：名称不是有效的 IPv4 地址"},
          {false, "跳过记录 A \"odd\" → \"1..2.3.4\"：值不是 IPv4 地址"}}},
        {"dotted values are absolute names, as dotted names are",
         [](DNSServiceConfig& c) {
             c.records.push_back(record(T::cname, "tocut", "host.child1"));
             c.records.push_back(record(T::ns, "child1", "ns.child1"));
             c.records.push_back(record(T::ns, "child2", "ns.other.org."));
             c.records.push_back(record(T::cname, "inside", "www.example.lan"));
         },
         {{false, "记录 CNAME \"tocut\" → \"host.child1\"：值 host.child1. 不在区域 example.lan. 内（带点的名称按完整"
                  "域名处理：区域内的名称请写全并以点结尾，如 host.child1.example.lan.）"},
          {false, "记录 NS \"child1\" → \"ns.child1\"：值 ns.child1. 不在区域 example.lan. 内（带点的名称按完整域名"
                  "处理：区域内的名称请写全并以点结尾，如 ns.child1.example.lan.）"}}},
        {"forwarders that are not IPv4 addresses",
         [](DNSServiceConfig& c) {
             // The blank after the first address is not trimmed away, so it is reported; the last
             // entry passes.
             c.forwarders = {"127.0.0.2 ", "::1", "10.0.0.53"};
         },
         {{false, "跳过转发服务器 \"127.0.0.2 \"：不是 IPv4 地址"}, {false, "跳过转发服务器 \"::1\"：不是 IPv4 地址"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh zone for each case, so no change carries over. It raises no finding by itself,
        // as the first case shows.
        DNSServiceConfig config = dnstest::zoneConfig({record(T::a, "www", "10.0.0.7")});
        // Set before the change runs, so the case with port 0 can override it.
        config.listenPort = 5353;
        c.change(config);
        EXPECT_EQ(DNSConfigCheck::check(config), c.findings);
    }
}
