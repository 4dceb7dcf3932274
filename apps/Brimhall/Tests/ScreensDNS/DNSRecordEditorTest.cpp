/*
 * Drives the record editor sheet, the DNS control button and the validation functions directly,
 * with no DNS service behind them. The sheet tests type into widgets found by object name, press
 * Save, Return or Escape, and read the records the save callback collected. The validation tests
 * run tables of inputs against the message key expected back, where an empty optional means the
 * input is acceptable. Language, palette and the appearance variable belong to the whole process,
 * so tests that change them undo that before they end.
 */
#include "../Views/ViewTestSupport.h"
#include "Localization/LanguageManager.h"
#include "Services/DNSServiceValidation.h"
#include "Theme/Appearance.h"
#include "Theme/ThemeStyle.h"
#include "Views/DNS/DNSControlButton.h"
#include "Views/DNS/DNSRecordEditorSheet.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

using Type = dns::DNSRecordType;

// A sheet on screen together with the records it has handed back. Built without a record it adds a
// new one; built with one it edits that. The save callback holds this object's address, so an
// Editor has to stay where it was constructed and must not be moved.
struct Editor {
    explicit Editor(std::optional<dns::DNSRecord> record = std::nullopt)
        : sheet(std::make_unique<DNSRecordEditorSheet>(
              std::move(record), [this](const dns::DNSRecord& r) { saved.push_back(r); }, &LanguageManager::shared())) {
        // Shown at once, because the tests take a hidden sheet to mean it closed after a save or
        // cancel; one that had not been shown would pass those checks for nothing.
        sheet->show();
    }
    QLineEdit* field(const char* name) const {
        return ViewTest::child<QLineEdit>(sheet.get(), QString::fromLatin1(name));
    }
    // The type whose segment is checked.
    bool typeChosen(const char* segment) const {
        return ViewTest::child<QAbstractButton>(sheet.get(), QStringLiteral("dnsRecordType.") + segment)->isChecked();
    }
    // Declared before the sheet, so it is constructed first and destroyed last: the callback has a
    // live vector for as long as the sheet exists.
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
    EXPECT_TRUE(e.typeChosen("A"));
    EXPECT_FALSE(e.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->isEnabled());
    // Return does nothing while Save is disabled.
    QTest::keyClick(e.field("dnsRecordName"), Qt::Key_Return);
    EXPECT_TRUE(e.saved.empty());
    EXPECT_TRUE(e.sheet->isVisible());
    QTest::keyClicks(e.field("dnsRecordName"), QStringLiteral("   "));
    EXPECT_FALSE(e.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->isEnabled());
    QTest::keyClicks(e.field("dnsRecordValue"), QStringLiteral(" 10.0.10.10 "));
    // A name of blanks is no name: Save stays disabled and says why.
    auto* problem = ViewTest::child<QLabel>(e.sheet.get(), QStringLiteral("dnsRecordProblem"));
    ASSERT_TRUE(problem);
    EXPECT_FALSE(e.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->isEnabled());
    EXPECT_FALSE(problem->isHidden());
    EXPECT_EQ(problem->text(), LanguageManager::shared().t(QStringLiteral("dns.invalid.name")));
    QTest::keyClicks(e.field("dnsRecordName"), QStringLiteral("mds1 "));
    EXPECT_TRUE(e.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->isEnabled());
    EXPECT_TRUE(problem->isHidden());
    QTest::keyClicks(e.field("dnsRecordNote"), QStringLiteral(" mds\t"));
    QTest::keyClick(e.field("dnsRecordValue"), Qt::Key_Return);
    ASSERT_EQ(e.saved.size(), 1u);
    EXPECT_EQ(e.saved[0].name, "mds1");
    EXPECT_EQ(e.saved[0].value, "10.0.10.10");
    EXPECT_EQ(e.saved[0].note, "mds");
    EXPECT_FALSE(e.sheet->isVisible());

