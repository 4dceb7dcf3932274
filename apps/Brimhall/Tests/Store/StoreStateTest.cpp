// The store's fields, activation, selection rules, lookups and its refusals before any sign-in.
#include "RadaVuvodTestSeed.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "StoreTestSupport.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <type_traits>

using namespace StoreTestSupport;

namespace {

using Kind = InspectorSelection::Kind;

// Each part's state is written by that part's apply path only: a view or another part that calls one of these
// setters, or makes a part's writer, does not compile; a view writes what it may through `input()`, which shows the
// check sees a reachable setter.
#define STORE_SETTER_CHECK(setter, Value, reachable)                                                                   \
    template <typename S>                                                                                              \
    concept Reaches_##setter = requires(S & store, const Value& value) {                                               \
        store.setter(value);                                                                                           \
    };                                                                                                                 \
    static_assert(Reaches_##setter<RadaVuvod> == reachable, #setter);
// Each use makes a concept and a compile-time assertion: this one yields Reaches_setSan and
// requires that it is false for RadaVuvod. The store is a template parameter because an
// inaccessible member then turns the concept false, whereas outside a template it would be a
// compile error.
STORE_SETTER_CHECK(setSan, SANInfo, false)
STORE_SETTER_CHECK(setSelectedAsset, SANAsset, false)
STORE_SETTER_CHECK(setInspectorSelection, InspectorSelection, false)
STORE_SETTER_CHECK(setShowInspector, bool, false)
static_assert(Reaches_setSelectedAsset<RadaVuvod::ViewInput>);
// The same concept that is false for the store is true for ViewInput, so the outcome depends on
// access and not on the spelling of the setter or the value type.
static_assert(Reaches_setInspectorSelection<RadaVuvod::ViewInput>);
// A concept is also false for a setter that does not exist or takes another type. When a setter is
// renamed or its type changes, its entry here has to follow, or the entry no longer checks
// anything.
STORE_SETTER_CHECK(setVolumes, QList<XsanVolume>, false)
STORE_SETTER_CHECK(setLuns, QList<XsanLUN>, false)
STORE_SETTER_CHECK(setComputers, QList<XsanComputer>, false)
STORE_SETTER_CHECK(setLogs, QList<SANLogEntry>, false)
STORE_SETTER_CHECK(setFileRoots, QList<FileNode>, false)
STORE_SETTER_CHECK(setLunQueryStatus, LUNQueryStatus, false)
STORE_SETTER_CHECK(setDeployment, HostDeploymentStatus, false)
STORE_SETTER_CHECK(setHostNameValue, QString, false)
STORE_SETTER_CHECK(setToolchainDescription, UiText, false)
STORE_SETTER_CHECK(setToolchainAvailable, bool, false)
STORE_SETTER_CHECK(setLastOperationMessage, std::optional<UiText>, false)
STORE_SETTER_CHECK(setDirectoryUsers, QList<DirectoryUser>, false)
STORE_SETTER_CHECK(setDirectoryGroups, QList<DirectoryGroup>, false)
STORE_SETTER_CHECK(setDirAdminAccount, QString, false)
STORE_SETTER_CHECK(setDirAdminAuthenticated, bool, false)
STORE_SETTER_CHECK(setResolvedLDAPNodePath, std::optional<QString>, false)
STORE_SETTER_CHECK(setAclPickerUsers, QStringList, false)
STORE_SETTER_CHECK(setAclPickerGroups, QStringList, false)
#undef STORE_SETTER_CHECK
template <typename S>
concept ReachesDirectorySource = requires(S& store, const UiText& caption) {
    // This setter takes a second argument, so the one-argument macro cannot express it and it gets
    // a concept of its own.
    store.setDirectorySourceDescription(caption, true);
};
static_assert(!ReachesDirectorySource<RadaVuvod>);
// The trait asks from a context without special access, so a private constructor counts as not
// constructible. Code that could build one of these writers from a store pointer would get round
// the setter checks above.
static_assert(!std::is_constructible_v<RadaVuvod::StatusLine, RadaVuvod*>);
static_assert(!std::is_constructible_v<RadaVuvod::DirectoryState, RadaVuvod*>);
static_assert(!std::is_constructible_v<RadaVuvod::FilesState, RadaVuvod*>);
static_assert(!std::is_constructible_v<RadaVuvod::DeploymentState, RadaVuvod*>);
// Views get theirs from input() and cannot make one.
static_assert(!std::is_constructible_v<RadaVuvod::ViewInput, RadaVuvod*>);
// What views may do to the sheet state: raise a sheet on a subject and lower it.
template <typename S>
concept RaisesAndLowersSheets = requires(S& sheets, const SheetSubject& subject) {
    // Both calls must compile from outside the store, unlike the setters above. Making either of
    // them private turns the assertion below into a build error.
    sheets.present(Sheet::createVolume, subject);
    sheets.dismiss(Sheet::createVolume);
};
static_assert(RaisesAndLowersSheets<RadaVuvodSheets>);
// Nor through Qt's property system.
TEST(StoreStateSurfaceTest, PartStateHasNoWritableProperty) {
    // Counting starts at propertyOffset, which skips inherited properties. QObject's own
    // objectName is writable and would otherwise be reported.
    const QMetaObject& meta = RadaVuvod::staticMetaObject;
    QStringList writable;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i)
        if (meta.property(i).isWritable())
            writable << QString::fromLatin1(meta.property(i).name());
    // Comparing the names with an empty list, rather than a count with zero, makes a failure print
    // which property became writable.
    EXPECT_EQ(writable, QStringList{});
    // The sheet state changes only through presenting and dismissing.
    const QMetaObject& sheets = RadaVuvodSheets::staticMetaObject;
    // Equal numbers mean that the class declares no property of its own, readable or writable.
    EXPECT_EQ(sheets.propertyCount(), sheets.propertyOffset());
}

