/*
 * Checks the DNS screen in two groups: how a zone and its first records are derived from the host
 * name and the SAN's computers, and how the status card follows the service. The tests set up the
 * store and the service's settings first, then either call the seeding action directly or show the
 * view and click widgets found by object name. Results are read from three places that have to
 * agree: the settings in memory, the saved copy, and the texts on screen. Probes run in the
 * background, so tests that show the view and then change the daemon's state let the start-up
 * probe finish first.
 */
#include "ChineseText.h"
#include "DNSScreenTestSupport.h"
#include "Localization/UiText.h"
#include "RadaVuvodTestSeed.h"
#include "Services/DNSServiceProbe.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"
#include "TryWait.h"
#include "Views/DNS/DNSControlButton.h"
#include "Views/DNS/DNSRecordsTableModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>

using namespace DNSScreenTest;
using Type = dns::DNSRecordType;

namespace {

// The domain of a configuration nobody has touched. Seeding replaces this value with the host's
// zone, while another domain counts as the administrator's choice.
const std::string kDefaultDomain = dns::DNSServiceConfig::defaultConfig().domain;

// Adds nothing to the shared fixture; a type of its own gives the seeding tests their own suite
// name.
class DNSSeedingTest : public Fixture {};
class DNSStatusCardTest : public Fixture {
protected:
    // Makes the manager's probe find the daemon running.
};

// Reduces the records to name and value in stored order, so that one expectation can compare the
// whole list without spelling out ids. Type and note are dropped here and need checks of their
// own.
std::vector<std::pair<std::string, std::string>> namesAndValues(const dns::DNSServiceConfig& c) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const dns::DNSRecord& r : c.records)
        out.emplace_back(r.name, r.value);
    return out;
}

} // namespace