    // A second sheet shows that the value is judged against the chosen type and that a new record
    // gets an id of its own.
    Editor again;
    QTest::keyClicks(again.field("dnsRecordName"), QStringLiteral("a"));
    QTest::keyClicks(again.field("dnsRecordValue"), QStringLiteral("b"));
    EXPECT_FALSE(again.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->isEnabled())
        << "an A record needs an IPv4 address";
    again.field("dnsRecordValue")->clear();
    QTest::keyClicks(again.field("dnsRecordValue"), QStringLiteral("10.0.0.1"));
    again.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->click();
    ASSERT_EQ(again.saved.size(), 1u);
    EXPECT_NE(again.saved[0].id, e.saved[0].id);
    EXPECT_EQ(again.saved[0].note, "");
}

TEST_F(DNSRecordEditorTest, EditingKeepsTheIdAndEscapeCancels) {
    // The stored name and note carry blanks on purpose: the field shows them as stored, and an
    // untouched save still trims them while the id and type stay.
    const dns::DNSRecord original{dns::Uuid::random(), Type::ptr, " 10.0.10.10 ", "mdc1.demo.lan", "reverse "};
    Editor e(original);
    EXPECT_TRUE(e.typeChosen("PTR"));
    EXPECT_FALSE(e.typeChosen("A"));
    EXPECT_EQ(e.field("dnsRecordName")->text(), QStringLiteral(" 10.0.10.10 "));
    e.sheet->findChild<QPushButton*>(QStringLiteral("dnsRecordSave"))->click();
    ASSERT_EQ(e.saved.size(), 1u);
    EXPECT_EQ(e.saved[0], (dns::DNSRecord{original.id, Type::ptr, "10.0.10.10", "mdc1.demo.lan", "reverse"}));

    Editor cancelled(original);
    QTest::keyClicks(cancelled.field("dnsRecordValue"), QStringLiteral("x"));
    QTest::keyClick(cancelled.sheet.get(), Qt::Key_Escape);
    EXPECT_TRUE(cancelled.saved.empty());
    EXPECT_FALSE(cancelled.sheet->isVisible());
}