class StoreStateTest : public StoreFixture {};

// Runs against a host on which the Xsan tools are absent.
class NoXsanStoreStateTest : public StoreFixture {
protected:
    NoXsanStoreStateTest() : StoreFixture(QStringLiteral("no-xsan")) {}
};

// Checks two moments: the store as constructed, with no backend, and the same store after its
// first refresh through a fake backend.
TEST_F(StoreStateTest, StartsWithTheInitialValuesOfEveryField) {
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("diradmin"));
    EXPECT_EQ(store->deployment(), HostDeploymentStatus::probing());
    EXPECT_EQ(store->directorySourceDescription(), QStringLiteral("未刷新"));
    EXPECT_EQ(store->selectedAsset(), SANAsset::overview);
    EXPECT_TRUE(store->inspectorSelection().isNone());
    EXPECT_TRUE(store->showInspector());
    EXPECT_FALSE(store->isBusy());
    EXPECT_FALSE(store->lastOperationMessage().has_value());
    EXPECT_EQ(store->lunQueryStatus(), LUNQueryStatus::idle());
    EXPECT_FALSE(store->hasBackend());
    EXPECT_FALSE(store->dirAdminAuthenticated());
    EXPECT_FALSE(store->resolvedLDAPNodePath().has_value());
    // Created before the sign-in window shows, it runs no tool: the host name and the probed parts of the SAN
    // identity come with the first refresh.
    EXPECT_TRUE(root->journal().isEmpty());
    EXPECT_EQ(store->hostName(), QString());
    // The expected identity is built with a runner that runs no tool, so it holds just what can be
    // known without probing the host.
    SANInfo expected = SystemDiscovery::defaultSANInfo(SystemDiscovery::noToolRunner());
    // The creation time is copied from the store, which takes that field out of the comparison.
    // Two separately built values need not share it.
    expected.createdAt = store->san().createdAt;
    EXPECT_EQ(store->san(), expected);
    EXPECT_TRUE(store->toolchainAvailable());

    // From here the values may come from tools. The expectation is computed again without the
    // tool-free runner, so store and test probe the same simulated host.
    activateFake();
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->hostName(), SystemDiscovery::scutilHostName());
    expected = SystemDiscovery::defaultSANInfo();
    expected.createdAt = store->san().createdAt;
    EXPECT_EQ(store->san(), expected);
}

