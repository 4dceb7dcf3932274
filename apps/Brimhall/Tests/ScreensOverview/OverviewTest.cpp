/*
 * Drives the overview page by itself, without the main window around it, and reads back what it
 * shows. Test data goes into the store through seed or the store's input, a page built by makeView
 * turns it into labels, chips, tiles and cards, and the checks find those parts by object name.
 * Clicks travel the other way and are judged by what they leave in the store: the chosen section,
 * the inspector selection or a raised sheet. Data is put in before makeView, or followed by a
 * settle or a retrying compare, because the page has to catch up with a change before its texts
 * can be read. The store and the language come from the shared fixture, while the appearance
 * override belongs to the whole process and has to be taken back.
 */
#include "ChineseText.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensOverviewSupport.h"
#include "Theme/Appearance.h"
#include "Theme/CapacityBar.h"
#include "Theme/StatusLight.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"
#include "TryWait.h"
#include "Views/Overview/OverviewQuickAction.h"
#include "Views/Overview/OverviewView.h"
#include "Views/Overview/StatTile.h"
#include "Views/Overview/VolumeOverviewCard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <functional>

using namespace ScreensTest;

namespace {

using MDS = HostDeploymentStatus::MDSStatus;
using OD = HostDeploymentStatus::ODStatus;

// Builds a deployment from the fields the page's wording depends on. Leaving out the listed name
// is a case of its own: a controller without volumes then reads "MDS online · no volumes yet",
// where a listed DemoSAN gives "SAN “DemoSAN” · no volumes yet".
HostDeploymentStatus deployment(MDS mds, OD od, std::optional<QString> listed = std::nullopt) {
    HostDeploymentStatus d;
    d.mds = mds;
    d.od = od;
    d.listedSanName = listed;
    return d;
}

// Adds to the shared fixture a way to build the page and lookups that turn a part that is not
// there into "<missing>" or null, so that a test can expect absence as well as a text.
class OverviewTest : public Fixture {
protected:
    // The caller owns the page, which works on the fixture's store and language and so must be
    // gone before they are; a local unique_ptr in the test body sees to that. The page is shown
    // and settled before it is returned, so its layout and texts can be checked at once. The size
    // is only a start: tests of the layout resize it.
    std::unique_ptr<OverviewView> makeView() {
        auto view = std::make_unique<OverviewView>(store.get(), &lang());
        view->resize(1100, 900);
        view->show();
        ViewTest::settle();
        return view;
    }

    static QStringList statusLines(const QWidget* view) {
        QStringList lines;
        for (int i = 1; i <= 5; ++i)
            lines.append(text(view, QStringLiteral("overviewStatusLine%1").arg(i)));
        return lines;
    }

    // The chip is looked up first because its text label has the same name in each chip and has to
    // be searched for inside the right one. A chip that is not on the page gives "<missing>".
    static QString chipText(const QWidget* view, const QString& name) {
        const QWidget* chip = ViewTest::child(view, name);
        return chip ? text(chip, QStringLiteral("heroChipText")) : QStringLiteral("<missing>");
    }

