#include "../Views/ViewTestSupport.h"
#include "Localization/LanguageManager.h"
#include "Views/DNS/DNSControlButton.h"
#include "Views/DNS/DNSRecordEditorSheet.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using Type = dns::DNSRecordType;

struct Editor {
    explicit Editor(std::optional<dns::DNSRecord> record = std::nullopt)
        : sheet(std::make_unique<DNSRecordEditorSheet>(
              std::move(record), [this](const dns::DNSRecord& r) { saved.push_back(r); }, &LanguageManager::shared())) {
        sheet->show();
    }
    QLineEdit* field(const char* name) const {
        return ViewTest::child<QLineEdit>(sheet.get(), QString::fromLatin1(name));
    }
    std::vector<dns::DNSRecord> saved;
    std::unique_ptr<DNSRecordEditorSheet> sheet;
};

class DNSRecordEditorTest : public ::testing::Test {
protected:
    void SetUp() override { LanguageManager::shared().setLanguage(AppLanguage::english); }
};

} // namespace

TEST_F(DNSRecordEditorTest, AddingNeedsNameAndValueAndTrims) {
    Editor e;
    EXPECT_EQ(e.sheet->type(), Type::a);
    EXPECT_FALSE(e.sheet->saveButton()->isEnabled());
    // Return does nothing while Save is disabled.
    QTest::keyClick(e.field("dnsRecordName"), Qt::Key_Return);
    EXPECT_TRUE(e.saved.empty());
    EXPECT_TRUE(e.sheet->isVisible());
    QTest::keyClicks(e.field("dnsRecordName"), QStringLiteral("   "));
    EXPECT_FALSE(e.sheet->saveButton()->isEnabled());
    QTest::keyClicks(e.field("dnsRecordValue"), QStringLiteral(" 10.0.10.10 "));
    EXPECT_TRUE(e.sheet->saveButton()->isEnabled());
    QTest::keyClicks(e.field("dnsRecordNote"), QStringLiteral(" mds\t"));
    QTest::keyClick(e.field("dnsRecordValue"), Qt::Key_Return);
    ASSERT_EQ(e.saved.size(), 1u);
    EXPECT_EQ(e.saved[0].name, "");
    EXPECT_EQ(e.saved[0].value, "10.0.10.10");
    EXPECT_EQ(e.saved[0].note, "mds");
    EXPECT_FALSE(e.sheet->isVisible());

    Editor again;
    QTest::keyClicks(again.field("dnsRecordName"), QStringLiteral("a"));
    QTest::keyClicks(again.field("dnsRecordValue"), QStringLiteral("b"));
    again.sheet->saveButton()->click();
    ASSERT_EQ(again.saved.size(), 1u);
    EXPECT_NE(again.saved[0].id, e.saved[0].id);
    EXPECT_EQ(again.saved[0].note, "");
}

TEST_F(DNSRecordEditorTest, EditingKeepsTheIdAndEscapeCancels) {
    const dns::DNSRecord original{dns::Uuid::random(), Type::ptr, " 10.0.10.10 ", "mdc1.demo.lan", "reverse "};
    Editor e(original);
    EXPECT_EQ(e.sheet->type(), Type::ptr);
    EXPECT_EQ(e.field("dnsRecordName")->text(), QStringLiteral(" 10.0.10.10 "));
    e.sheet->saveButton()->click();
    ASSERT_EQ(e.saved.size(), 1u);
    EXPECT_EQ(e.saved[0], (dns::DNSRecord{original.id, Type::ptr, "10.0.10.10", "mdc1.demo.lan", "reverse"}));

    Editor cancelled(original);
    QTest::keyClicks(cancelled.field("dnsRecordValue"), QStringLiteral("x"));
    QTest::keyClick(cancelled.sheet.get(), Qt::Key_Escape);
    EXPECT_TRUE(cancelled.saved.empty());
    EXPECT_FALSE(cancelled.sheet->isVisible());
    EXPECT_EQ(cancelled.sheet->result(), QDialog::Rejected);
}

TEST_F(DNSRecordEditorTest, PlaceholdersFollowTheType) {
    Editor e;
    QLineEdit* name = e.field("dnsRecordName");
    QLineEdit* value = e.field("dnsRecordValue");
    QTest::keyClicks(name, QStringLiteral("kept"));
    const struct {
        const char* segment;
        const char* nameKey;
        const char* valueKey;
    } cases[] = {{"PTR", "dns.ptrPlaceholder", "dns.targetPlaceholder"},
                 {"AAAA", "dns.namePlaceholder", "dns.ipPlaceholder"},
                 {"CNAME", "dns.namePlaceholder", "dns.targetPlaceholder"},
                 {"NS", "dns.namePlaceholder", "dns.targetPlaceholder"},
                 {"A", "dns.namePlaceholder", "dns.ipPlaceholder"}};
    for (const auto& c : cases) {
        ViewTest::child<QAbstractButton>(e.sheet.get(), QStringLiteral("dnsRecordType.") + c.segment)->click();
        EXPECT_EQ(name->placeholderText(), LanguageManager::shared().t(QString::fromLatin1(c.nameKey))) << c.segment;
        EXPECT_EQ(value->placeholderText(), LanguageManager::shared().t(QString::fromLatin1(c.valueKey))) << c.segment;
        EXPECT_EQ(name->text(), QStringLiteral("kept"));
    }
}

TEST(DNSControlButtonTest, DisabledIsDimmedAndDoesNotGrow) {
    bool clicked = false;
    DNSControlButton button(QStringLiteral("Start"), QStringLiteral("play.fill"), DNSControlButton::Style::start);
    QObject::connect(&button, &QAbstractButton::clicked, [&] { clicked = true; });
    button.show();
    EXPECT_EQ(button.drawOpacity(), 1.0);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_EQ(button.drawScale(), 1.02);

    button.setEnabled(false);
    EXPECT_EQ(button.drawOpacity(), 0.42);
    EXPECT_EQ(button.drawScale(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(clicked);
    button.setEnabled(true);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(clicked);
}