// The constructor reads the setting, so each line builds a new store after writing it. A stored
// empty text stays empty instead of becoming "diradmin", and the spaces around " odadmin "
// survive. Trimming happens when an account is remembered, not when it is read.
TEST_F(StoreStateTest, DirectoryAdministratorAccountIsTakenAsStored) {
    QSettings().setValue(RadaVuvod::dirAdminAccountKey, QString());
    EXPECT_EQ(RadaVuvod().dirAdminAccount(), QString());
    QSettings().setValue(RadaVuvod::dirAdminAccountKey, QStringLiteral(" odadmin "));
    EXPECT_EQ(RadaVuvod().dirAdminAccount(), QStringLiteral(" odadmin "));
    // Removed so that the text written here does not reach a store created later.
    QSettings().remove(RadaVuvod::dirAdminAccountKey);
}

// Each row pairs a selection with the sections that may keep it, and every section not listed must
// refuse it. A LUN belongs to two sections, and no selection at all belongs everywhere, which is
// why the first row lists them all.
TEST_F(StoreStateTest, SelectionBelongsOnlyToItsSections) {
    const QUuid id = QUuid::createUuid();
    const struct {
        InspectorSelection selection;
        QList<SANAsset> sections;
    } cases[] = {
        {InspectorSelection::none(),
         {SANAsset::overview, SANAsset::logs, SANAsset::volumes, SANAsset::quotas, SANAsset::luns, SANAsset::computers,
          SANAsset::openDirectory, SANAsset::fileManagement, SANAsset::dns}},
        {InspectorSelection::volume(id), {SANAsset::volumes}},
        {InspectorSelection::lun(id), {SANAsset::volumes, SANAsset::luns}},
        {InspectorSelection::computer(id), {SANAsset::computers}},
        {InspectorSelection::file(id), {SANAsset::fileManagement}},
        {InspectorSelection::directoryUser(id), {SANAsset::openDirectory}},
        {InspectorSelection::directoryGroup(id), {SANAsset::openDirectory}},
        {InspectorSelection::log(id), {SANAsset::logs}},
    };
    for (const auto& c : cases) {
        store->input().setInspectorSelection(c.selection);
        // Goes through all sections rather than those of the row, so refusals are checked too. The
        // LUN row, for instance, expects true for volumes and luns and false for computers. A new
        // section must be added to the first row, or this fails there.
        for (SANAsset asset : sanAssetAllCases)
            EXPECT_EQ(store->inspectorSelectionBelongs(asset), c.sections.contains(asset))
                << int(c.selection.kind()) << " in " << rawValue(asset).toStdString();
    }
}

// A view first changes the section and then asks for the reset, and the reset judges the selection
// against the section chosen by then. Called the other way round it would judge by the old
// section.
TEST_F(StoreStateTest, SectionChangeKeepsOrClearsTheSelection) {
    const QUuid id = QUuid::createUuid();
    store->input().setInspectorSelection(InspectorSelection::lun(id));
    // Volumes may show a LUN, so the reset leaves the selection alone.
    store->input().setSelectedAsset(SANAsset::volumes);
    store->input().resetInspectorForAssetChange();
    EXPECT_EQ(store->inspectorSelection(), InspectorSelection::lun(id));
    // Computers may not, so the same selection is dropped.
    store->input().setSelectedAsset(SANAsset::computers);
    store->input().resetInspectorForAssetChange();
    EXPECT_TRUE(store->inspectorSelection().isNone());

    // These three sections have no selection of their own. The log entry is selected again on each
    // pass, since the pass before has cleared it.
    for (SANAsset asset : {SANAsset::overview, SANAsset::quotas, SANAsset::dns}) {
        store->input().setInspectorSelection(InspectorSelection::log(id));
        store->input().setSelectedAsset(asset);
        store->input().resetInspectorForAssetChange();
        EXPECT_TRUE(store->inspectorSelection().isNone());
    }
    // The spy is created after the selection was cleared, so it sees just the last reset. That
    // reset finds nothing to clear and must not notify.
    QSignalSpy changes(store.get(), &RadaVuvod::inspectorSelectionChanged);
    store->input().resetInspectorForAssetChange();
    EXPECT_EQ(changes.count(), 0);
}