    // The name belongs to the clickable button and the StatTile sits inside it, hence the two
    // steps. Null means that the button or the tile in it was not found.
    static StatTile* tile(const QWidget* view, const char* name) {
        auto* button = ViewTest::child<QAbstractButton>(view, QStringLiteral("statTile.") + QLatin1String(name));
        return button ? button->findChild<StatTile*>() : nullptr;
    }
};

// The box has two layouts. Missing tools, no deployment, or a controller without volumes give "SAN
// Status"; a controller with volumes, or a probe still running, gives "SAN Capacity". A volume
// alone does not switch it: Media on a Mac that is not deployed still reads "Not created".
TEST_F(OverviewTest, TheStatusBoxFollowsTheDeploymentAndTheVolumes) {
    const QString missing = QStringLiteral("<missing>");
    const struct {
        HostDeploymentStatus deployment;
        QList<XsanVolume> volumes;
        QStringList lines;
    } cases[] = {
        {deployment(MDS::toolsMissing, OD::notDeployed),
         {},
         {"SAN Status", "Not created", "Xsan components missing; this Mac cannot be an MDC", missing, missing}},
        {deployment(MDS::notDeployed, OD::notDeployed),
         {volume(QStringLiteral("Media"), VolumeState::started)},
         {"SAN Status", "Not created", "Use Configure SAN to finish deployment first", missing, missing}},
        {deployment(MDS::controller, OD::master, QStringLiteral("DemoSAN")),
         {},
         {"SAN Status", "Deployed", "SAN “DemoSAN” · no volumes yet", missing, missing}},
        {deployment(MDS::controller, OD::master),
         {},
         {"SAN Status", "Deployed", "MDS online · no volumes yet", missing, missing}},
        {deployment(MDS::controller, OD::master),
         {volume(QStringLiteral("Media"), VolumeState::started, 2048, 1024),
          volume(QStringLiteral("Archive"), VolumeState::stopped, 2048, 1024),
          volume(QStringLiteral("Scratch"), VolumeState::mounting, 0, 0)},
         {"SAN Capacity", "4 KB", missing, "Used 2 KB · 1/3 volumes online", "Capacity not known: 1 of 3 volumes"}},
        // A sum of nothing is not known, not zero: no volume yet, or none whose capacity is known (both started
        // after a failed stop).
        {HostDeploymentStatus::probing(), {}, {"SAN Capacity", "—", missing, "Used — · 0/0 volumes online", missing}},
        {deployment(MDS::controller, OD::master),
         {volume(QStringLiteral("Media"), VolumeState::started),
          volume(QStringLiteral("Archive"), VolumeState::started)},
         {"SAN Capacity", "—", missing, "Used — · 2/2 volumes online", "Capacity not known: 2 of 2 volumes"}},
        {deployment(MDS::controller, OD::master),
         {volume(QStringLiteral("Media"), VolumeState::started)},
         {"SAN Capacity", "—", missing, "Used — · 1/1 volumes online", "Capacity not known: 1 of 1 volume"}},
        // Sums saturate: two volumes of 2^63 bytes never wrap round to nothing.
        {deployment(MDS::controller, OD::master),
         {volume(QStringLiteral("Huge1"), VolumeState::online, 1ull << 63, 1ull << 63),
          volume(QStringLiteral("Huge2"), VolumeState::online, 1ull << 63, 1ull << 63)},
         {"SAN Capacity", "8 EB", missing, "Used 8 EB · 2/2 volumes online", missing}},
    };
    // Each case gets a page of its own, built after both seeds, so the lines come from a first
    // display and not from an update of the case before.
    for (const auto& c : cases) {
        seed(store).setDeployment(c.deployment);
        seed(store).setVolumes(c.volumes);
        auto view = makeView();
        EXPECT_EQ(statusLines(view.get()), c.lines);
        auto* bar = ViewTest::child<CapacityBar>(view.get(), QStringLiteral("overviewCapacityBar"));
        EXPECT_EQ(bar != nullptr, c.lines[0] == QStringLiteral("SAN Capacity"));
        // With no known capacity the bar stands at 0 of 1: it draws empty, and its share stays
        // defined, which 0 of 0 would not be.
        if (bar && c.lines[1] == QStringLiteral("—")) {
            EXPECT_EQ(bar->total(), 1u);
            EXPECT_EQ(bar->used(), 0u);
        }
    }
}

// The capacity panel is one solid colour in both appearances: none of the backdrop's ribbons, stars or blooms is
// drawn across it, in any frame.
TEST_F(OverviewTest, TheCapacityPanelIsOpaqueOverTheMovingBackdrop) {
    // A controller with one volume brings up the capacity layout, so the panel under test carries
    // its texts and its bar.
    seed(store).setDeployment(deployment(MDS::controller, OD::master));
    seed(store).setVolumes({volume(QStringLiteral("Media"), VolumeState::started, 2048, 1024)});
    for (const char* look : {"light", "dark"}) {
        // The order matters: the variable is set, the override applied, and only then are the page
        // built and the fill colour read, so that both belong to the same look.
        qputenv("TOLVANE_APPEARANCE", look);
        Appearance::applyOverride();
        auto view = makeView();
        QWidget* banner = ViewTest::child(view.get(), QStringLiteral("overviewHeroBanner"));
        QWidget* box = ViewTest::child(view.get(), QStringLiteral("overviewStatusBox"));
        ASSERT_TRUE(banner && box) << look;
        const QColor fill = SystemColors::controlBackground();
        // The backdrop moves, so one picture could miss a shape that crosses the panel later.
        // Three are taken, with 120 ms between them for it to move on.
        for (int frame = 0; frame < 3; ++frame) {
            const QImage image = banner->grab().toImage();
            // The picture is in device pixels and the widget geometry in logical ones. At a ratio
            // of 2 the point (10, 5) is read at (20, 10), so the loops take one sample for each
            // logical pixel.
            const qreal dpr = image.devicePixelRatio();
            // The panel inside its rounded corners, without the texts and the bar on it.
            const QRect panel = box->geometry().adjusted(12, 4, -12, -4);
            // Counts the pixels that differ from the fill. The panel's rectangle is in the
            // coordinates of the box's parent and is used as a place in the banner's picture, so
            // the box has to stay a direct child of the banner, or have a parent with the same
            // origin, for the samples to fall on it.
            int other = 0;
            for (int y = panel.top(); y <= panel.bottom(); ++y)
                for (int x = panel.left(); x <= panel.right(); ++x) {
                    // A child's geometry is relative to the box, so it is moved by the box's
                    // position before the test. Two more pixels on each side leave out the edges
                    // of what the child draws.
                    bool onChild = false;
                    for (const QWidget* child : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                        onChild =
                            onChild || child->geometry().translated(box->pos()).adjusted(-2, -2, 2, 2).contains(x, y);
                    // A QColor made from a pixel value drops its alpha, and rgb() returns an
                    // opaque colour, so red, green and blue alone are compared. The match is
                    // exact: even a faint tint over the panel counts.
                    if (!onChild && QColor(image.pixel(QPoint(x, y) * dpr)).rgb() != fill.rgb())
                        ++other;
                }
            EXPECT_EQ(other, 0) << look << " frame " << frame;
            QTest::qWait(120);
        }
    }
    // The override outlives this test's pages. Without these two lines the dark look, the last one
    // set, would carry over to tests that run later in the same process.
    qunsetenv("TOLVANE_APPEARANCE");
    Appearance::applyOverride();
}

// One page is taken through three stages: a Mac not yet deployed, a deployed controller, and a
// change of language. The page is not built again between them, so the later checks cover its
// updates.
TEST_F(OverviewTest, TheBannerShowsIdentityAndChips) {
    SANInfo san;
    san.name = QStringLiteral("DemoSAN");
    san.metadataNetwork = QStringLiteral("10.0.10.0/24");
    store->input().setSan(san);
    // A host name that is not known shows as a dash after its label, not as a blank.
    seed(store).setHostNameValue(QString());
    seed(store).setDeployment(deployment(MDS::notDeployed, OD::replica));
    auto view = makeView();
    EXPECT_EQ(text(view.get(), QStringLiteral("overviewSanName")), QStringLiteral("DemoSAN"));
    EXPECT_EQ(text(view.get(), QStringLiteral("overviewHostname")), QStringLiteral("Hostname —"));
    EXPECT_EQ(text(view.get(), QStringLiteral("overviewMetadataNet")), QStringLiteral("Metadata network 10.0.10.0/24"));
    EXPECT_EQ(chipText(view.get(), QStringLiteral("overviewChip.mds")), QStringLiteral("MDS not deployed"));
    EXPECT_EQ(chipText(view.get(), QStringLiteral("overviewChip.od")), QStringLiteral("OD Replica"));
    // No administrator has been set yet, so the chip is left out altogether instead of standing
    // empty.
    EXPECT_EQ(ViewTest::child(view.get(), QStringLiteral("overviewChip.admin")), nullptr);
    // The card's second line follows the MDS state: "Deploy metadata controller" before there is
    // one, "Manage existing SAN" once the controller is found.
    auto* configure = ViewTest::child<OverviewQuickAction>(view.get(), QStringLiteral("quickAction.configureSAN"));
    EXPECT_EQ(configure->subtitle(), QStringLiteral("Deploy metadata controller"));
    // The user card shows the directory role, in the same words as the OD chip above.
    EXPECT_EQ(ViewTest::child<OverviewQuickAction>(view.get(), QStringLiteral("quickAction.networkUser"))->subtitle(),
              QStringLiteral("OD Replica"));

    // A probe that finds the controller, an administrator and the host name: the page follows at once.
    san.adminName = QStringLiteral("Admin");
    store->input().setSan(san);
    seed(store).setHostNameValue(QStringLiteral("mdc1.demo.lan"));
    seed(store).setDeployment(deployment(MDS::controller, OD::master));
    ViewTest::settle();
    EXPECT_EQ(text(view.get(), QStringLiteral("overviewHostname")), QStringLiteral("Hostname mdc1.demo.lan"));
    EXPECT_EQ(chipText(view.get(), QStringLiteral("overviewChip.mds")), QStringLiteral("MDS deployed"));
    EXPECT_EQ(chipText(view.get(), QStringLiteral("overviewChip.admin")), QStringLiteral("Admin"));
    // The card is looked up again instead of going through the earlier pointer, so the check holds
    // whether the page updates its cards or replaces them.
    EXPECT_EQ(ViewTest::child<OverviewQuickAction>(view.get(), QStringLiteral("quickAction.configureSAN"))->subtitle(),
              QStringLiteral("Manage existing SAN"));

    // The chip is compared with the language object's own text, which would match even if nothing
    // had been translated. The host name is therefore compared with a Chinese literal, with the
    // name itself unchanged behind it.
    lang().setLanguage(AppLanguage::zhHans);
    ViewTest::settle();
    EXPECT_EQ(chipText(view.get(), QStringLiteral("overviewChip.mds")),
              lang().t(QStringLiteral("deploy.mds.controller")));
    EXPECT_EQ(text(view.get(), QStringLiteral("overviewHostname")), QStringLiteral("主机名 mdc1.demo.lan"));
}

// Four and three where four fit; narrower, the cards spread evenly over the rows (three, two, two), and a card alone
// in a row keeps the others' width instead of spanning the page.
TEST_F(OverviewTest, QuickActionCardsLineUpInColumnsOfOneWidth) {
    auto view = makeView();
    const QList<OverviewQuickAction*> cards = view->findChildren<OverviewQuickAction*>();
    ASSERT_EQ(cards.size(), 7);
    // From wide to narrow on the same page, so each width also checks that the cards are laid out
    // again after a resize.
    for (const int width : {1500, 1100, 900, 700, 560}) {
        view->resize(width, 900);
        ViewTest::settle();
        // Cards with the same top edge form a row. QMap keeps its keys in ascending order, so the
        // rows run from top to bottom and the first count is the number of columns.
        QMap<int, QList<int>> rows; // y -> widths
        for (const OverviewQuickAction* card : cards)
            rows[card->mapTo(view.get(), QPoint(0, 0)).y()] << card->width();
        QList<int> counts;
        for (const QList<int>& row : rows)
            counts << int(row.size());
        // Seven cards in three columns must be 3 + 2 + 2; filling each row first would give 3 + 3
        // + 1. In four columns they are 4 + 3. With any other first row, only the widths are
        // checked.
        if (counts.first() == 3) {
            EXPECT_EQ(counts, (QList<int>{3, 2, 2})) << width;
        }
        if (counts.first() == 4) {
            EXPECT_EQ(counts, (QList<int>{4, 3})) << width;
        }
        // Every card of every row has the first row's width: none widens because its row holds fewer.
        const int cardWidth = rows.first().first();
        // Two pixels of tolerance leave room for the rounding when a width does not divide evenly
        // among the columns.
        for (const QList<int>& row : rows)
            for (const int w : row)
                EXPECT_NEAR(w, cardWidth, 2) << width;
    }
}

// Six cards raise one sheet each and go through the table. The seventh, for the network user, also
// changes the section and is checked apart at the end.
TEST_F(OverviewTest, QuickActionsRaiseTheirFlags) {
    const struct {
        const char* card;
        Sheet sheet;
    } cases[] = {
        {"createVolume", Sheet::createVolume}, {"labelLUN", Sheet::labelLUN},
        {"configureSAN", Sheet::configureSAN}, {"backupSAN", Sheet::backupSAN},
        {"backupOD", Sheet::backupOD},         {"exportProfile", Sheet::exportClientProfile},
    };
    auto view = makeView();
    for (const auto& c : cases) {
        auto* card =
            ViewTest::child<OverviewQuickAction>(view.get(), QStringLiteral("quickAction.") + QLatin1String(c.card));
        ASSERT_NE(card, nullptr) << c.card;
        // The sheet must still be down before its own card is clicked. This shows that the click
        // raises it, and that none of the cards clicked before did.
        EXPECT_FALSE(store->sheets()->isShown(c.sheet)) << c.card;
        // The card's margin is part of the button.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_TRUE(store->sheets()->isShown(c.sheet)) << c.card;
    }
    // Opened from this page, the label sheet has no LUN chosen for it, so its subject stays empty.
    EXPECT_TRUE(store->sheets()->subject(Sheet::labelLUN).isEmpty());
    EXPECT_EQ(view->findChildren<OverviewQuickAction*>().size(), 7);

    // Creating a user belongs to the directory section, so one click has to do both: move the
    // store there and raise the sheet.
    auto* user = ViewTest::child<OverviewQuickAction>(view.get(), QStringLiteral("quickAction.networkUser"));
    QTest::mouseClick(user, Qt::LeftButton);
    EXPECT_EQ(store->selectedAsset(), SANAsset::openDirectory);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::createUser));
}

