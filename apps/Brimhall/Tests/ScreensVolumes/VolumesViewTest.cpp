/*
 * Checks the volume screen from plain values up to real clicks and keys. The path under test runs
 * from volumes, a LUN lookup and a set of expanded ids through flattenRows to the rows of the
 * table model, and from a clicked row back to the store's inspector selection, which the toolbar
 * follows too. Screen tests fill the store directly or script a snapshot that the first refresh
 * brings, and do so before showView creates the view. The interface language is shared by the
 * whole process, so tests that change it must put English back.
 */
#include "Views/Volumes/VolumesView.h"
#include "Localization/LanguageManager.h"
#include "Models/FirstWithID.h"
#include "RadaVuvodTestSeed.h"
#include "ScreensVolumesSupport.h"
#include "TryWait.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Main/MainToolbar.h"
#include "Views/Volumes/LocalizedPoolUse.h"
#include "Views/Volumes/VolumeTreeDelegate.h"
#include "Views/Volumes/VolumeTreeModel.h"

#include <QMenu>
#include <QTableView>
#include <QToolButton>

using namespace ScreensVolumes;

namespace {

// Media: a metadata pool with one LUN, a data pool listing two known LUNs and one the store does not know.
// Archive: stopped, no pools.
struct TreeFixture {
    // The three LUNs differ in status: this one keeps the default, online, and the next two are
    // offline and warning, so the row tests can tell the three looks apart.
    XsanLUN md = lun(QStringLiteral("/dev/disk2"), QStringLiteral("Media_MD"), QStringLiteral("Media"));
    XsanLUN d1 =
        lun(QStringLiteral("/dev/disk3"), QStringLiteral("Media_D1"), QStringLiteral("Media"), {}, LUNStatus::offline);
    XsanLUN d2 =
        lun(QStringLiteral("/dev/disk4"), QStringLiteral("Media_D2"), QStringLiteral("Media"), {}, LUNStatus::warning);
    XsanVolume media = StoreTestSupport::makeVolume(QStringLiteral("Media"), VolumeState::online);
    XsanVolume archive = StoreTestSupport::makeVolume(QStringLiteral("Archive"), VolumeState::stopped);

    // The pools refer to the LUNs by id, so they are filled in here, once the member initialisers
    // above have built the LUNs. The last id of the data pool has no LUN in luns(), which tests
    // how an unresolved id is counted and shown.
    TreeFixture() {
        media.pools = {
            pool(QStringLiteral("Media"), QStringLiteral("MetadataAndJournal"), QStringLiteral("metadata"), {md.id}),
            pool(QStringLiteral("Media"), QStringLiteral("Data"), QStringLiteral("data"),
                 {d1.id, d2.id, lunID(QStringLiteral("/dev/gone"))})};
        media.capacity = 8ull << 40;
        media.used = 2ull << 40;
        media.ownerMDC = QStringLiteral("mdc1.demo.lan");
        media.volumeType = QStringLiteral("Xsan");
    }
    // The order matters to the tests: Media is row 0, and Archive comes last, at row 1 when all is
    // collapsed and at row 6 when Media is open.
    QList<XsanVolume> volumes() const { return {media, archive}; }
    QList<XsanLUN> luns() const { return {md, d1, d2}; }
    // The returned function holds its own copy of the list, so it may outlive the fixture but does
    // not see later changes to the LUNs.
    std::function<std::optional<XsanLUN>(const QUuid&)> lookup() const {
        const QList<XsanLUN> all = luns();
        return [all](const QUuid& id) { return firstWithID(all, id); };
    }
};

// The view does not exist until a test calls showView, so the helpers here may be used only after
// it. The base class also watches the model with a fatal tester, so a wrong row signal during any
// click or refresh aborts the run.
class VolumesViewTest : public ShownViewFixture<VolumesView, 1000> {
protected:
    TreeFixture tree;
    int rowOf(const VolumeTreeSelection& id) const { return view->model()->rowOf(id); }
    // Sends the click to the viewport because a table receives mouse events there, and visualRect
    // gives its rectangle in the viewport's coordinates. The cell must be laid out and visible, or
    // the centre of its rectangle hits nothing useful.
    void clickCell(int row, int column, Qt::KeyboardModifiers modifiers = {}) {
        const QRect r = view->findChild<QTableView*>()->visualRect(view->model()->index(row, column));
        QTest::mouseClick(view->findChild<QTableView*>()->viewport(), Qt::LeftButton, modifiers, r.center());
    }
};

} // namespace