// The twin has the same id as the first volume but another type. The lookup is compared by whole
// value, so returning the twin would fail.
TEST_F(StoreStateTest, LookupsFindTheFirstItemWithTheIdentifier) {
    XsanVolume first = makeVolume(QStringLiteral("Media"));
    XsanVolume twin = first;
    twin.volumeType = QStringLiteral("second");
    // Archive comes first in the list, so a lookup that took the front item without comparing ids
    // would fail as well.
    seed(store).setVolumes({makeVolume(QStringLiteral("Archive")), first, twin});
    EXPECT_EQ(store->volume(first.id), first);
    EXPECT_FALSE(store->volume(QUuid::createUuid()).has_value());

    const XsanLUN lun = makeLUN(QStringLiteral("/dev/disk4"), QStringLiteral("Spare_01"));
    seed(store).setLuns({lun});
    EXPECT_EQ(store->lun(lun.id), lun);
    // The id of an existing volume is not found among the LUNs, as each lookup searches its own
    // list. The lists queried below hold no items, and they must give an empty optional too.
    EXPECT_FALSE(store->lun(first.id).has_value());
    EXPECT_FALSE(store->computer(first.id).has_value());
    EXPECT_FALSE(store->log(first.id).has_value());
    EXPECT_FALSE(store->directoryUser(first.id).has_value());
    EXPECT_FALSE(store->directoryGroup(first.id).has_value());
}

// Steps through no logs, two infos, and then two infos with a warning and an error. The expected
// counts are 0, 0 and 2.
TEST_F(StoreStateTest, AlertCountCountsWarningsAndErrors) {
    EXPECT_EQ(store->alertLogCount(), 0);
    QList<SANLogEntry> logs;
    for (SANLogSeverity severity : {SANLogSeverity::info, SANLogSeverity::info})
        logs.append(SANLogEntry{QUuid::createUuid(), {}, severity, {}, {}, {}, {}});
    seed(store).setLogs(logs);
    EXPECT_EQ(store->alertLogCount(), 0);
    logs.append(SANLogEntry{QUuid::createUuid(), {}, SANLogSeverity::warning, {}, {}, {}, {}});
    logs.append(SANLogEntry{QUuid::createUuid(), {}, SANLogSeverity::error, {}, {}, {}, {}});
    seed(store).setLogs(logs);
    EXPECT_EQ(store->alertLogCount(), 2);
}

// Activates the same store twice, first without administrator rights and then with them, and
// expects the status line to follow each time.
TEST_F(StoreStateTest, ActivationStatusFollowsPrivilegesAndTools) {
    activateFake(false);
    EXPECT_EQ(status(), QStringLiteral("已连接本机数据源；管理员权限未就绪，部分操作将失败"));

    // The login must have made sudo ready before the second activation, because the status text
    // depends on it. The assertion stops the test if that step failed.
    QCoro::waitFor(auth->login(root->adminPassword()));
    ASSERT_TRUE(auth->sudoReady());
    // A second backend with its own call counter makes it visible which of the two is read.
    auto second = std::make_shared<FakeXsanBackend>();
    store->activate(auth.get(), second);
    EXPECT_EQ(status(), QStringLiteral("已连接本机 SAN 管理"));
    // Reads go to the backend of the last activation only.
    QCoro::waitFor(store->refresh());
    // Zero also shows that activation alone takes no snapshot: the first backend was connected but
    // never refreshed.
    EXPECT_EQ(fake->snapshotCalls, 0);
    EXPECT_EQ(second->snapshotCalls, 1);
}