TEST_F(DNSRecordEditorTest, PlaceholdersFollowTheType) {
    Editor e;
    QLineEdit* name = e.field("dnsRecordName");
    QLineEdit* value = e.field("dnsRecordValue");
    QTest::keyClicks(name, QStringLiteral("kept"));
    // The sheet opens on A, so the walk starts elsewhere and ends on A, which makes every step a
    // real change of type. PTR is the one row with its own name placeholder, because its name is
    // an address.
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

// The sheet's form is the sheets' one style: each field on a labelled row, in either language.
TEST_F(DNSRecordEditorTest, EveryFieldSitsOnALabelledRow) {
    for (AppLanguage language : {AppLanguage::english, AppLanguage::zhHans}) {
        LanguageManager::shared().setLanguage(language);
        Editor e;
        ViewTest::settle();
        // The type row has no single field, so one of its segments stands for it.
        const struct {
            QWidget* field;
            const char* key;
        } rows[] = {{e.field("dnsRecordName"), "dns.col.name"},
                    {e.field("dnsRecordValue"), "dns.col.value"},
                    {e.field("dnsRecordNote"), "dns.col.note"},
                    {ViewTest::child<QWidget>(e.sheet.get(), QStringLiteral("dnsRecordType.A")), "dns.col.type"}};
        for (const auto& row : rows)
            EXPECT_EQ(ViewTest::rowLabelOf(row.field), LanguageManager::shared().t(QString::fromLatin1(row.key)))
                << row.key;
    }
    LanguageManager::shared().setLanguage(AppLanguage::english);
}

// The sheet's own language switch may change the language while it is up: every text follows, what was typed stays.
TEST_F(DNSRecordEditorTest, FollowsTheLanguageWhileUp) {
    Editor e;
    QTest::keyClicks(e.field("dnsRecordName"), QStringLiteral("mds1"));
    LanguageManager& lang = LanguageManager::shared();
    lang.setLanguage(AppLanguage::zhHans);
    // Looks the key up when called, after the switch, so the expected texts are the Chinese ones.
    const auto t = [&](const char* key) { return lang.t(QString::fromLatin1(key)); };
    EXPECT_EQ(ViewTest::child<QLabel>(e.sheet.get(), QStringLiteral("sheetTitle"))->text(), t("dns.addTitle"));
    EXPECT_EQ(ViewTest::child<QPushButton>(e.sheet.get(), QStringLiteral("dnsRecordSave"))->text(), t("action.save"));
    EXPECT_EQ(ViewTest::child<QPushButton>(e.sheet.get(), QStringLiteral("dnsRecordCancel"))->text(),
              t("action.cancel"));
    EXPECT_EQ(e.field("dnsRecordName")->placeholderText(), t("dns.namePlaceholder"));
    EXPECT_EQ(e.field("dnsRecordValue")->placeholderText(), t("dns.ipPlaceholder"));
    EXPECT_EQ(e.field("dnsRecordNote")->placeholderText(), t("dns.notePlaceholder"));
    EXPECT_EQ(e.field("dnsRecordName")->text(), QStringLiteral("mds1"));
    lang.setLanguage(AppLanguage::english);
}

TEST(DNSControlButtonTest, DisabledIsDimmedAndDoesNotGrow) {
    bool clicked = false;
    DNSControlButton button(QStringLiteral("Start"), QStringLiteral("play.fill"), DNSControlButton::Style::start);
    QObject::connect(&button, &QAbstractButton::clicked, [&] { clicked = true; });
    button.show();
    EXPECT_EQ(button.drawOpacity(), 1.0);
    // Sent by hand, so hovering does not depend on where the real pointer is. sendEvent delivers
    // it before returning, and the result can be read on the next line.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    EXPECT_EQ(button.drawScale(), 1.02);

    button.setEnabled(false);
    EXPECT_EQ(button.drawOpacity(), 0.42);
    // The button is still hovered here, so it is the disabled state that brings the scale from
    // 1.02 back to 1.0.
    EXPECT_EQ(button.drawScale(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovering());
    QCoreApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isHovering());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(clicked);
    button.setEnabled(true);
    // The same click now gets through, which shows that the earlier one failed because of the
    // disabled state and not because it missed.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(clicked);
}

TEST(DNSServiceValidation, RecordsAndSettings) {
    using DNSServiceValidation::recordProblem;
    const auto q = [](const char* text) { return QString::fromUtf8(text); };
    const std::optional<QString> ok;
    // 63 characters is the longest label DNS allows, so this one passes and one more "a" fails.
    const QString longLabel(63, QLatin1Char('a'));
    struct Case {
        Type type;
        QString name, value;
        std::optional<QString> problem;
    };
    // In the long dotted name each label is within the limit, so only the total of 4 × 64 + 1 =
    // 257 can fail it. A and AAAA each refuse the other's address family. A target may end in a
    // dot but may not be a URL, and a PTR name is either a plain address or its in-addr.arpa form,
    // not a host name.
    const Case cases[] = {
        {Type::a, q("@"), q("10.0.10.10"), ok},
        {Type::a, q("mdc_1.sub-a"), q("10.0.10.10"), ok},
        {Type::a, longLabel, q("1.2.3.4"), ok},
        {Type::a, longLabel + q("a"), q("1.2.3.4"), q("dns.invalid.name")},
        {Type::a, (longLabel + q(".")).repeated(4) + q("a"), q("1.2.3.4"), q("dns.invalid.name")}, // 257 in all
        {Type::a, q("a..b"), q("1.2.3.4"), q("dns.invalid.name")},
        {Type::a, q("bad name"), q("1.2.3.4"), q("dns.invalid.name")},
        {Type::a, q("host"), q("10.0.10"), q("dns.invalid.ipv4")},
        {Type::a, q("host"), q("fd00::1"), q("dns.invalid.ipv4")},
        {Type::aaaa, q("host"), q("fd00::1"), ok},
        {Type::aaaa, q("host"), q("10.0.0.1"), q("dns.invalid.ipv6")},
        {Type::cname, q("www"), q("mdc1.demo.lan."), ok},
        {Type::cname, q("www"), q("http://mdc1"), q("dns.invalid.target")},
        {Type::ns, q("@"), q("ns1"), ok},
        {Type::ptr, q("10.0.10.10"), q("mdc1.demo.lan"), ok},
        {Type::ptr, q("10.10.0.10.in-addr.arpa."), q("mdc1"), ok},
        {Type::ptr, q("mdc1"), q("mdc1"), q("dns.invalid.ptrName")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordProblem(c.type, c.name, c.value), c.problem)
            << c.name.toStdString() << " " << c.value.toStdString();

    struct Settings {
        const char* domain;
        const char* listen;
        std::uint16_t port;
        std::vector<std::string> forwarders;
        std::optional<QString> problem;
    };
    const Settings settings[] = {
        {"demo.lan", "", 53, {}, ok},
        {"Demo.LAN.", "0.0.0.0", 65535, {"1.1.1.1", "9.9.9.9"}, ok},
        {"", "0.0.0.0", 53, {}, q("dns.invalid.domain")},
        {"demo lan", "0.0.0.0", 53, {}, q("dns.invalid.domain")},
        {"demo.lan", "0.0.0.0 ", 53, {}, q("dns.invalid.listen")},
        {"demo.lan", "::", 53, {}, q("dns.invalid.listen")},
        {"demo.lan", "127.0.0.1", 0, {}, q("dns.invalid.port")},
        {"demo.lan", "127.0.0.1", 53, {"1.1.1.1 9.9.9.9"}, q("dns.invalid.forwarders")},
    };
    for (const Settings& c : settings) {
        dns::DNSServiceConfig config = dns::DNSServiceConfig::defaultConfig();
        config.domain = c.domain;
        config.listenAddress = c.listen;
        config.listenPort = c.port;
        config.forwarders = c.forwarders;
        EXPECT_EQ(DNSServiceValidation::settingsProblem(config), c.problem) << c.domain << "|" << c.listen;
    }
}

TEST(DNSControlButtonTest, TheNeutralTilesSymbolStandsOutInEitherAppearance) {
    const QPalette before = QApplication::palette();
    for (const char* look : {"light", "dark"}) {
        // The variable and the override come before the button is built, so that it is drawn in
        // this look.
        qputenv("TOLVANE_APPEARANCE", look);
        Appearance::applyOverride();
        DNSControlButton button(QStringLiteral("Save Config"), QStringLiteral("square.and.arrow.down"),
                                DNSControlButton::Style::neutral);
        // The button is not shown, so no layout sizes it; grab() renders it at the size set here.
        button.resize(button.sizeHint());
        const QImage image = button.grab().toImage();
        // The 26-point tile, 6 in from the chip, which sits 2 in from the button.
        const QRect tile(8, 8, 26, 26);
        QHash<QRgb, int> counts;
        for (int y = tile.top(); y <= tile.bottom(); ++y)
            for (int x = tile.left(); x <= tile.right(); ++x)
                ++counts[image.pixel(x, y)];
        // Finds the most frequent colour, taken as the tile's background. The start value 0 works
        // even when no pixel has it, because value() then gives a count of 0 and the first colour
        // met replaces it.
        QRgb fill = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(fill))
                fill = it.key();
        // 1 is the ratio of a colour against itself, the lowest there is. The strongest contrast
        // is what counts, since the symbol's smoothed edges blend into the fill and would drag an
        // average down.
        double strongest = 1;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            strongest = qMax(strongest, ThemeStyle::contrast(QColor(it.key()), QColor(fill)));
        EXPECT_GE(strongest, 3.0) << look;
    }
    qunsetenv("TOLVANE_APPEARANCE");
    QApplication::setPalette(before);
}