TEST(ByteCountText, BinaryUnits) {
    // Units step by 1024, and the expected precision grows with the unit. 1536 bytes are 1.5 KB
    // and read "2 KB", 1572864 are exactly 1.5 MB, and 9999999999 / 2^30 = 9.313 reads "9.31 GB".
    // Trailing zeros are dropped, as in "10 GB". The largest unsigned value reads "8 EB", the
    // ceiling of a signed 64-bit count, where plain division would give 16.
    const struct {
        AppLanguage language;
        quint64 bytes;
        const char* text;
    } cases[] = {
        {AppLanguage::english, 0, "Zero KB"},
        {AppLanguage::english, 1, "1 byte"},
        {AppLanguage::english, 512, "512 bytes"},
        {AppLanguage::english, 1024, "1 KB"},
        {AppLanguage::english, 1536, "2 KB"},
        {AppLanguage::english, 1572864, "1.5 MB"},
        {AppLanguage::english, 10ull << 30, "10 GB"},
        {AppLanguage::english, 9999999999ull, "9.31 GB"},
        {AppLanguage::english, 2ull << 40, "2 TB"},
        {AppLanguage::english, ~0ull, "8 EB"},
        // The words follow the interface language; the unit names do not.
        {AppLanguage::zhHans, 0, "零 KB"},
        {AppLanguage::zhHans, 1, "1 字节"},
        {AppLanguage::zhHans, 512, "512 字节"},
        {AppLanguage::zhHans, 1572864, "1.5 MB"},
    };
    for (const auto& c : cases) {
        // format takes no language argument, so the shared manager has to be switched before each
        // call.
        LanguageManager::shared().setLanguage(c.language);
        EXPECT_EQ(ByteCountText::format(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
    }
    LanguageManager::shared().setLanguage(AppLanguage::english);
}

TEST(VolumeTreeRules, MetadataPoolAndUseTitles) {
    // A match in the name, the tag or the use is enough, whatever the case and in either language.
    // "MDJ" counts by its use, "Pool1" by its tag although its use says data, and "元数据池" because
    // the word is part of its name.
    const struct {
        const char* name;
        const char* tag;
        const char* use;
        bool meta;
    } pools[] = {
        {"Data", "Data", "data", false}, {"MDJ", "x", "METAdata", true}, {"Pool1", "JOURNAL", "data", true},
        {"元数据池", "", "data", true},  {"p", "", "日志", true},        {"Storage", "s", "storage", false},
    };
    for (const auto& c : pools) {
        StoragePool p;
        p.name = QString::fromUtf8(c.name);
        p.affinityTag = QString::fromUtf8(c.tag);
        p.useFor = QString::fromUtf8(c.use);
        EXPECT_EQ(isMetadataPool(p), c.meta) << c.name;
    }

    LanguageManager::shared().setLanguage(AppLanguage::english);
    // The stored use may be in either language and still gets the title of the current one: "日志"
    // reads "Journal" in English. The whole word must match, so "journal " with its trailing space
    // comes back unchanged, as does the unknown "Fancy".
    const struct {
        const char* use;
        const char* english;
        const char* chinese;
    } uses[] = {
        {"Metadata", "Metadata", "元数据"}, {"日志", "Journal", "日志"},          {"data", "Data", "数据"},
        {"存储", "Storage", "存储"},        {"journal ", "journal ", "journal "}, {"Fancy", "Fancy", "Fancy"},
    };
    for (const auto& c : uses)
        EXPECT_EQ(LocalizedPoolUse::title(LanguageManager::shared(), QString::fromUtf8(c.use)),
                  QString::fromUtf8(c.english))
            << c.use;
    // The same inputs again: the title depends on the language at the time of the call, not on the
    // one the use was stored in.
    LanguageManager::shared().setLanguage(AppLanguage::zhHans);
    for (const auto& c : uses)
        EXPECT_EQ(LocalizedPoolUse::title(LanguageManager::shared(), QString::fromUtf8(c.use)),
                  QString::fromUtf8(c.chinese))
            << c.use;
    LanguageManager::shared().setLanguage(AppLanguage::english);
}

// A volume started but not mounted has no sizes yet: they read "—", never "Zero KB".
TEST(VolumeTreeRules, SizesNotKnownReadAsADash) {
    LanguageManager::shared().setLanguage(AppLanguage::english);
    XsanVolume started;
    started.id = QUuid::createUuid();
    started.name = QStringLiteral("Archive");
    started.state = VolumeState::started;
    // Only the id is set, so capacity and use stay at their defaults, as for a pool whose sizes
    // nobody has read.
    StoragePool pool;
    pool.id = QUuid::createUuid();
    started.pools = {pool};
    // The volume's id is in the expanded set, which gives the pool its row. The lookup finds
    // nothing, but the pool lists no LUNs, so two rows remain.
    const QList<VolumeRow> rows = VolumesView::flattenRows(
        LanguageManager::shared(), {started}, [](const QUuid&) { return std::optional<XsanLUN>(); }, {started.id});
    ASSERT_EQ(rows.size(), 2);
    for (const VolumeRow& row : rows) {
        EXPECT_FALSE(row.size.has_value());
        EXPECT_FALSE(row.used.has_value());
    }
    // A pool whose use was never read (the configuration gives only its disks) under a volume holding data shows
    // its size and a dash, not "Zero KB"; a use that was read shows.
    XsanVolume holding = started;
    holding.capacity = 8ull << 40;
    holding.used = 2ull << 40;
    holding.pools[0].capacity = 4ull << 40;
    QList<VolumeRow> pools = VolumesView::flattenRows(
        LanguageManager::shared(), {holding}, [](const QUuid&) { return std::optional<XsanLUN>(); }, {holding.id});
    ASSERT_EQ(pools.size(), 2);
    EXPECT_EQ(pools[1].size, std::optional<quint64>(4ull << 40));
    EXPECT_FALSE(pools[1].used.has_value());
    // Only the used figure changes between the two calls, so the value that now appears in the row
    // comes from it alone.
    holding.pools[0].used = 1ull << 40;
    pools = VolumesView::flattenRows(LanguageManager::shared(), {holding},
                                     [](const QUuid&) { return std::optional<XsanLUN>(); }, {holding.id});
    EXPECT_EQ(pools[1].used, std::optional<quint64>(1ull << 40));
    // The second argument is the total that decides what a zero means: 0 of 0 is unknown and gives
    // a dash, while 0 of 1024 is a known, empty size.
    EXPECT_EQ(ByteCountText::formatOf(0, 0), QStringLiteral("—"));
    EXPECT_EQ(ByteCountText::formatOf(0, 1024), QStringLiteral("Zero KB"));
    EXPECT_EQ(ByteCountText::formatOf(2048, 4096), QStringLiteral("2 KB"));
}

TEST(VolumeTreeRules, FlatteningFollowsTheExpandedSet) {
    LanguageManager::shared().setLanguage(AppLanguage::english);
    TreeFixture t;

    // Collapsed: one row per volume; Media counts 2 pools and the 4 LUN ids they list, unknown ones too.
    QList<VolumeRow> rows = VolumesView::flattenRows(LanguageManager::shared(), t.volumes(), t.lookup(), {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].childCount, 6);
    EXPECT_TRUE(rows[0].isExpandable);
    EXPECT_EQ(rows[0].statusLight, StatusLight::Kind::online);
    EXPECT_EQ(rows[0].extra, QStringLiteral("mdc1.demo.lan"));
    EXPECT_FALSE(rows[1].isExpandable);
    EXPECT_EQ(rows[1].childCount, 0);
    EXPECT_EQ(rows[1].statusLight, StatusLight::Kind::offline);

    // A volume without pools never lists children, even when asked to.
    rows = VolumesView::flattenRows(LanguageManager::shared(), t.volumes(), t.lookup(), {t.media.id, t.archive.id});
    // In row order: Media, its metadata pool, that pool's LUN, the data pool, its two known LUNs,
    // and Archive. The id without a LUN gets no row, and Archive adds only itself although its id
    // is in the set.
    ASSERT_EQ(rows.size(), 1 + 1 + 1 + 1 + 2 + 1);
    // This and the references below point into rows, so the list must not be reassigned or changed
    // while they are in use.
    const VolumeRow& meta = rows[1];
    EXPECT_EQ(meta.level, VolumeRow::Level::pool);
    EXPECT_EQ(meta.indent, 1);
    EXPECT_EQ(meta.detail, QStringLiteral("Metadata"));
    EXPECT_EQ(meta.extra, QStringLiteral("Affinity: MetadataAndJournal"));
    EXPECT_EQ(meta.symbol, QStringLiteral("cylinder.split.1x2.fill"));
    EXPECT_EQ(meta.symbolTone, VolumeRow::SymbolTone::metadataPool);
    EXPECT_FALSE(meta.showStatusLight);
    EXPECT_EQ(rows[2].id, VolumeTreeSelection::lun(t.md.id));
    EXPECT_EQ(rows[2].indent, 2);
    // A LUN row leaves the used figure empty even though the LUN has a size.
    EXPECT_FALSE(rows[2].used.has_value());
    const VolumeRow& data = rows[3];
    EXPECT_EQ(data.symbol, QStringLiteral("square.stack.3d.up.fill"));
    EXPECT_EQ(data.symbolTone, VolumeRow::SymbolTone::dataPool);
    // An offline LUN shows it three ways: a word before the vendor and product, its own symbol
    // tone, and the light.
    const VolumeRow& offline = rows[4];
    EXPECT_EQ(offline.detail, QStringLiteral("Offline · Promise VTrak"));
    EXPECT_EQ(offline.symbolTone, VolumeRow::SymbolTone::lunOffline);
    EXPECT_EQ(offline.statusLight, StatusLight::Kind::offline);
    // A LUN with a warning differs only in its light; text and tone stay the ordinary ones.
    const VolumeRow& warning = rows[5];
    EXPECT_EQ(warning.detail, QStringLiteral("Promise VTrak"));
    EXPECT_EQ(warning.symbolTone, VolumeRow::SymbolTone::lun);
    EXPECT_EQ(warning.statusLight, StatusLight::Kind::warning);
    EXPECT_EQ(rows[6].id, VolumeTreeSelection::volume(t.archive.id));
    // Pool and LUN rows carry the id of their volume as well, so the owner can be told from a row
    // alone.
    for (const VolumeRow& r : rows)
        EXPECT_TRUE(r.volumeID.has_value());

    const struct {
        VolumeState state;
        StatusLight::Kind light;
    } states[] = {{VolumeState::online, StatusLight::Kind::online},
                  {VolumeState::started, StatusLight::Kind::online},
                  {VolumeState::stopped, StatusLight::Kind::offline},
                  {VolumeState::mounting, StatusLight::Kind::warning}};
    // A copy of Archive with only its state changed gives a single row, so first() is the volume
    // itself. Started shares the online light, and mounting reads as a warning.
    for (const auto& c : states) {
        XsanVolume v = t.archive;
        v.state = c.state;
        EXPECT_EQ(VolumesView::flattenRows(LanguageManager::shared(), {v}, t.lookup(), {}).first().statusLight,
                  c.light);
        // A failed listing leaves the state unknown: no light claims one.
        EXPECT_EQ(VolumesView::flattenRows(LanguageManager::shared(), {v}, t.lookup(), {}, true).first().statusLight,
                  StatusLight::Kind::idle);
    }
}

TEST_F(VolumesViewTest, ComingIntoViewRefreshesAndExpandsEveryVolume) {
    // The volumes go into the scripted snapshot, not into the store, so they can arrive only
    // through the refresh that showing the view sets off.
    fake->snapshot.volumes = tree.volumes();
    fake->snapshot.luns = tree.luns();
    activateFake(false);
    // The store is still empty when the pane comes into view; the first refresh brings the volumes.
    showView();
    TRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 7, 10000);
    // Archive is in the set too, although it has no pools and so nothing to open.
    EXPECT_EQ(view->expandedVolumeIDs(), (QSet<QUuid>{tree.media.id, tree.archive.id}));
    // The badge shows only on a collapsed volume with children.
    EXPECT_TRUE(view->delegate()->badgeText(view->model()->rowAt(0)).isEmpty());

    // Collapse All survives a refresh.
    view->collapseAll();
    EXPECT_EQ(view->model()->rowCount(), 2);
    // The badge counts 2 pools and 4 listed LUN ids. That is one more than the five rows that
    // opening Media shows, because the id without a LUN is counted.
    EXPECT_EQ(view->delegate()->badgeText(view->model()->rowAt(0)), QStringLiteral("6 items"));
    // The refresh delivers the same two volumes again. If volumes were expanded at each arrival
    // and not just the first, the count would return to 7.
    QCoro::waitFor(store->refresh());
    ViewTest::settle();
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_TRUE(view->expandedVolumeIDs().isEmpty());
}

TEST_F(VolumesViewTest, EveryRowReachesTheInspectorAPoolThroughItsVolume) {
    // Seeding puts the lists straight into the store, so the rows are there as soon as the view is
    // shown and the count below needs no wait.
    seed(store).setVolumes(tree.volumes());
    seed(store).setLuns(tree.luns());
    showView();
    ASSERT_EQ(view->model()->rowCount(), 7);

    // A pool row shows the volume that holds it (whose inspector lists its pools); a volume and a LUN row
    // show themselves.
    store->input().setInspectorSelection(InspectorSelection::computer(QUuid::createUuid()));
    clickCell(rowOf(VolumeTreeSelection::pool(tree.media.pools[1].id)), VolumeTreeModel::type);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::volume(tree.media.id));
    EXPECT_EQ(view->selection(), VolumeTreeSelection::pool(tree.media.pools[1].id));
    clickCell(rowOf(VolumeTreeSelection::lun(tree.d2.id)), VolumeTreeModel::size);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::lun(tree.d2.id));
    clickCell(0, VolumeTreeModel::controller);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::volume(tree.media.id));

    // Clearing the selection keeps the inspector's object.
    clickCell(0, VolumeTreeModel::controller, Qt::ControlModifier);
    EXPECT_FALSE(view->selection().has_value());
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::volume(tree.media.id));

    // The expander of Media collapses it without selecting anything.
    store->input().setInspectorSelection(InspectorSelection::none());
    const QRect cell = view->findChild<QTableView*>()->visualRect(view->model()->index(0, VolumeTreeModel::name));
    QTest::mouseClick(view->findChild<QTableView*>()->viewport(), Qt::LeftButton, {},
                      VolumeTreeDelegate::expanderRect(cell, 0).center());
    ViewTest::settle();
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::none());
    EXPECT_FALSE(view->selection().has_value());
}