TEST_F(StoreStateTest, ActivationBuildsTheBackendTheApplicationGaveForEachSession) {
    QList<AuthSession*> sessions;
    QList<std::shared_ptr<FakeXsanBackend>> built;
    // The lambda writes to the two local lists by reference. The store that holds it is replaced
    // further down, before the lists go out of scope.
    store = std::make_unique<RadaVuvod>(RadaVuvod::Options{.backendFactory = [&](AuthSession* session) {
        sessions << session;
        built << std::make_shared<FakeXsanBackend>();
        return std::shared_ptr<XsanBackend>(built.last());
    }});
    AuthSession first, second;
    // Two activations call the factory twice, once with each session and in this order. The
    // backend built last is the one that the refresh reads.
    store->activate(&first);
    store->activate(&second);
    EXPECT_EQ(sessions, (QList<AuthSession*>{&first, &second}));
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(built.first()->snapshotCalls, 0);
    EXPECT_EQ(built.last()->snapshotCalls, 1);

    // Without a factory the store stays without a backend, and a refresh says so.
    store = std::make_unique<RadaVuvod>(RadaVuvod::Options{});
    store->activate(&first);
    // Activation without a factory does not fail. The store just has no backend, and the refresh
    // below answers with a message instead of data.
    EXPECT_FALSE(store->hasBackend());
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(store->lastOperationMessage(), UiText("status.refreshNotSignedIn"));
}

// Views raise and lower sheets through the store's sheet state; each change names its sheet, once.
TEST_F(StoreStateTest, SheetStateIsKeyedByTheSheetAndNotifiesOncePerChange) {
    RadaVuvodSheets* sheets = store->sheets();
    QSignalSpy changes(sheets, &RadaVuvodSheets::sheetChanged);
    // Returns the sheets named since the previous call and then empties the spy, so each
    // expectation covers its own steps only.
    const auto changed = [&] {
        QList<Sheet> out;
        for (const QList<QVariant>& args : std::as_const(changes))
            out << args.at(0).value<Sheet>();
        changes.clear();
        return out;
    };
    // Turns the index into a sheet, which needs the enumerators to run from 0 to sheetCount - 1
    // without gaps.
    for (std::size_t i = 0; i < sheetCount; ++i) {
        const Sheet sheet = Sheet(i);
        // Presenting a sheet that is already shown, with the same empty subject, changes nothing
        // and must not notify.
        sheets->present(sheet);
        sheets->present(sheet);
        // The sheets of earlier passes were dismissed, so exactly the current one may be shown.
        for (std::size_t j = 0; j < sheetCount; ++j)
            EXPECT_EQ(sheets->isShown(Sheet(j)), i == j) << i << " " << j;
        sheets->dismiss(sheet);
        sheets->dismiss(sheet);
        EXPECT_FALSE(sheets->isShown(sheet)) << i;
        // Four calls give two notifications: one for raising and one for lowering the sheet.
        EXPECT_EQ(changed(), (QList<Sheet>{sheet, sheet})) << i;
    }

    // The subject outlives the sheet, until it is presented on another or its work is done.
    const QUuid id = QUuid::createUuid();
    const QUuid other = QUuid::createUuid();
    // From here to the end five changes are expected for this sheet: raised on id, lowered, raised
    // on id again, moved to another subject while shown, and subject forgotten. The second forget
    // finds nothing and stays silent.
    sheets->present(Sheet::editUser, {id});
    sheets->dismiss(Sheet::editUser);
    EXPECT_EQ(sheets->subject(Sheet::editUser), SheetSubject{id});
    // Subjects are kept per sheet, so presenting one sheet gives no subject to another.
    EXPECT_TRUE(sheets->subject(Sheet::editGroupMembers).isEmpty());
    sheets->present(Sheet::editUser, {id});
    sheets->present(Sheet::editUser, {other});
    EXPECT_EQ(sheets->subject(Sheet::editUser), SheetSubject{other});
    sheets->forgetSubject(Sheet::editUser);
    sheets->forgetSubject(Sheet::editUser);
    EXPECT_TRUE(sheets->subject(Sheet::editUser).isEmpty());
    // Forgetting the subject does not lower the sheet; that takes a dismiss.
    EXPECT_TRUE(sheets->isShown(Sheet::editUser));
    EXPECT_EQ(changed(), QList<Sheet>(5, Sheet::editUser));
}