// The events are sent straight to the card, so the result does not depend on where the real
// pointer is. The hover flag changes at once, while the progress runs as an animation between 0
// and 1 and is waited for at each end.
TEST_F(OverviewTest, HoverLiftsTheCard) {
    auto view = makeView();
    auto* card = ViewTest::child<OverviewQuickAction>(view.get(), QStringLiteral("quickAction.backupOD"));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card, &enter);
    EXPECT_TRUE(card->isHovering());
    TRY_COMPARE_WITH_TIMEOUT(card->hoverProgress(), 1.0, 2000);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card, &leave);
    EXPECT_FALSE(card->isHovering());
    TRY_COMPARE_WITH_TIMEOUT(card->hoverProgress(), 0.0, 2000);
}

// Each tile sums up one list from the store and leads to that list's section. The logs tile counts
// only what needs attention: of one info, one warning and one error it shows 2.
TEST_F(OverviewTest, TilesCountAndNavigate) {
    seed(store).setComputers({computer(QStringLiteral("a"), ComputerStatus::online),
                              computer(QStringLiteral("b"), ComputerStatus::online),
                              computer(QStringLiteral("c"), ComputerStatus::offline)});
    // This LUN has a note and no label. The tile therefore counts 2 labeled, A and B, and 2
    // issues: the one with the warning and this one.
    XsanLUN noted = lun(QStringLiteral("/dev/disk2"), QString());
    noted.note = UiText::raw(QString());
    seed(store).setLuns({lun(QStringLiteral("/dev/disk1"), QStringLiteral("A"), LUNStatus::warning), noted,
                         lun(QStringLiteral("/dev/disk3"), QStringLiteral("B"))});
    const QDateTime at = QDateTime::currentDateTime();
    seed(store).setLogs({logEntry(QStringLiteral("1"), at, SANLogSeverity::info, QStringLiteral("i")),
                         logEntry(QStringLiteral("2"), at, SANLogSeverity::warning, QStringLiteral("w")),
                         logEntry(QStringLiteral("3"), at, SANLogSeverity::error, QStringLiteral("e"))});
    auto view = makeView();
    const struct {
        const char* tile;
        const char* value;
        const char* detail;
        SANAsset target;
    } cases[] = {
        {"computers", "3", "2 online · 0 warning · 1 offline", SANAsset::computers},
        {"luns", "3", "2 labeled · 2 issues", SANAsset::luns},
        // Not read yet: no count is known.
        {"directory", "—", "Directory not read yet", SANAsset::openDirectory},
        {"logs", "2", "alerts / errors", SANAsset::logs},
    };
    // The clicks change the section in the store, but no main view is there to swap the screen, so
    // the page stays and the next tile can still be found on it.
    for (const auto& c : cases) {
        StatTile* t = tile(view.get(), c.tile);
        ASSERT_NE(t, nullptr) << c.tile;
        EXPECT_EQ(t->value(), QString::fromUtf8(c.value)) << c.tile;
        EXPECT_EQ(t->detail(), QString::fromUtf8(c.detail)) << c.tile;
        QTest::mouseClick(t, Qt::LeftButton);
        EXPECT_EQ(store->selectedAsset(), c.target) << c.tile;
    }
    // Once read, even an empty directory counts.
    seed(store).setDirectorySource(UiText::raw(QStringLiteral("/LDAPv3/127.0.0.1")), true);
    ViewTest::settle();
    StatTile* directory = tile(view.get(), "directory");
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->value(), QStringLiteral("0"));
    EXPECT_EQ(directory->detail(), QStringLiteral("0 groups"));
}