TEST_F(VolumesViewTest, ArrowKeysOpenAndCloseTheCurrentVolume) {
    seed(store).setVolumes(tree.volumes());
    seed(store).setLuns(tree.luns());
    showView();
    ASSERT_EQ(view->model()->rowCount(), 7);
    // Keys go to the table and act on its current index, so both focus and index are set here
    // without a click, which would also select.
    view->findChild<QTableView*>()->setFocus();
    view->findChild<QTableView*>()->setCurrentIndex(view->model()->index(0, VolumeTreeModel::name));

    QTest::keyClick(view->findChild<QTableView*>(), Qt::Key_Left);
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_FALSE(view->expandedVolumeIDs().contains(tree.media.id));
    // The current index must stay on Media after the collapse, or the Right key below would have
    // nothing to open.
    EXPECT_EQ(view->findChild<QTableView*>()->currentIndex().row(), 0);
    QTest::keyClick(view->findChild<QTableView*>(), Qt::Key_Right);
    EXPECT_EQ(view->model()->rowCount(), 7);
    EXPECT_TRUE(view->expandedVolumeIDs().contains(tree.media.id));

    // On a row below a volume the keys change nothing.
    view->findChild<QTableView*>()->setCurrentIndex(view->model()->index(2, VolumeTreeModel::name));
    QTest::keyClick(view->findChild<QTableView*>(), Qt::Key_Left);
    EXPECT_EQ(view->model()->rowCount(), 7);
}