TEST_F(NoXsanStoreStateTest, ActivationWithoutXsanToolsSaysWhatWorks) {
    // Privileges are ready here, so the message is about the missing tools and not about the
    // rights.
    activateFake(true);
    EXPECT_FALSE(store->toolchainAvailable());
    EXPECT_EQ(status(), QStringLiteral("已连接：磁盘/挂载/目录可用；未检测到 Xsan 组件"));
}

// Covers the refusals while the store has no backend. One spy watches the whole test, so a single
// action that went busy even briefly would be counted at the end.
TEST_F(StoreStateTest, BeforeSignInActionsRefuseAndNothingGetsBusy) {
    QSignalSpy busy(store.get(), &RadaVuvod::isBusyChanged);
    QCoro::waitFor(store->refresh());
    EXPECT_EQ(status(), QStringLiteral("尚未登录，无法刷新"));
    // The refused refresh sets the status line but leaves the deployment at its initial state.
    EXPECT_EQ(store->deployment(), HostDeploymentStatus::probing());

    const QString notSignedIn = QStringLiteral("尚未登录");
    // The specification is empty, yet the answer is the missing sign-in. The refusal therefore
    // comes before any check of the input, and the same holds for creating and joining a SAN
    // below.
    EXPECT_EQ(thrownBy(store->volumeActions()->createVolume({})), notSignedIn);
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNAssignments(
                  {{QStringLiteral("/dev/disk4"), QStringLiteral("A")}}, false)),
              notSignedIn);
    EXPECT_EQ(thrownBy(store->volumeActions()->labelLUNs(QStringLiteral("LUN"), true)), notSignedIn);
    EXPECT_EQ(thrownBy(store->deploymentActions()->createSan({})), notSignedIn);
    EXPECT_EQ(thrownBy(store->deploymentActions()->joinSan({})), notSignedIn);
    // These calls return a path on success, so the refusal is read from the outcome's error part
    // rather than through thrownBy.
    EXPECT_EQ(pathOutcome(store->deploymentActions()->exportClientProfile(std::nullopt)).error, notSignedIn);
    EXPECT_EQ(pathOutcome(store->deploymentActions()->backupSANConfig(QStringLiteral("/tmp/a.zip"))).error,
              notSignedIn);
    EXPECT_EQ(
        pathOutcome(store->deploymentActions()->backupODConfig(QStringLiteral("/tmp/a"), QStringLiteral("pw"))).error,
        notSignedIn);
    EXPECT_EQ(thrownBy(store->deploymentActions()->setHostName(QStringLiteral("mdc9"))), notSignedIn);

    // With a volume in the store, start and stop have a target, so they are not turned down merely
    // for lack of one.
    seed(store).setVolumes({makeVolume(QStringLiteral("Media"))});
    QCoro::waitFor(store->volumeActions()->startVolume(store->volumes().first().id));
    QCoro::waitFor(store->volumeActions()->stopSelectedOrFirstVolume());
    // Still the text of the refresh above: starting and stopping without a backend leave the
    // status line untouched, and they throw nothing.
    EXPECT_EQ(status(), QStringLiteral("尚未登录，无法刷新"));

    // The directory actions refuse with a wording of their own, which names the local
    // administrator. A shared constant for both groups would be wrong.
    const QString noSession = QStringLiteral("尚未登录本机管理员");
    EXPECT_EQ(thrownBy(store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"),
                                                                             QStringLiteral("pw"))),
              noSession);
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryUser(QStringLiteral("a"), {}, {}, {}, {})), noSession);
    EXPECT_EQ(thrownBy(store->directoryActions()->createDirectoryGroup(QStringLiteral("a"), {})), noSession);
    EXPECT_EQ(busy.count(), 0);
    EXPECT_FALSE(store->isBusy());
}

