/*
 * Types into the DNS pane's fields and clicks through its record table, then compares what the
 * pane shows, the configuration the service holds and the file on disk. A settings edit changes
 * only the held configuration, while a record change also writes the file, pending settings
 * included, unless those settings are invalid. Text parsing and the table model are tested on
 * their own, without a pane. Sheets and confirmations open without blocking, so the tests find
 * them by object name and drive them like a user.
 */
#include "ChineseText.h"
#include "DNSScreenTestSupport.h"
#include "RadaVuvodTestSeed.h"
#include "Views/DNS/DNSRecordsTableModel.h"

#include <QAbstractItemModelTester>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

using namespace DNSScreenTest;
using Type = dns::DNSRecordType;

namespace {

class DNSSettingsTest : public Fixture {
protected:
    QLineEdit* edit(const char* name) const {
        return ViewTest::child<QLineEdit>(view.get(), QString::fromLatin1(name));
    }
    // Types like a user, so the field's edit handling sees each intermediate text and not just the
    // last. The Backspace matters when the new text is empty: no keys follow, and it alone clears
    // the field.
    void retype(const char* name, const QString& text) const {
        QLineEdit* field = edit(name);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
};

class DNSRecordsTest : public Fixture {
protected:
    QPushButton* button(const char* name) const {
        return ViewTest::child<QPushButton>(view.get(), QString::fromLatin1(name));
    }
    // visualRect() answers in viewport coordinates, so the click goes to the viewport and not to
    // the table widget.
    void clickRow(int row) const {
        QTableView* table = view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"));
        const QRect cell = table->visualRect(table->model()->index(row, 1));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    }
    QTableView* table() const { return view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable")); }
    // The table's selected row; -1 for none.
    int selectedRow() const {
        const QModelIndexList rows = table()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // The record editor while it is up.
    QDialog* sheet() const {
        // A closed sheet can stay a child of the view until it is deleted, so a match by name is
        // not enough and visibility decides.
        for (QDialog* dialog : view->findChildren<QDialog*>(QStringLiteral("dnsRecordEditorDialog")))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    QString sheetField(const char* name) const {
        return ViewTest::child<QLineEdit>(sheet(), QString::fromLatin1(name))->text();
    }
};

} // namespace

TEST(DNSDecimalText, WholeTextIntegersWithinRange) {
    struct Case {
        const char* text;
        quint64 max;
        std::optional<quint64> expected;
    };
    // A leading plus and leading zeros are accepted, and "-0" counts as 0, but blanks on either
    // side, a lone sign and non-ASCII digits make the whole text fail. The limit itself is
    // included: 65535 passes, 65536 gives nothing. The last text is too long even for 64 bits and
    // has to be refused, not wrapped round.
    const Case cases[] = {
        {"53", 65535, 53},
        {"0", 65535, 0},
        {"+80", 65535, 80},
        {"-0", 65535, 0},
        {"007", 65535, 7},
        {"65535", 65535, 65535},
        {"65536", 65535, {}},
        {"-1", 65535, {}},
        {" 53", 65535, {}},
        {"53 ", 65535, {}},
        {"", 65535, {}},
        {"+", 65535, {}},
        {"5a", 65535, {}},
        {"+-1", 65535, {}},
        {"٣", 65535, {}},
        {"4294967295", 4294967295ULL, 4294967295ULL},
        {"4294967296", 4294967295ULL, {}},
        {"99999999999999999999999", 4294967295ULL, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DNSActions::parseDecimal(QString::fromUtf8(c.text), c.max), c.expected) << c.text;
}

TEST_F(DNSSettingsTest, PortAndTTLStoreOnlyWholeIntegers) {
    makeView()->show();
    setConfig([](dns::DNSServiceConfig& c) { c.listenPort = 53; });
    // Stored key by key: 7, 70, 700 and 7000 fit, 70000 exceeds 65535 and stores nothing, so 7000
    // stays while the field keeps showing what was typed.
    retype("dnsPort", QStringLiteral("70000"));
    EXPECT_EQ(service->config().listenPort, 7000);
    EXPECT_EQ(edit("dnsPort")->text(), QStringLiteral("70000"));
    // Clearing keeps the stored port.
    retype("dnsPort", QString());
    EXPECT_EQ(service->config().listenPort, 7000);
    EXPECT_EQ(actions->portText(), QStringLiteral("7000"));
    // The "-" alone stores nothing, then "-0" parses as 0. Port 0 is stored although settings
    // validation refuses it; typing and judging are separate steps.
    retype("dnsPort", QStringLiteral("-0"));
    EXPECT_EQ(service->config().listenPort, 0);

    // 4294967295 is the largest 32-bit value. One more stores nothing, and the field, which
    // follows changes made through the actions, still shows the last stored number.
    actions->setTtlText(QStringLiteral("4294967295"));
    EXPECT_EQ(service->config().ttl, 4294967295u);
    actions->setTtlText(QStringLiteral("4294967296"));
    EXPECT_EQ(service->config().ttl, 4294967295u);
    EXPECT_EQ(edit("dnsTTL")->text(), QStringLiteral("4294967295"));
    // Typing never saves.
    EXPECT_FALSE(savedFileExists());
}

TEST_F(DNSSettingsTest, ForwardersSplitAtCommas) {
    makeView()->show();
    retype("dnsForwarders", QStringLiteral(" 1.1.1.1 ,, 8.8.8.8 ,"));
    EXPECT_EQ(service->config().forwarders, (std::vector<std::string>{"1.1.1.1", "8.8.8.8"}));
    // Drawn again (by another field's edit) it shows the stored list.
    retype("dnsDomain", QStringLiteral("Zone.LAN"));
    EXPECT_EQ(service->config().domain, "Zone.LAN");
    EXPECT_EQ(edit("dnsForwarders")->text(), QStringLiteral("1.1.1.1, 8.8.8.8"));

    // Only a comma separates. A blank inside stays part of a single entry, which the settings
    // check refuses.
    actions->setForwardersText(QStringLiteral("1.1.1.1 8.8.8.8"));
    EXPECT_EQ(service->config().forwarders, (std::vector<std::string>{"1.1.1.1 8.8.8.8"}));
    retype("dnsForwarders", QString());
    EXPECT_TRUE(service->config().forwarders.empty());
    // The listen address is stored untrimmed, unlike the forwarders, so a stray blank is left for
    // validation to report.
    retype("dnsListenAddress", QStringLiteral(" 10.0.10.10"));
    EXPECT_EQ(service->config().listenAddress, " 10.0.10.10");
    EXPECT_FALSE(savedFileExists());
}

TEST_F(DNSRecordsTest, SelectionDrivesEditAndDelete) {
    const dns::DNSRecord a = record(Type::a, "mdc1", "10.0.10.10", "mds");
    const dns::DNSRecord b = record(Type::cname, "www", "mdc1");
    setConfig([&](dns::DNSServiceConfig& c) {
        c.domain = "demo.lan";
        c.records = {a, b};
    });
    makeView()->show();
    // Watches the model's structure and signals through the edit and delete below; in this mode a
    // breach is logged as a warning and does not fail the test.
    QAbstractItemModelTester tester(view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"))->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_FALSE(button("dnsEditSelected")->isEnabled());
    EXPECT_FALSE(button("dnsDeleteSelected")->isEnabled());

    clickRow(1);
    ASSERT_EQ(selectedRow(), 1);
    EXPECT_TRUE(button("dnsEditSelected")->isEnabled());

    // Edit: the sheet opens on the selected record, which keeps its place and its selection.
    button("dnsEditSelected")->click();
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(ViewTest::child<QAbstractButton>(sheet(), QStringLiteral("dnsRecordType.CNAME"))->isChecked());
    EXPECT_EQ(sheetField("dnsRecordName"), QStringLiteral("www"));
    EXPECT_EQ(sheetField("dnsRecordValue"), QStringLiteral("mdc1"));
    auto* value = ViewTest::child<QLineEdit>(sheet(), QStringLiteral("dnsRecordValue"));
    value->clear();
    QTest::keyClicks(value, QStringLiteral(" mdc2 "));
    ViewTest::child<QPushButton>(sheet(), QStringLiteral("dnsRecordSave"))->click();
    ViewTest::settle();
    EXPECT_FALSE(sheet());
    // The edit replaces in place: still two records, with the same id at index 1. That unchanged
    // id is also what lets the selection survive.
    ASSERT_EQ(service->config().records.size(), 2u);
    EXPECT_EQ(service->config().records[1].id, b.id);
    EXPECT_EQ(service->config().records[1].value, "mdc2");
    EXPECT_EQ(savedConfig(), service->config());
    EXPECT_EQ(selectedRow(), 1);

    // Delete, with settings edits pending: they are written too.
    setConfig([](dns::DNSServiceConfig& c) { c.ttl = 77; });
    button("dnsDeleteSelected")->click();
    EXPECT_EQ(service->config().records, std::vector<dns::DNSRecord>{a});
    // The selection is cleared rather than passed to the remaining row, so a second press cannot
    // delete a record nobody picked.
    EXPECT_EQ(selectedRow(), -1);
    EXPECT_FALSE(button("dnsEditSelected")->isEnabled());
    EXPECT_FALSE(button("dnsDeleteSelected")->isEnabled());
    EXPECT_EQ(savedConfig().ttl, 77u);
    EXPECT_EQ(savedConfig().records, std::vector<dns::DNSRecord>{a});
}

TEST_F(DNSRecordsTest, ARecordChangeNeverWritesSettingsTheServiceCannotRunWith) {
    const dns::DNSRecord a = record(Type::a, "mdc1", "10.0.10.10");
    const dns::DNSRecord b = record(Type::a, "mdc2", "10.0.10.11");
    setConfig([&](dns::DNSServiceConfig& c) {
        c.domain = "demo.lan";
        c.records = {a, b};
    });
    // Puts a sound file on disk first, so that the checks below can tell a skipped save from one
    // that wrote the bad domain.
    service->saveConfig();
    makeView()->show();
    auto* domain = ViewTest::child<QLineEdit>(view.get(), QStringLiteral("dnsDomain"));
    domain->selectAll();
    QTest::keyClicks(domain, QStringLiteral("bad domain"));
    ASSERT_EQ(service->config().domain, "bad domain");

    clickRow(1);
    // The record goes from the held configuration at once, but the save is withheld, so memory has
    // one record while the file keeps both and the old domain.
    button("dnsDeleteSelected")->click();
    EXPECT_EQ(service->config().records, std::vector<dns::DNSRecord>{a});
    EXPECT_EQ(savedConfig().domain, "demo.lan");
    EXPECT_EQ(savedConfig().records, (std::vector<dns::DNSRecord>{a, b}));
    // value_or() turns a missing message into a default one, so the check fails instead of
    // throwing.
    EXPECT_TRUE(service->lastMessage()
                    .value_or(UiText())
                    .render(AppLanguage::zhHans)
                    .startsWith(QStringLiteral("配置未保存：")));

    // Put right, the next record change writes everything.
    domain->selectAll();
    QTest::keyClicks(domain, QStringLiteral("demo.lan"));
    clickRow(0);
    button("dnsDeleteSelected")->click();
    EXPECT_EQ(savedConfig(), service->config());
    EXPECT_TRUE(savedConfig().records.empty());
}

TEST_F(DNSRecordsTest, SharedIdsAndAStaleSelection) {
    dns::DNSRecord first = record(Type::a, "one", "10.0.0.1");
    dns::DNSRecord twin = record(Type::a, "two", "10.0.0.2");
    twin.id = first.id;
    const dns::DNSRecord other = record(Type::ns, "@", "ns1");
    setConfig([&](dns::DNSServiceConfig& c) {
        c.domain = "demo.lan";
        c.records = {first, other, twin};
    });
    makeView()->show();
    clickRow(2);
    ASSERT_EQ(selectedRow(), 2);
    // The selection is kept by id, which names the first record that has it.
    button("dnsEditSelected")->click();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheetField("dnsRecordName"), QStringLiteral("one"));
    auto* name = ViewTest::child<QLineEdit>(sheet(), QStringLiteral("dnsRecordName"));
    QTest::keyClicks(name, QStringLiteral("x"));
    QTest::keyClick(name, Qt::Key_Return);
    ViewTest::settle();
    // Saving replaced only the first record with the shared id, although row 2 was clicked; the
    // twin is untouched.
    EXPECT_EQ(service->config().records[0].name, "onex");
    EXPECT_EQ(service->config().records[2].name, "two");
    // Deleting goes by the same id but takes out both records that carry it, so first and twin go
    // and only the middle one stays.
    button("dnsDeleteSelected")->click();
    EXPECT_EQ(service->config().records, std::vector<dns::DNSRecord>{other});

    // After Fill from SAN the selection names no record.
    seed(store).setHostNameValue(QStringLiteral("mdc1.demo.lan"));
    clickRow(0);
    ASSERT_EQ(selectedRow(), 0);
    // The administrator's record is replaced only once they confirm.
    button("dnsFillFromSAN")->click();
    auto* confirm = ViewTest::child<QMessageBox>(view.get(), QStringLiteral("dnsFromSANConfirm"));
    ASSERT_TRUE(confirm);
    ViewTest::child<QPushButton>(confirm, QStringLiteral("dnsFromSANCancel"))->click();
    ViewTest::settle();
    EXPECT_EQ(service->config().records, std::vector<dns::DNSRecord>{other});
    button("dnsFillFromSAN")->click();
    confirm = ViewTest::child<QMessageBox>(view.get(), QStringLiteral("dnsFromSANConfirm"));
    ASSERT_TRUE(confirm);
    ViewTest::child<QPushButton>(confirm, QStringLiteral("dnsFromSANReplace"))->click();
    ViewTest::settle();
    EXPECT_EQ(service->config().records.size(), 4u);
    // The kept id names no record now: no row shows selected, and Edit opens nothing.
    EXPECT_EQ(selectedRow(), -1);
    // The buttons go by the kept id, not by the table's selection, so Edit stays enabled until
    // something clears that id.
    ASSERT_TRUE(button("dnsEditSelected")->isEnabled());
    button("dnsEditSelected")->click();
    EXPECT_FALSE(sheet());
    // With the file removed, its return at the end proves that Delete saves even when the id
    // matches nothing. The press also drops the stale id, which turns the button off.
    QFile::remove(service->userConfigURL());
    const auto records = service->config().records;
    button("dnsDeleteSelected")->click();
    EXPECT_EQ(service->config().records, records);
    EXPECT_FALSE(button("dnsDeleteSelected")->isEnabled());
    EXPECT_TRUE(savedFileExists());
}

TEST_F(DNSRecordsTest, AddAppendsAndSavesAndCancelChangesNothing) {
    setConfig([](dns::DNSServiceConfig& c) {
        c.domain = "demo.lan";
        c.records.clear();
    });
    // The pane itself stays hidden. The sheet is a window of its own, so it still counts as
    // visible to sheet().
    makeView();
    EXPECT_EQ(view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"))->model()->rowCount(), 0);
    button("dnsAddRecord")->click();
    ASSERT_TRUE(sheet());
    EXPECT_EQ(ViewTest::child<QLabel>(sheet(), QStringLiteral("sheetTitle"))->text(),
              lang().t(QStringLiteral("dns.addTitle")));
    EXPECT_EQ(sheetField("dnsRecordName"), QString());
    QTest::keyClick(ViewTest::child<QLineEdit>(sheet(), QStringLiteral("dnsRecordName")), Qt::Key_Escape);
    ViewTest::settle();
    EXPECT_FALSE(sheet());
    EXPECT_TRUE(service->config().records.empty());

    button("dnsAddRecord")->click();
    ASSERT_TRUE(sheet());
    // Needed before saving: with the type left on A, an IPv6 value would keep Save disabled.
    ViewTest::child<QAbstractButton>(sheet(), QStringLiteral("dnsRecordType.AAAA"))->click();
    QTest::keyClicks(ViewTest::child<QLineEdit>(sheet(), QStringLiteral("dnsRecordName")), QStringLiteral("v6"));
    QTest::keyClicks(ViewTest::child<QLineEdit>(sheet(), QStringLiteral("dnsRecordValue")), QStringLiteral("fd00::1"));
    ViewTest::child<QPushButton>(sheet(), QStringLiteral("dnsRecordSave"))->click();
    ViewTest::settle();
    ASSERT_EQ(service->config().records.size(), 1u);
    EXPECT_EQ(service->config().records[0].type, Type::aaaa);
    EXPECT_EQ(service->config().records[0].value, "fd00::1");
    EXPECT_EQ(savedConfig(), service->config());
    EXPECT_EQ(view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"))->model()->rowCount(), 1);
    EXPECT_EQ(view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"))->model()->index(0, 0).data().toString(),
              QStringLiteral("AAAA"));
    EXPECT_FALSE(sheet());
}

TEST_F(DNSRecordsTest, CardsFollowTheLanguage) {
    makeView();
    // Switched after the pane is built, so these texts have to be updated in place.
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(ViewTest::child<QLabel>(view.get(), QStringLiteral("dnsRecordsTitle"))->text(),
              QStringLiteral("解析记录"));
    EXPECT_EQ(button("dnsFillFromSAN")->text(), QStringLiteral("从 SAN 填入"));
    EXPECT_EQ(view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"))
                  ->model()
                  ->headerData(2, Qt::Horizontal)
                  .toString(),
              QStringLiteral("值"));
    EXPECT_EQ(ViewTest::child<QLabel>(view.get(), QStringLiteral("dnsHint4"))->text(),
              lang().t(QStringLiteral("dns.hint4")));
}

// The built-in sample record's note, shown before the zone is filled, reads in the interface language; an
// administrator's own note stays as written.
TEST(DNSRecordsTableModelTest, TheSampleNoteFollowsTheLanguage) {
    LanguageManager& lang = LanguageManager::shared();
    const AppLanguage before = lang.language();
    lang.setLanguage(AppLanguage::english);
    DNSRecordsTableModel model(&lang);
    std::vector<dns::DNSRecord> records = dns::DNSServiceConfig::defaultConfig().records;
    // This note begins with the sample's own Chinese text and adds " NAS", so translating by a
    // matching start instead of the whole sample would wrongly change it.
    records.push_back(dns::DNSRecord{dns::Uuid::random(), dns::DNSRecordType::a, "nas", "10.0.0.9", "本机示例 NAS"});
    model.setRecords(records);
    const int note = int(DNSRecordsTableModel::Column::note);
    EXPECT_EQ(model.index(0, note).data().toString(), QStringLiteral("Local example"));
    EXPECT_EQ(model.index(1, note).data().toString(), QStringLiteral("本机示例 NAS"));
    // Records are not set again after the switch, so the model must not freeze the translated text
    // when setRecords() runs.
    lang.setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(model.index(0, note).data().toString(), QStringLiteral("本机示例"));
    lang.setLanguage(before);
}