TEST_F(VolumesViewTest, ContextMenuStartsAndStopsVolumesOnly) {
    // The snapshot and the store get the same volumes and LUNs, because showing the view starts a
    // refresh that replaces what was seeded. The wait below lets it finish, since a busy store
    // disables Start and Stop.
    fake->snapshot.volumes = tree.volumes();
    fake->snapshot.luns = tree.luns();
    activateFake(false);
    seed(store).setVolumes(tree.volumes());
    seed(store).setLuns(tree.luns());
    showView();
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);

    EXPECT_EQ(view->makeContextMenu({VolumeTreeSelection::pool(tree.media.pools[0].id)}, view.get()), nullptr);
    EXPECT_EQ(view->makeContextMenu({VolumeTreeSelection::lun(tree.md.id)}, view.get()), nullptr);
    EXPECT_EQ(view->makeContextMenu({}, view.get()), nullptr);

    std::unique_ptr<QMenu> menu(view->makeContextMenu({VolumeTreeSelection::volume(tree.media.id)}, view.get()));
    ASSERT_NE(menu, nullptr);
    // The menu owns these actions, and the pointers are used until the menu is replaced at the
    // end. Positions are fixed: expand or collapse, a separator, Start, Stop.
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Collapse"));
    EXPECT_TRUE(actions[1]->isSeparator());
    EXPECT_EQ(actions[2]->text(), QStringLiteral("Start Volume"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Stop Volume"));
    // Media runs already: it cannot be started again, only stopped. A volume is started from stopped only.
    EXPECT_FALSE(actions[2]->isEnabled());
    EXPECT_TRUE(actions[3]->isEnabled());
    for (VolumeState state : {VolumeState::online, VolumeState::started, VolumeState::mounting, VolumeState::stopped}) {
        XsanVolume changed = tree.media;
        changed.state = state;
        seed(store).setVolumes({changed, tree.archive});
        // A new menu is built for each state, while the first one stays alive through all the
        // changes and is checked again further down.
        std::unique_ptr<QMenu> other(view->makeContextMenu({VolumeTreeSelection::volume(tree.media.id)}, view.get()));
        EXPECT_EQ(other->actions()[2]->isEnabled(), state == VolumeState::stopped) << int(state);
    }
    // Puts Media back to online; Stop in the first menu is expected to be enabled again later.
    seed(store).setVolumes(tree.volumes());
    std::unique_ptr<QMenu> archiveMenu(
        view->makeContextMenu({VolumeTreeSelection::volume(tree.archive.id)}, view.get()));
    // The action lives as long as archiveMenu, which is kept to the end of the test so that the
    // busy check below can still read it.
    QAction* startArchive = archiveMenu->actions()[2];
    ASSERT_TRUE(startArchive->isEnabled());
    startArchive->trigger();
    TRY_VERIFY_WITH_TIMEOUT(fake->calls.contains(QStringLiteral("startVolume Archive")), 10000);
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);
    // While the store is busy neither start nor stop can be chosen; the open menu follows the flag.
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(400), nullptr});
    // The refresh is not awaited: it has to mark the store busy before it returns, as the next
    // check expects, and finishes in the later wait.
    store->refresh();
    EXPECT_TRUE(store->isBusy());
    EXPECT_FALSE(view->findChild<QToolButton*>(QStringLiteral("volumesRefresh"))->isEnabled());
    EXPECT_FALSE(startArchive->isEnabled());
    EXPECT_FALSE(actions[3]->isEnabled());
    // Collapsing changes only the view, so it stays available while the store works.
    EXPECT_TRUE(actions[0]->isEnabled());
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);
    EXPECT_TRUE(view->findChild<QToolButton*>(QStringLiteral("volumesRefresh"))->isEnabled());
    ASSERT_TRUE(actions[3]->isEnabled());
    actions[3]->trigger();
    TRY_VERIFY_WITH_TIMEOUT(fake->calls.contains(QStringLiteral("stopVolume Media")), 10000);
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);

    actions[0]->trigger();
    EXPECT_FALSE(view->expandedVolumeIDs().contains(tree.media.id));
    // The new menu is built first, then the old one is deleted along with its actions, so the list
    // taken from it must not be used after this.
    menu.reset(view->makeContextMenu({VolumeTreeSelection::volume(tree.media.id)}, view.get()));
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Expand"));
}