// Remembers an account four times in a row on one store, then clears the credentials. Each step
// builds on the state left by the one before, so their order matters.
TEST_F(StoreStateTest, RememberingTheDirectoryAdministratorTrimsAndStoresTheAccount) {
    // The name is nothing but white space and trims to an empty text, so the account ends as
    // "diradmin", which is also written to the settings. The local node is accepted for the
    // sign-in but not recorded as an LDAP path.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("  \n"), QStringLiteral("secret"),
                                                      QStringLiteral("/Local/Default"));
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("diradmin"));
    EXPECT_EQ(QSettings().value(RadaVuvod::dirAdminAccountKey).toString(), QStringLiteral("diradmin"));
    EXPECT_TRUE(store->dirAdminAuthenticated());
    EXPECT_FALSE(store->resolvedLDAPNodePath().has_value());

    // The trimmed name replaces the account, and this time the node is an LDAP one, so its path is
    // kept.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral(" odadmin "), QStringLiteral("secret"),
                                                      QStringLiteral("/LDAPv3/mdc1.demo.lan"));
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("odadmin"));
    EXPECT_EQ(store->resolvedLDAPNodePath(), QStringLiteral("/LDAPv3/mdc1.demo.lan"));

    // An empty password means not authenticated. No node is given, and that leaves the path from
    // the previous call in place instead of erasing it.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("odadmin"), QString(), std::nullopt);
    EXPECT_FALSE(store->dirAdminAuthenticated());
    EXPECT_EQ(store->resolvedLDAPNodePath(), QStringLiteral("/LDAPv3/mdc1.demo.lan"));

    // Signs in again so that clearing has an authenticated state to drop.
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("odadmin"), QStringLiteral("secret"),
                                                      std::nullopt);
    // Clearing drops the authentication and the LDAP path but keeps the account name, which is
    // still known for the next sign-in.
    store->directoryActions()->clearDirectoryAdminCredentials();
    EXPECT_FALSE(store->dirAdminAuthenticated());
    EXPECT_FALSE(store->resolvedLDAPNodePath().has_value());
    EXPECT_EQ(store->dirAdminAccount(), QStringLiteral("odadmin"));
    EXPECT_EQ(status(), QStringLiteral("已清除目录管理员会话凭据"));
}

// Tries to open the edit sheets before a sign-in, during one and after its credentials were
// cleared.
TEST_F(StoreStateTest, EditSheetsOpenOnlyForASignedInDirectoryAdministrator) {
    const QUuid id = QUuid::createUuid();
    // Without a directory administrator the request raises the sign-in sheet instead. The edit
    // sheet is not shown, and the id asked for is not kept as its subject.
    store->directoryActions()->openEditDirectoryUser(id);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_FALSE(store->sheets()->isShown(Sheet::editUser));
    EXPECT_TRUE(store->sheets()->subject(Sheet::editUser).isEmpty());

    // Lowered by hand, so that the check below shows that opening an edit sheet while signed in
    // does not raise it again.
    store->sheets()->dismiss(Sheet::dirAdminAuth);
    store->directoryActions()->rememberDirectoryAdmin(QStringLiteral("diradmin"), QStringLiteral("pw"), std::nullopt);
    store->directoryActions()->openEditDirectoryUser(id);
    // Two edit sheets may be up at once, each with its own subject, even though the same id is
    // used for both.
    store->directoryActions()->openEditGroupMembers(id);
    EXPECT_FALSE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_EQ(store->sheets()->subject(Sheet::editUser), SheetSubject{id});
    EXPECT_TRUE(store->sheets()->isShown(Sheet::editUser));
    EXPECT_EQ(store->sheets()->subject(Sheet::editGroupMembers), SheetSubject{id});
    EXPECT_TRUE(store->sheets()->isShown(Sheet::editGroupMembers));

    const QUuid other = QUuid::createUuid();
    // The edit sheet is still shown from before, so whether it is visible says nothing here. The
    // subject does: it stays the first id, as a refused request must not replace it with the other
    // one.
    store->directoryActions()->clearDirectoryAdminCredentials();
    store->directoryActions()->openEditDirectoryUser(other);
    EXPECT_TRUE(store->sheets()->isShown(Sheet::dirAdminAuth));
    EXPECT_EQ(store->sheets()->subject(Sheet::editUser), SheetSubject{id});
}

} // namespace