// Runs the seeding action on a fresh default configuration for each host name. The name is cut at
// its first dot: "mdc1.demo.lan" gives the short name "mdc1" and the zone "demo.lan". A name
// without a dot gives the zone "local", and an empty name also gets the short name "mds".
TEST_F(DNSSeedingTest, ZoneAndRecordsFromTheHostNameAndComputers) {
    struct Case {
        const char* name;
        QString host;
        std::string domainBefore;
        bool force;
        std::string domainAfter;
        std::string shortName;
        std::string address;
    };
    // The client stands first on purpose: taking the first computer in the list would give
    // 10.0.10.21. For "mdc1.demo.lan" the second entry matches by name; for "server" and the empty
    // name nothing matches, and the same entry is chosen because it is a controller.
    const QList<XsanComputer> computers = {computer(QStringLiteral("edit01.demo.lan"), RoleKind::client,
                                                    QStringLiteral("10.0.1.21"), QStringLiteral("10.0.10.21")),
                                           computer(QStringLiteral("mdc1.demo.lan"), RoleKind::primaryMDC,
                                                    QStringLiteral("10.0.1.10"), QStringLiteral("10.0.10.10"))};
    // With "server." the cut at the dot leaves nothing behind it, so the zone becomes empty
    // instead of falling back to "local". That is the one case whose result cannot be saved.
    const Case cases[] = {
        {"dotted host name", QStringLiteral("mdc1.demo.lan"), kDefaultDomain, false, "demo.lan", "mdc1", "10.0.10.10"},
        {"single label with the default zone", QStringLiteral("server"), kDefaultDomain, false, "local", "server",
         "10.0.10.10"},
        {"single label keeps an own zone when forced", QStringLiteral("server"), "corp.lan", true, "corp.lan", "server",
         "10.0.10.10"},
        {"trailing dot only", QStringLiteral("server."), kDefaultDomain, false, "", "server", "10.0.10.10"},
        {"empty host name", QString(), kDefaultDomain, false, "local", "mds", "10.0.10.10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed(store).setHostNameValue(c.host);
        seed(store).setComputers(computers);
        setConfig([&](dns::DNSServiceConfig& config) {
            // Starts from the defaults again, since the service keeps the records and domain that
            // the previous case seeded.
            config = dns::DNSServiceConfig::defaultConfig();
            config.domain = c.domainBefore;
            // A record of the administrator's own, present in the forced case. It is missing from
            // the four records expected below, which shows that forcing replaces the list although
            // it keeps the domain "corp.lan".
            if (c.force)
                config.records.push_back(record(Type::cname, "www", "mdc1"));
        });
        makeActions()->seedFromSAN(c.force);
        const dns::DNSServiceConfig& after = service->config();
        EXPECT_EQ(after.domain, c.domainAfter);
        using P = std::pair<std::string, std::string>;
        // The order counts: apex address, this host's address, the name server entry for the apex,
        // and then the address of "ns1" that this entry points to. Without the last one the name
        // server's name would have no address in the zone.
        EXPECT_EQ(namesAndValues(after),
                  (std::vector<P>{{"@", c.address}, {c.shortName, c.address}, {"@", "ns1"}, {"ns1", c.address}}));
        // Stops the test here on a wrong count, because the checks below index up to the fourth
        // record.
        ASSERT_EQ(after.records.size(), 4u);
        EXPECT_EQ(after.records[2].type, Type::ns);
        EXPECT_EQ(after.records[0].note, "Zone apex");
        EXPECT_EQ(after.records[1].note, "Local MDS");
        EXPECT_EQ(after.records[2].note, "Name server");
        EXPECT_EQ(after.records[3].note, "NS host");
        EXPECT_NE(after.records[0].id, after.records[3].id);
        if (c.domainAfter.empty()) {
            // A zone the service cannot run with is shown for the administrator to put right, never written.
            EXPECT_NE(savedConfig().domain, "");
            // An absent message is replaced by an empty one, so the prefix check fails normally
            // instead of reading an empty optional.
            EXPECT_TRUE(service->lastMessage()
                            .value_or(UiText())
                            .render(AppLanguage::zhHans)
                            .startsWith(QStringLiteral("配置未保存：")));
        } else {
            EXPECT_EQ(savedConfig(), after);
        }
    }
}

// Goes through three states of one configuration without force: the untouched sample beside own
// records, an edited sample, and finally a zone and records that are both settled. The sample is
// recognised by its content, so changing its note is enough to keep it.
TEST_F(DNSSeedingTest, UnforcedSeedingKeepsTheAdministratorsRecords) {
    seed(store).setHostNameValue(QStringLiteral("mdc1.demo.lan"));
    const dns::DNSRecord own = record(Type::a, "edit01", "10.0.10.21", "client");
    setConfig([&](dns::DNSServiceConfig& c) {
        c.records.push_back(own);
        c.records.push_back(record(Type::a, "lo", "127.0.0.1"));
    });
    // Copied before seeding, because the list it is taken from is about to lose its sample entry.
    const dns::DNSRecord loopback = service->config().records.back();
    makeActions()->seedFromSAN(false);
    // Only the untouched sample goes; the administrator's records stay, their own loopback one included.
    EXPECT_EQ(service->config().domain, "demo.lan");
    // The own records were added behind the sample, so this also shows that removing it keeps
    // their order. None of the four standard records is added, since the list still holds entries
    // of the administrator's.
    EXPECT_EQ(service->config().records, (std::vector<dns::DNSRecord>{own, loopback}));
    EXPECT_EQ(savedConfig(), service->config());

    // A sample the administrator edited is theirs too.
    setConfig([](dns::DNSServiceConfig& c) {
        c = dns::DNSServiceConfig::defaultConfig();
        // Changes nothing but the note; name and value stay those of the sample.
        c.records.front().note = "apex";
    });
    const dns::DNSServiceConfig edited = service->config();
    makeActions()->seedFromSAN(false);
    EXPECT_EQ(service->config().records, edited.records);

    // Own zone and records: nothing more happens, nothing is written.
    QFile::remove(service->userConfigURL());
    const dns::DNSServiceConfig before = service->config();
    // This host would give the zone "example.net". A zone that is no longer the default must not
    // follow a later change of the host name.
    seed(store).setHostNameValue(QStringLiteral("other.example.net"));
    makeActions()->seedFromSAN(false);
    EXPECT_EQ(service->config(), before);
    // The file was deleted before this call, so its absence proves that nothing was written.
    // Comparing contents could not tell a rewrite with equal settings from no write at all.
    EXPECT_FALSE(savedFileExists());
}

// Pins the order of choice: first the computer that matches the host name, then the controllers in
// list order, then 127.0.0.1. Within one computer the metadata address comes before the ordinary
// one, and a computer with neither is passed over.
TEST_F(DNSSeedingTest, ChoiceOfTheSeededAddress) {
    const QString host = QStringLiteral("mdc1.demo.lan");
    struct Case {
        const char* name;
        QList<XsanComputer> computers;
        QString expected;
    };
    const Case cases[] = {
        {"no computers", {}, QStringLiteral("127.0.0.1")},
        {"controller without addresses is passed over for this Mac",
         {computer(QStringLiteral("mdc2.demo.lan"), RoleKind::standbyMDC, {}, {}),
          computer(host, RoleKind::client, QStringLiteral("10.0.1.10"), QStringLiteral("10.0.10.10"))},
         QStringLiteral("10.0.10.10")},
        {"dash metadata address falls back to the address",
         {computer(QStringLiteral("mdc2.demo.lan"), RoleKind::primaryMDC, QStringLiteral("10.0.1.11"),
                   QStringLiteral("—"))},
         QStringLiteral("10.0.1.11")},
        {"this Mac wins over a controller listed before it",
         {computer(QStringLiteral("edit01.demo.lan"), RoleKind::client, QStringLiteral("10.0.1.21"), {}),
          computer(QStringLiteral("mdc2.demo.lan"), RoleKind::standbyMDC, {}, QStringLiteral("10.0.10.11")),
          computer(host, RoleKind::primaryMDC, {}, QStringLiteral("10.0.10.10"))},
         QStringLiteral("10.0.10.10")},
        {"this Mac by its short name",
         {computer(QStringLiteral("mdc2.demo.lan"), RoleKind::primaryMDC, {}, QStringLiteral("10.0.10.11")),
          computer(QStringLiteral("MDC1"), RoleKind::standbyMDC, {}, QStringLiteral("10.0.10.10"))},
         QStringLiteral("10.0.10.10")},
        {"then the other controllers, in order",
         {computer(QStringLiteral("edit01.demo.lan"), RoleKind::client, QStringLiteral("10.0.1.21"), {}),
          computer(QStringLiteral("mdc2.demo.lan"), RoleKind::standbyMDC, {}, QStringLiteral("10.0.10.11")),
          computer(QStringLiteral("mdc3.demo.lan"), RoleKind::primaryMDC, {}, QStringLiteral("10.0.10.12"))},
         QStringLiteral("10.0.10.11")},
        {"unchecked text",
         {computer(host, RoleKind::undeployed, QStringLiteral("not-an-ip"), {})},
         QStringLiteral("not-an-ip")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DNSActions::guessMetadataIP(host, c.computers), c.expected) << c.name;
}

// Showing the view is the sole trigger here; the test never calls the seeding action itself. Later
// visits use new views on the same service, so whatever prevents a second seeding cannot live in
// the view.
TEST_F(DNSSeedingTest, ShowingThePaneProbesThenSeedsOnce) {
    seed(store).setHostNameValue(QStringLiteral("mdc1.demo.lan"));
    seed(store).setComputers({computer(QStringLiteral("mdc1.demo.lan"), RoleKind::primaryMDC,
                                       QStringLiteral("10.0.1.10"), QStringLiteral("10.0.10.10"))});
    makeView()->show();
    // Seeding follows the probe and happens some time after show() returns, hence the wait. The
    // size is cast so that both sides of the comparison are int.
    TRY_COMPARE_WITH_TIMEOUT(int(service->config().records.size()), 4, 5000);
    EXPECT_EQ(service->config().domain, "demo.lan");
    // The table has to pick up the seeded records without the view being built again.
    EXPECT_EQ(view->findChild<QTableView*>(QStringLiteral("dnsRecordsTable"))->model()->rowCount(), 4);
    // A copy, so that the comparison after the second visit is with the state at this point.
    const dns::DNSServiceConfig seeded = service->config();

    // A second visit changes nothing, nor does a visit after the administrator emptied the list, even on the
    // default domain: merely showing the screen writes nothing the administrator made.
    view.reset();
    makeView()->show();
    ViewTest::settle(10);
    // No signal tells that nothing happened. The fixed wait gives an unwanted seeding time to show
    // up before the comparison; without it the check could pass too early.
    QTest::qWait(300);
    EXPECT_EQ(service->config(), seeded);
    // The default domain is the harder case: with an empty list as well, the settings hold nothing
    // that marks them as the administrator's.
    for (const std::string& domain : {std::string("demo.lan"), dns::DNSServiceConfig::defaultConfig().domain}) {
        setConfig([&](dns::DNSServiceConfig& c) {
            c.records.clear();
            c.domain = domain;
        });
        view.reset();
        makeView()->show();
        ViewTest::settle(10);
        QTest::qWait(300);
        EXPECT_TRUE(service->config().records.empty()) << domain;
    }
}

// Follows one view from the stopped to the running state and then through a change of language.
// The label pointers are kept throughout, so the texts must change in place.
TEST_F(DNSStatusCardTest, StoppedAndRunningStates) {
    DNSView* v = makeView();
    v->show();
    auto* state = ViewTest::child<QLabel>(v, QStringLiteral("dnsStatusText"));
    auto* listening = ViewTest::child<QLabel>(v, QStringLiteral("dnsListening"));
    ASSERT_TRUE(state && listening);
    EXPECT_EQ(state->text(), QStringLiteral("Service stopped"));
    EXPECT_EQ(listening->text(), lang().t(QStringLiteral("dns.notListening")));
    // Looks the widget up by name at each call. isVisible() also depends on the parents, so the
    // answers mean something only after the view has been shown.
    const auto visible = [v](const char* name) {
        return ViewTest::child<QWidget>(v, QString::fromLatin1(name))->isVisible();
    };
    // The start pair and the stop pair exclude each other, while saving is offered in both states.
    EXPECT_TRUE(visible("dnsStart"));
    EXPECT_TRUE(visible("dnsApplyStart"));
    EXPECT_FALSE(visible("dnsStop"));
    EXPECT_FALSE(visible("dnsApplyRestart"));
    EXPECT_TRUE(visible("dnsSaveConfig"));
    EXPECT_FALSE(visible("dnsBusy"));

    // Asks for a port that is free at the moment, so the daemon does not collide with another DNS
    // service on the machine.
    const quint16 port = dnstest::freeUdpPort();
    setConfig([&](dns::DNSServiceConfig& c) {
        c.listenAddress = "0.0.0.0";
        c.listenPort = port;
        // Capitals and a final dot, which the listening line further down shows as "demo.lan".
        c.domain = "Demo.LAN.";
    });
    // The start-up probe lands first: whichever probe ends last decides.
    QThreadPool::globalInstance()->waitForDone(10000);
    // Delivers what the finished probe queued for this thread. If it arrived after the refresh,
    // its "stopped" result could overwrite the running state.
    ViewTest::settle();
    // The daemon has to be up before the refresh is clicked, because that click starts the probe
    // that looks for it.
    startDaemon();
    ViewTest::child<QToolButton>(v, QStringLiteral("dnsRefresh"))->click();
    TRY_VERIFY_WITH_TIMEOUT(service->isRunning(), 10000);
    EXPECT_EQ(state->text(), QStringLiteral("Service running"));
    EXPECT_EQ(listening->text(), QStringLiteral("Listening on 0.0.0.0:%1, zone demo.lan").arg(port));
    EXPECT_TRUE(visible("dnsStop"));
    EXPECT_TRUE(visible("dnsApplyRestart"));
    EXPECT_FALSE(visible("dnsStart"));

    // The service does not change here, so new texts can come only from the view reacting to the
    // language.
    lang().setLanguage(AppLanguage::zhHans);
    EXPECT_EQ(state->text(), QStringLiteral("服务运行中"));
    EXPECT_EQ(ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsStop"))->text(), QStringLiteral("停止服务"));
}

TEST_F(DNSStatusCardTest, SaveButtonWritesAndShowsTheManagersMessage) {
    DNSView* v = makeView();
    v->show();
    auto* message = ViewTest::child<QLabel>(v, QStringLiteral("dnsLastMessage"));
    ASSERT_TRUE(message);
    EXPECT_FALSE(message->isVisible());
    // Changes the settings in memory; the click below is what the test relies on to bring them to
    // the saved copy.
    setConfig([](dns::DNSServiceConfig& c) { c.domain = "saved.lan"; });
    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsSaveConfig"))->click();
    EXPECT_EQ(savedConfig().domain, "saved.lan");
    ASSERT_TRUE(service->lastMessage().has_value());
    EXPECT_TRUE(message->isVisible());
    // The service's message compares equal to its Chinese wording, whereas the label shows the
    // same message in the current language, here English.
    EXPECT_EQ(*service->lastMessage(), QStringLiteral("配置已保存"));
    EXPECT_EQ(message->text(), QStringLiteral("Configuration saved"));
}

TEST_F(DNSStatusCardTest, ABusyStartDisablesEveryAction) {
    // A start that refuses quickly (nobody signed in) still passes through the busy state.
    DNSView* v = makeView();
    v->show();
    QList<bool> busySeen;
    // The widgets are examined inside the signal, since a start that is refused may be over before
    // the test could poll for it. The view is created before this connection, and Qt calls slots
    // in the order of connection, so a view connected directly has already updated itself.
    QObject::connect(service.get(), &DNSService::isBusyChanged, v, [&](bool busy) {
        if (busy)
            busySeen.append(!ViewTest::child<QWidget>(v, QStringLiteral("dnsBusy"))->isHidden() &&
                            !ViewTest::child<QWidget>(v, QStringLiteral("dnsRefresh"))->isEnabled() &&
                            !ViewTest::child<QWidget>(v, QStringLiteral("dnsStart"))->isEnabled() &&
                            !ViewTest::child<QWidget>(v, QStringLiteral("dnsApplyStart"))->isEnabled() &&
                            !ViewTest::child<QWidget>(v, QStringLiteral("dnsSaveConfig"))->isEnabled() &&
                            // No earlier line (such as "saved") stands over the outcome still to come.
                            ViewTest::child<QWidget>(v, QStringLiteral("dnsLastMessageBox"))->isHidden());
    });
    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsApplyStart"))->click();
    // Both conditions are needed: "not busy" alone is already true before the start has begun.
    TRY_VERIFY_WITH_TIMEOUT(!busySeen.isEmpty() && !service->isBusy(), 10000);
    // One entry means one busy phase, and true means that each condition held during it. A widget
    // left enabled would give false.
    EXPECT_EQ(busySeen, QList<bool>{true});
    EXPECT_TRUE(ViewTest::child<QWidget>(v, QStringLiteral("dnsStart"))->isEnabled());
    EXPECT_TRUE(service->lastMessage().has_value());
    auto* message = ViewTest::child<QLabel>(v, QStringLiteral("dnsLastMessage"));
    EXPECT_EQ(message->text(), service->lastMessage()->render(AppLanguage::english));
}

TEST_F(DNSStatusCardTest, SettingsTheServiceCannotRunWithDisableSaveAndStart) {
    DNSView* v = makeView();
    v->show();
    auto* problem = ViewTest::child<QLabel>(v, QStringLiteral("dnsSettingsProblem"));
    ASSERT_TRUE(problem);
    // isEnabled() is also false when a parent is disabled, so this tells whether the user could
    // click the button.
    const auto enabled = [v](const char* name) {
        return ViewTest::child<QWidget>(v, QString::fromLatin1(name))->isEnabled();
    };
    EXPECT_TRUE(problem->isHidden());
    EXPECT_TRUE(enabled("dnsStart") && enabled("dnsApplyStart") && enabled("dnsSaveConfig"));
    // Saves once with good settings, so that there is a message whose hiding and return can be
    // observed below.
    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsSaveConfig"))->click();
    // The message as a whole: its line and its Details.
    auto* saved = ViewTest::child<QWidget>(v, QStringLiteral("dnsLastMessageBox"));
    EXPECT_FALSE(saved->isHidden());
    struct Case {
        const char* field;
        const char* text;
        const char* key;
    };
    // Each entry spoils one field: a blank inside the domain, an octet above 255, a port of zero,
    // a port that is not a number, and two forwarders parted only by a blank. The two port cases
    // share one explanation.
    for (const Case& c : {Case{"dnsDomain", "bad domain", "dns.invalid.domain"},
                          Case{"dnsListenAddress", "10.0.0.300", "dns.invalid.listen"},
                          Case{"dnsPort", "0", "dns.invalid.port"}, Case{"dnsPort", "port", "dns.invalid.port"},
                          Case{"dnsForwarders", "1.1.1.1 9.9.9.9", "dns.invalid.forwarders"}}) {
        auto* edit = ViewTest::child<QLineEdit>(v, QString::fromLatin1(c.field));
        const QString before = edit->text();
        // Selecting the old text makes the first key replace it. The value then arrives key by
        // key, as from a user, and the check has to react to editing without a save.
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(c.text));
        EXPECT_FALSE(problem->isHidden()) << c.field;
        EXPECT_EQ(problem->text(), lang().t(QString::fromLatin1(c.key))) << c.field;
        EXPECT_TRUE(saved->isHidden()) << c.field << ": no \"saved\" above the refusal";
        EXPECT_FALSE(enabled("dnsStart") || enabled("dnsApplyStart") || enabled("dnsSaveConfig")) << c.field;
        edit->selectAll();
        // Restores the field, so that the next case again has exactly one bad value and its own
        // explanation is the one shown.
        QTest::keyClicks(edit, before);
        EXPECT_TRUE(problem->isHidden()) << c.field;
        // The message comes back without another save, so it was hidden by the problem and not
        // discarded.
        EXPECT_FALSE(saved->isHidden()) << c.field;
        EXPECT_TRUE(enabled("dnsStart") && enabled("dnsSaveConfig")) << c.field;
    }
}

// Goes from a good save to a failed one and back, which shows that text and colour are set anew
// each time and that an error leaves no trace on the next success.
TEST_F(DNSStatusCardTest, AFailedSaveShowsItsErrorInPlaceOfTheSavedLine) {
    DNSView* v = makeView();
    v->show();
    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsSaveConfig"))->click();
    auto* message = ViewTest::child<QLabel>(v, QStringLiteral("dnsLastMessage"));
    EXPECT_EQ(message->text(), QStringLiteral("Configuration saved"));
    QFile::remove(service->userConfigURL());
    // Puts a directory with a child in it at the path of the file, so that writing a file there
    // must fail.
    QDir().mkpath(service->userConfigURL() + QStringLiteral("/blocked"));
    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsSaveConfig"))->click();
    EXPECT_TRUE(service->lastMessage()->render(AppLanguage::zhHans).startsWith(QStringLiteral("配置保存失败：")));
    EXPECT_TRUE(message->text().startsWith(QStringLiteral("Saving the configuration failed: ")))
        << message->text().toStdString();
    // A failure reads in the error style, not as a secondary note; what went as asked does not.
    const QString errorColour = SystemColors::readable(XsanTheme::statusOffline()).name(QColor::HexArgb);
    EXPECT_TRUE(message->styleSheet().contains(errorColour)) << message->styleSheet().toStdString();
    // Frees the path again; until then the next save would fail like the last one.
    QDir(service->userConfigURL()).removeRecursively();
    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsSaveConfig"))->click();
    EXPECT_EQ(message->text(), QStringLiteral("Configuration saved"));
    EXPECT_FALSE(message->styleSheet().contains(errorColour)) << message->styleSheet().toStdString();
}

// In the default window the hints show every line across the card, and Edit and Delete show without scrolling.
TEST_F(DNSStatusCardTest, AtTheDefaultSizeTheHintsReadWholeAndTheActionsShow) {
    // The texts differ in length between the languages, so wrapping and height are measured for
    // each.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::zhHans}) {
        lang().setLanguage(language);
        // Drops the old view, so the next one is built and laid out in the language just set.
        view.reset();
        DNSView* v = makeView();
        v->resize(1100, 780); // the detail pane of the default window
        v->show();
        ViewTest::settle(5);
        auto* card = ViewTest::child<QWidget>(v, QStringLiteral("dnsHintCard"));
        ASSERT_TRUE(card);
        for (int i = 1; i <= 4; ++i) {
            auto* hint = ViewTest::child<QLabel>(v, QStringLiteral("dnsHint%1").arg(i));
            ASSERT_TRUE(hint);
            // Leaves 40 pixels for margins. In a card 1000 wide a hint must be at least 960 wide,
            // which a layout in columns could not reach.
            EXPECT_GE(hint->width(), card->width() - 40) << i;
            // heightForWidth() is the height the wrapped text needs at its present width; a
            // smaller label would cut off its last line.
            EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << i << ": clipped";
        }
        auto* scroll = ViewTest::child<QScrollArea>(v, QStringLiteral("dnsScroll"));
        ASSERT_TRUE(scroll);
        for (const char* name : {"dnsEditSelected", "dnsDeleteSelected"}) {
            auto* button = ViewTest::child<QWidget>(v, QString::fromLatin1(name));
            ASSERT_TRUE(button) << name;
            // The button's rectangle in the coordinates of the scroll area's viewport. If the
            // viewport contains it completely, the whole button shows at the initial scroll
            // position.
            const QRect shown(button->mapTo(scroll->viewport(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(scroll->viewport()->rect().contains(shown)) << name;
        }
    }
    lang().setLanguage(AppLanguage::english);
}

// Starts and stops the service through the buttons and asks the port itself after each step, so
// the result does not rest on the service's own flag alone.
TEST_F(DNSStatusCardTest, StartAndStopDriveTheRealDaemon) {
    // Runs the sign-in coroutine to its end before going on. A start needs it: with nobody signed
    // in it is refused.
    QCoro::waitFor(auth->login(root->adminPassword()));
    ASSERT_TRUE(auth->isAuthenticated());
    const quint16 port = dnstest::freeUdpPort();
    setConfig([&](dns::DNSServiceConfig& c) {
        c.listenAddress = "127.0.0.1";
        c.listenPort = port;
        c.domain = "demo.lan";
        c.forwarders.clear();
    });
    DNSView* v = makeView();
    v->show();
    // Lets the start-up probe finish before the start, so that its "stopped" result cannot land on
    // top of the running state.
    QThreadPool::globalInstance()->waitForDone(10000);
    ViewTest::settle();
    auto* state = ViewTest::child<QLabel>(v, QStringLiteral("dnsStatusText"));
    auto* card = ViewTest::child<QWidget>(v, QStringLiteral("dnsStatusCard"));
    // Measured while stopped and before any message, as the reference for the height after the
    // start.
    const int stoppedHeight = card->height();

    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsStart"))->click();
    // Waits for the busy phase to begin and then to end. Waiting for the end alone could succeed
    // before the click had taken effect.
    TRY_VERIFY_WITH_TIMEOUT(service->isBusy(), 5000);
    TRY_VERIFY_WITH_TIMEOUT(!service->isBusy(), 60000);
    // Stops on failure, with the service's own message as the explanation, since the checks below
    // need a running daemon.
    ASSERT_TRUE(service->isRunning())
        << service->lastMessage().value_or(UiText()).render(AppLanguage::zhHans).toStdString();
    EXPECT_EQ(state->text(), QStringLiteral("Service running"));
    EXPECT_EQ(ViewTest::child<QLabel>(v, QStringLiteral("dnsLastMessage"))->text(),
              QStringLiteral("DNS service started, listening on port %1").arg(port));
    // The start's message takes the line kept for it: the records below do not move.
    ViewTest::settle();
    EXPECT_EQ(card->height(), stoppedHeight);
    EXPECT_TRUE(DNSServiceProbe::answersSOA(QStringLiteral("127.0.0.1"), port, QStringLiteral("demo.lan"), 2000));

    ViewTest::child<DNSControlButton>(v, QStringLiteral("dnsStop"))->click();
    TRY_VERIFY_WITH_TIMEOUT(service->isBusy(), 5000);
    TRY_VERIFY_WITH_TIMEOUT(!service->isBusy(), 60000);
    EXPECT_FALSE(service->isRunning());
    EXPECT_EQ(state->text(), QStringLiteral("Service stopped"));
    // The same question must now go unanswered within a second, so the daemon has really gone and
    // not just the status text.
    EXPECT_FALSE(DNSServiceProbe::answersSOA(QStringLiteral("127.0.0.1"), port, QStringLiteral("demo.lan"), 1000));
}