// An empty list counts as zero only once it was read; before, or after reads that failed, the count is not known.
TEST_F(OverviewTest, TilesShowACountOnlyOnceItIsKnown) {
    // The states are applied one after another to the same page, so each builds on those before
    // it: the LUN count goes from no scan through a failed one to a scan that found 0. The order
    // of the rows is part of the test.
    const struct {
        const char* tile;
        std::function<void()> state;
        const char* value;
        const char* detail;
    } cases[] = {
        {"luns", [] {}, "—", "No LUN scan result yet"},
        {"luns", [this] { seed(store).setLunQueryStatus(LUNQueryStatus::failed(UiText::raw(QStringLiteral("x")))); },
         "—", "No LUN scan result yet"},
        {"luns", [this] { seed(store).setLunQueryStatus(LUNQueryStatus::ok(0, QStringLiteral("cvlabel -l"))); }, "0",
         "0 labeled · 0 issues"},
        {"directory", [] {}, "—", "Directory not read yet"},
        {"directory", [this] { seed(store).setDirectorySource(UiText("directory.source.readFailed"), false); }, "—",
         "Directory not read yet"},
        {"directory", [this] { seed(store).setDirectorySource(UiText::raw(QStringLiteral("/LDAPv3/od")), true); }, "0",
         "0 groups"},
        {"directory",
         [this] {
             // A stale source still counts as read, since its flag is true, and keeps the count of
             // 0. The failed read above passes false and shows a dash.
             seed(store).setDirectorySource(UiText("directory.source.stale", UiText::raw(QStringLiteral("/LDAPv3/od"))),
                                            true);
         },
         "0", "0 groups"},
    };
    auto view = makeView();
    for (const auto& c : cases) {
        c.state();
        // A function and not a fixed string, so that each evaluation finds the tile again and
        // reads its present text. Value and detail are joined so that both are compared as they
        // stand at the same moment.
        const auto shown = [&] {
            const StatTile* t = tile(view.get(), c.tile);
            return t ? t->value() + QStringLiteral(" | ") + t->detail() : QStringLiteral("<missing>");
        };
        TRY_COMPARE(shown(), QString::fromUtf8(c.value) + QStringLiteral(" | ") + QString::fromUtf8(c.detail));
    }
}