TEST_F(VolumesViewTest, TheToolbarsStartAndStopFollowTheTreesRule) {
    fake->snapshot.volumes = tree.volumes();
    activateFake(false);
    seed(store).setVolumes(tree.volumes());
    seed(store).setLuns(tree.luns());
    showView();
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);
    MainToolbar toolbar(store.get(), auth.get(), &lang());
    QAction* start = toolbar.findChild<QMenu*>(QStringLiteral("actionsMenu"))
                         ->findChild<QAction*>(QStringLiteral("action.startVolume"));
    QAction* stop = toolbar.findChild<QMenu*>(QStringLiteral("actionsMenu"))
                        ->findChild<QAction*>(QStringLiteral("action.stopVolume"));
    QAction* refresh =
        toolbar.findChild<QMenu*>(QStringLiteral("actionsMenu"))->findChild<QAction*>(QStringLiteral("action.refresh"));
    // Stops here if a name was not found, since the three pointers are dereferenced from now on.
    ASSERT_TRUE(start && stop && refresh);
    // The toolbar offers what the selected volume's own row menu offers, and follows the selection and the state.
    const auto expectSameAsRowMenu = [&](const QUuid& id, const char* when) {
        std::unique_ptr<QMenu> row(view->makeContextMenu({VolumeTreeSelection::volume(id)}, view.get()));
        EXPECT_EQ(start->isEnabled(), row->actions()[2]->isEnabled()) << when;
        EXPECT_EQ(stop->isEnabled(), row->actions()[3]->isEnabled()) << when;
    };
    // Nothing selected: the first volume, Media, runs.
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    expectSameAsRowMenu(tree.media.id, "media running");
    // The toolbar was given the store and not the view, so the click reaches it through the
    // inspector selection, which is checked before the comparison.
    clickCell(rowOf(VolumeTreeSelection::volume(tree.archive.id)), VolumeTreeModel::controller);
    ASSERT_EQ(store->inspectorSelection(), InspectorSelection::volume(tree.archive.id));
    expectSameAsRowMenu(tree.archive.id, "archive selected");
    for (VolumeState state : {VolumeState::online, VolumeState::started, VolumeState::mounting, VolumeState::stopped}) {
        XsanVolume changed = tree.archive;
        changed.state = state;
        // No wait follows: the toolbar's actions must be up to date by the time setVolumes
        // returns.
        seed(store).setVolumes({tree.media, changed});
        EXPECT_EQ(start->isEnabled(), state == VolumeState::stopped) << int(state);
        // Stop is offered in the other three states, mounting included, so while the store is idle
        // exactly one of the two actions is enabled.
        EXPECT_EQ(stop->isEnabled(), state != VolumeState::stopped) << int(state);
        expectSameAsRowMenu(tree.archive.id, "archive changed");
    }

    // While the store is busy nothing starts, stops or refreshes, as on the screen.
    fake->plans.push_back({fake->snapshot, std::chrono::milliseconds(400), nullptr});
    store->refresh();
    ASSERT_TRUE(store->isBusy());
    EXPECT_FALSE(start->isEnabled() || stop->isEnabled() || refresh->isEnabled());
    expectSameAsRowMenu(tree.archive.id, "busy");
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 10000);
    EXPECT_TRUE(refresh->isEnabled());
    expectSameAsRowMenu(tree.archive.id, "after refresh");
    // The test only reads enabled flags, so the command layer must not have been asked to start
    // anything on Media.
    EXPECT_FALSE(fake->calls.contains(QStringLiteral("startVolume Media")));
}

