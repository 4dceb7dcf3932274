// The DNS actions without a pane: what the settings fields write, when the settings count as sound, and that each
// record change is saved at once.
#include "Store/DNSActions.h"

#include "DNSManagerFixture.h"

using namespace DNSScreenTest;
using Type = dns::DNSRecordType;

namespace {

class DNSActionsTest : public WithDNSManager<RootAndStore> {
protected:
    void SetUp() override {
        WithDNSManager::SetUp();
        actions = makeActions();
    }

    void TearDown() override {
        actions.reset();
        WithDNSManager::TearDown();
    }

    std::unique_ptr<DNSActions> actions;
};

TEST_F(DNSActionsTest, FieldsWriteThroughWithoutSavingAndTheTypedPortDecides) {
    actions->setDomain(QStringLiteral("demo.lan"));
    actions->setListenAddress(QStringLiteral("0.0.0.0"));
    actions->setPortText(QStringLiteral("5353"));
    actions->setPortText(QStringLiteral("53 "));
    actions->setTtlText(QStringLiteral("+600"));
    actions->setForwardersText(QStringLiteral(" 1.1.1.1 ,, 8.8.8.8 ,"));
    EXPECT_EQ(service->config().domain, "demo.lan");
    EXPECT_EQ(actions->portText(), QStringLiteral("5353"));
    EXPECT_EQ(actions->ttlText(), QStringLiteral("600"));
    EXPECT_EQ(actions->forwardersText(), QStringLiteral("1.1.1.1, 8.8.8.8"));
    EXPECT_FALSE(savedFileExists());

    // The field's own text counts: one that stores nothing, or port 0, is a problem though the stored port is fine.
    struct Case {
        const char* portField;
        std::optional<QString> problem;
    } cases[] = {
        {"5353", std::nullopt},
        {"", QStringLiteral("dns.invalid.port")},
        {"0", QStringLiteral("dns.invalid.port")},
        {"70000", QStringLiteral("dns.invalid.port")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actions->settingsProblem(QString::fromLatin1(c.portField)), c.problem) << c.portField;
    // A problem of the stored settings comes first.
    actions->setDomain(QStringLiteral("bad domain"));
    EXPECT_NE(actions->settingsProblem(QStringLiteral("0")), QStringLiteral("dns.invalid.port"));
    EXPECT_TRUE(actions->settingsProblem(QStringLiteral("5353")).has_value());
}

TEST_F(DNSActionsTest, EachRecordChangeIsSavedAtOnce) {
    actions->setDomain(QStringLiteral("demo.lan"));
    const dns::DNSRecord a = record(Type::a, "mdc1", "10.0.10.10");
    const dns::DNSRecord b = record(Type::a, "mdc2", "10.0.10.11");
    EXPECT_EQ(actions->ownRecordCount(), 0) << "the default configuration holds only the untouched sample";

    actions->addRecord(a);
    actions->addRecord(b);
    EXPECT_EQ(savedConfig(), service->config());
    EXPECT_EQ(actions->ownRecordCount(), 2);

    dns::DNSRecord renamed = a;
    renamed.name = "mds";
    actions->replaceRecord(renamed);
    ASSERT_TRUE(actions->record(a.id).has_value());
    EXPECT_EQ(actions->record(a.id)->name, "mds");
    EXPECT_EQ(savedConfig(), service->config());

    actions->deleteRecord(b.id);
    EXPECT_FALSE(actions->record(b.id).has_value());
    EXPECT_EQ(savedConfig(), service->config());
    EXPECT_EQ(actions->recordCount(), actions->ownRecordCount() + 1);
}

} // namespace