TEST_F(OverviewTest, TilesKeepTitlesAndValuesInLineWhenOneDetailWraps) {
    seed(store).setComputers({computer(QStringLiteral("a"), ComputerStatus::online),
                              computer(QStringLiteral("b"), ComputerStatus::warning)});
    auto view = makeView();
    // Narrow enough that the computers' detail takes two lines and the others one.
    view->resize(760, 900);
    ViewTest::settle();
    StatTile* computers = tile(view.get(), "computers");
    ASSERT_NE(computers, nullptr);
    // The parts sit in different tiles, so their own positions cannot be compared; mapped to the
    // page, the top edges can.
    const auto top = [&](StatTile* t, const char* part) {
        return ViewTest::child(t, QLatin1String(part))->mapTo(view.get(), QPoint(0, 0)).y();
    };
    auto* detail = ViewTest::child<QLabel>(computers, QStringLiteral("statTileDetail"));
    // Makes sure that the detail really wraps, as the comparison below would prove little without
    // it. At a font height of 16 the limit is 24, which one line of 16 stays under and two lines
    // of 32 pass.
    ASSERT_GT(detail->height(), detail->fontMetrics().height() * 3 / 2);
    for (const char* name : {"luns", "directory", "logs"}) {
        StatTile* other = tile(view.get(), name);
        ASSERT_NE(other, nullptr) << name;
        // The detail is compared by its top edge as well: its second line may make it longer
        // downwards but must not push up the title or the value.
        for (const char* part : {"statTileTitle", "statTileValue", "statTileDetail"})
            EXPECT_EQ(top(other, part), top(computers, part)) << name << " " << part;
    }
}