TEST_F(VolumesViewTest, FollowsTheLanguage) {
    seed(store).setVolumes(tree.volumes());
    seed(store).setLuns(tree.luns());
    showView();
    auto* refresh = view->findChild<QToolButton*>(QStringLiteral("volumesRefresh"));
    EXPECT_EQ(refresh->text(), QStringLiteral("Refresh"));
    EXPECT_EQ(refresh->toolTip(), QStringLiteral("Reread the volume list and the capacity of local mounts"));
    // Taken before the language changes and used again after it, so the later check also needs the
    // pool to keep its row.
    const int metaRow = rowOf(VolumeTreeSelection::pool(tree.media.pools[0].id));
    EXPECT_EQ(view->model()->index(metaRow, VolumeTreeModel::type).data().toString(), QStringLiteral("Metadata"));

    lang().setLanguage(AppLanguage::zhHans);
    // Expected texts are looked up by key after the switch, so they are already Chinese. Nothing
    // is awaited in between: button, header and cells must follow within setLanguage. TearDown
    // puts English back.
    EXPECT_EQ(refresh->text(), lang().t(QStringLiteral("action.refresh")));
    EXPECT_EQ(view->model()->headerData(VolumeTreeModel::name, Qt::Horizontal).toString(),
              lang().t(QStringLiteral("vol.col.name")));
    EXPECT_EQ(view->model()->index(metaRow, VolumeTreeModel::type).data().toString(), QStringLiteral("元数据"));
    // The expanded set and the rows survive the switch.
    EXPECT_EQ(view->model()->rowCount(), 7);
}