// The cards come in the order of the store's volumes, so cards[0] is Media and cards[1] Archive.
// Media has 1024 of 4096 bytes in use, which leaves 3072, "Available 3 KB".
TEST_F(OverviewTest, VolumeCardsSelectTheirVolume) {
    XsanVolume media = volume(QStringLiteral("Media"), VolumeState::started, 4096, 1024);
    XsanVolume archive = volume(QStringLiteral("Archive"), VolumeState::stopped, 2048, 0);
    archive.failureReason = UiText::raw(QStringLiteral("FSM stopped"));
    seed(store).setVolumes({media, archive});
    auto view = makeView();
    const auto cards = view->findChildren<VolumeOverviewCard*>();
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(text(cards[0], QStringLiteral("volumeCardUsed")), QStringLiteral("Used 1 KB"));
    EXPECT_EQ(text(cards[0], QStringLiteral("volumeCardFree")), QStringLiteral("Available 3 KB"));
    EXPECT_EQ(text(cards[0], QStringLiteral("volumeCardState")), QStringLiteral("Started"));
    // The failure line is there only for a volume with a reason to show: Media has none, and
    // Archive shows its text as given.
    EXPECT_EQ(ViewTest::child(cards[0], QStringLiteral("volumeCardFailure")), nullptr);
    EXPECT_EQ(text(cards[1], QStringLiteral("volumeCardFailure")), QStringLiteral("FSM stopped"));
    EXPECT_EQ(ViewTest::child<StatusLight>(cards[1], QStringLiteral("volumeCardLight"))->kind(),
              StatusLight::Kind::offline);
    // A stopped volume carries the offline colour twice, in its light and, at 35 percent opacity,
    // in the outline of its card.
    EXPECT_EQ(cards[1]->outlineColor(), SystemColors::withOpacity(XsanTheme::statusOffline(), 0.35));

    // The second card is clicked, not the first, so a page that always opened the first volume
    // would fail here.
    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_EQ(store->selectedAsset(), SANAsset::volumes);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::volume(archive.id));

    // The card's click has already left the store on the volumes section. Without going back to
    // the overview, the last check would pass even if the button did nothing.
    store->input().setSelectedAsset(SANAsset::overview);
    QTest::mouseClick(ViewTest::child<QPushButton>(view.get(), QStringLiteral("overviewViewAll")), Qt::LeftButton);
    EXPECT_EQ(store->selectedAsset(), SANAsset::volumes);
}

} // namespace
