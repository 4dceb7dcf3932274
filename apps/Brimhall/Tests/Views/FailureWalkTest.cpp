// The application as an administrator meets it when things go wrong, in English and Chinese: a dozen failures
// provoked on the simulated host (fault rules, an unwritable folder, a wrong password, a refused value), each from
// the place a user starts it. Each outcome must show where it was started (the sheet, or the screen), read in the
// interface language, and keep the tool's own line out of the message.
#include "AppDelegate.h"
#include "Auth/AuthSession.h"
#include "BrimhallApp.h"
#include "LanguageAudit.h"
#include "Localization/LanguageManager.h"
#include "ScreenWalker.h"
#include "Services/DNSService.h"
#include "SimRoot.h"
#include "Store/QuotaActions.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "TestSupport.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"
#include "ViewTestSupport.h"
#include "Views/Components/ActionOutcomeBar.h"
#include "Views/Login/LoginView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainWindow.h"
#include "Views/Quotas/QuotasView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each limit bounds one wait, not the whole walk. Sign-in has its own shorter one; waits on a run
// of the store, the quotas or the DNS service use the longer one below.
constexpr int kSignInTimeout = 20000;
constexpr int kRunTimeout = 90000;

// GoogleTest builds a fresh fixture for each language, so each walk has its own simulated host and
// application. The helpers add to `problems` rather than assert, so one bad outcome does not hide
// those after it; ASSERT is kept for what the next step cannot do without.
class FailureWalkTest : public ::testing::TestWithParam<AppLanguage> {
protected:
    // Declared before `app`, so it is destroyed after it: the application never outlives the
    // simulated host it runs on.
    SimRoot root{{QStringLiteral("--profile"), QStringLiteral("demo")}};
    std::unique_ptr<BrimhallApp> app;
    QStringList problems;
    // Raised once per call of expectShown, whether the outcome is good or bad, and compared at the
    // end with the number of cases walked.
    int checked = 0;

    // Signs in as a user would and returns only when the main view has its volumes. A failed
    // ASSERT here makes GoogleTest skip the test body but still run TearDown, which is why that
    // one allows for a null `app`. The language and the screen area are set before the application
    // is built, so it comes up with both.
    void SetUp() override {
        ASSERT_TRUE(root.ok());
        LanguageManager::shared().setLanguage(GetParam());
        BrimhallApp::configureApplication();
        AppDelegate::setVisibleFrameForTesting(QRect(0, 0, 2560, 1440));
        app = std::make_unique<BrimhallApp>();
        app->launch();
        MainWindow* window = app->mainWindow();
        ASSERT_TRUE(ScreenWalker::waitFor(
            [&] { return window->isVisible() && qobject_cast<LoginView*>(window->centralWidget()); }, 5000));
        // The central widget is asked for anew each time, because signing in replaces the
        // LoginView with the ContentView.
        qobject_cast<LoginView*>(window->centralWidget())
            ->findChild<QLineEdit*>("loginPassword")
            ->setText(root.adminPassword());
        QTest::keyClick(qobject_cast<LoginView*>(window->centralWidget())->findChild<QLineEdit*>("loginPassword"),
                        Qt::Key_Return);
        ASSERT_TRUE(ScreenWalker::waitFor([&] { return app->auth()->isAuthenticated(); }, kSignInTimeout));
        // This can hold in the gap before the first refresh has begun, when the store is idle but
        // still empty. The next wait therefore asks for volumes as well.
        ASSERT_TRUE(ScreenWalker::waitFor(
            [&] { return qobject_cast<ContentView*>(window->centralWidget()) && !store()->isBusy(); }, kRunTimeout));
        // The first refresh is queued as the main view comes up.
        ASSERT_TRUE(
            ScreenWalker::waitFor([&] { return !store()->volumes().isEmpty() && !store()->isBusy(); }, kRunTimeout));
        ScreenWalker::pause(300);
    }

    // Lets a run in progress end before the application goes, then puts back the screen area and
    // the language. Both are process-wide and would otherwise carry over into the next test.
    void TearDown() override {
        if (app)
            ScreenWalker::waitFor([&] { return !store()->isBusy(); }, kRunTimeout);
        app.reset();
        ScreenWalker::pause(100);
        AppDelegate::setVisibleFrameForTesting(std::nullopt);
        LanguageManager::shared().setLanguage(AppLanguage::english);
    }

    RadaVuvod* store() const { return app->store(); }
    // Null while another widget, such as the LoginView, is the central one, so it is of use only
    // once SetUp has succeeded.
    ContentView* content() const { return qobject_cast<ContentView*>(app->mainWindow()->centralWidget()); }
    // Gives no verdict: if the time runs out it returns all the same, and the caller's next check
    // has to show it.
    void idle() const {
        ScreenWalker::waitFor([&] { return !store()->isBusy(); }, kRunTimeout);
        ScreenWalker::pause(200);
    }
    void goTo(SANAsset asset) const {
        store()->input().setSelectedAsset(asset);
        idle();
    }
    // The first volume of that name wins; without a match the result is a null QUuid, which the
    // caller must test for.
    QUuid volumeID(const QString& name) const {
        for (const XsanVolume& v : store()->volumes())
            if (v.name == name)
                return v.id;
        return {};
    }
    // Searches the whole subtree by object name and type, where T may be a base class:
    // QAbstractButton also finds a QToolButton. A null parent gives null, so a lookup can be
    // passed on to expectShown, which reports the missing label.
    template <typename T> static T* child(QWidget* in, const char* name) {
        return in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Presents the sheet through the store and polls until its dialog is visible. Null means that
    // none turned up in time, so callers assert on the result before typing into it.
    QDialog* openSheet(Sheet sheet) const {
        store()->sheets()->present(sheet);
        QDialog* dialog = nullptr;
        ScreenWalker::waitFor(
            [&] {
                dialog = ViewTest::presentedSheet(content(), sheet);
                return dialog && dialog->isVisible();
            },
            5000);
        ScreenWalker::pause(200);
        return dialog;
    }
    // Selecting first makes the typed keys replace what the field held, as with the second soft
    // limit in the quota sheet. Key clicks take the path of real input, which setText would
    // bypass. The ASSERT leaves only this helper; the caller goes on.
    static void type(QWidget* in, const char* field, const QString& text) {
        auto* edit = child<QLineEdit>(in, field);
        ASSERT_NE(edit, nullptr) << field;
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // Clicks the sheet's confirming button and waits for the run it starts.
    void confirm(QDialog* sheet) const {
        auto* button = child<QAbstractButton>(sheet, "sheetConfirm");
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        // Gives the run time to begin. Without it the wait below could be met at once, by a button
        // still enabled and a store not yet busy.
        ScreenWalker::pause(200);
        // The sheet builds its form afresh as the run ends, its button too.
        ScreenWalker::waitFor(
            [&] {
                // Looked up at each poll, since the `button` clicked above may have been deleted
                // with the old form.
                auto* now = child<QAbstractButton>(sheet, "sheetConfirm");
                return now && now->isEnabled() && !store()->isBusy();
            },
            kRunTimeout);
        ScreenWalker::pause(300);
    }

    // The tool's lines of the failure `sheet` shows, opened from the keyboard: Details is a stop of the sheet, Return
    // opens it, and the lines scroll in an area of their own; the sheet may grow to hold it, but stays inside its
    // window and its form does not scroll for them.
    void openDetails(const QString& what, QWidget* sheet) {
        // Without a visible link there is nothing to open, so that is noted and the remaining
        // checks are skipped.
        auto* link = child<QAbstractButton>(sheet, "sheetErrorDetails");
        if (!link || !link->isVisible()) {
            problems << what + QStringLiteral(": no Details link");
            return;
        }
        if (!(link->focusPolicy() & Qt::TabFocus))
            problems << what + QStringLiteral(": Details is no stop of the keyboard");
        // Focus and a key, not a mouse click, so the check covers the way in without a mouse.
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Return);
        ScreenWalker::pause(200);
        auto* area = child<QPlainTextEdit>(sheet, "sheetErrorDetailsArea");
        if (!area || !area->isVisible() || area->toPlainText().isEmpty())
            problems << what + QStringLiteral(": Return on Details shows no lines");
        // Both geometries belong to top-level windows and so are in screen coordinates, which
        // makes them comparable. A sheet without a parent has no owner to stay inside, and the
        // check is skipped.
        if (const QWidget* owner =
                sheet->window()->parentWidget() ? sheet->window()->parentWidget()->window() : nullptr;
            owner && !owner->geometry().contains(sheet->window()->geometry()))
            problems << what + QStringLiteral(": the sheet runs past its window once the lines show");
        // QScrollArea puts its widget inside a viewport, so the scroll area is the form's
        // grandparent. A scroll bar maximum above 0 means the form is taller than the viewport.
        if (auto* form = child<QWidget>(sheet, "sheetForm"))
            if (auto* scroll = qobject_cast<QScrollArea*>(form->parentWidget()->parentWidget());
                scroll && scroll->verticalScrollBar()->maximum() > 0)
                problems << what + QStringLiteral(": the sheet's form scrolls once the lines show");
    }

    // The outcome of `what` as `where` shows it: visible there, in the interface language, without `toolLine`.
    void expectShown(const QString& what, QLabel* label, QWidget* where, const QString& toolLine = {}) {
        ++checked;
        // isVisible() is also false when an ancestor is hidden, so a message left on a screen that
        // is not showing counts as missing, as does one of blanks alone.
        if (!label || !label->isVisible() || label->text().trimmed().isEmpty()) {
            problems << what + QStringLiteral(": no message where it was started");
            return;
        }
        if (label->window() != where->window())
            problems << what + QStringLiteral(": shown in another window than the one it was started from");
        // Reduced to plain text, so that markup neither splits the tool's words nor is judged as
        // part of the language.
        const QString shown = Qt::mightBeRichText(label->text())
                                  ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                  : label->text();
        // An empty `toolLine` has to be left out, because every string contains the empty one and
        // each message would be reported.
        if (!toolLine.isEmpty() && shown.contains(toolLine, Qt::CaseInsensitive))
            problems << what + QStringLiteral(": the tool's line is the message: ") + shown;
        if (!LanguageAudit::isInLanguage(shown, GetParam()))
            problems << what + QStringLiteral(": not in the interface language: ") + shown;
    }
};

// One long walk in a fixed order, all on the same application: each part leaves the host in the
// state the next one needs. Fault rules are cleared after use so that they do not reach later
// steps, and Archive must be running again by the time its quotas are read.
TEST_P(FailureWalkTest, EveryFailureShowsWhereItStartedInTheInterfaceLanguage) {
    MainWindow* window = app->mainWindow();
    const QUuid archive = volumeID(QStringLiteral("Archive"));
    ASSERT_FALSE(archive.isNull());

    // Stop from the toolbar's Actions menu, with xsanctl refusing: the Volumes screen says so, and what was done.
    goTo(SANAsset::volumes);
    root.addFault({{"tool", "xsanctl"}, {"contains", "stopVolume"}, {"exit", 1}, {"stderr", "xsanctl: fsm busy\n"}});
    store()->input().setInspectorSelection(InspectorSelection::volume(archive));
    auto* actions = window->findChild<QMenu*>(QStringLiteral("actionsMenu"));
    ASSERT_NE(actions, nullptr);
    QAction* stop = nullptr;
    // Found by object name, because the visible text changes with the language.
    for (QAction* a : actions->actions())
        if (a->objectName() == QLatin1String("action.stopVolume"))
            stop = a;
    ASSERT_NE(stop, nullptr);
    // Enabling follows the selection and the store's state, and trigger() on a disabled action
    // does nothing. Without this wait the walk would fail later with a missing message instead of
    // here.
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return stop->isEnabled(); }, kRunTimeout))
        << "busy " << store()->isBusy() << " can stop " << store()->volumeActions()->canStopVolume(archive);
    stop->trigger();
    idle();
    expectShown(QStringLiteral("stop volume"),
                content()
                    ->findChild<ActionOutcomeBar*>(QStringLiteral("actionOutcome"))
                    ->findChild<QLabel*>(QStringLiteral("actionOutcomeMessage")),
                window, QStringLiteral("fsm busy"));
    root.clearFaults();

    // The band stays until it is closed: through a refresh, a change of screen and a change of language, in which
    // it reads again; its Details and its close button are stops of the keyboard.
    ActionOutcomeBar* band = content()->findChild<ActionOutcomeBar*>(QStringLiteral("actionOutcome"));
    // Runs the event loop until the refresh has finished, so the band has been through a complete
    // one before it is looked at.
    QCoro::waitFor(store()->refresh());
    goTo(SANAsset::luns);
    // The language this walk is not run in: the English walk changes to Chinese and the Chinese
    // one to English.
    const AppLanguage other = GetParam() == AppLanguage::english ? AppLanguage::zhHans : AppLanguage::english;
    LanguageManager::shared().setLanguage(other);
    idle();
    if (!band->isVisible() || !band->failure()) {
        problems << QStringLiteral("the band is gone after a refresh, a change of screen and of language");
    } else {
        // Two checks in one: equality with the failure rendered in `other` catches text left from
        // before the change, and the audit catches a rendering that is itself not in that
        // language.
        const QString shown = band->findChild<QLabel*>(QStringLiteral("actionOutcomeMessage"))->text();
        if (shown != band->failure()->summary().render(other) || !LanguageAudit::isInLanguage(shown, other))
            problems << QStringLiteral("the band does not read in the new language: ") + shown;
        auto* link = child<QAbstractButton>(band, "actionOutcomeMessageDetails");
        if (!link || !(link->focusPolicy() & Qt::TabFocus)) {
            problems << QStringLiteral("the band's Details is no stop of the keyboard");
        } else {
            // Space here and Return in the sheets, so the two keys are both tried on a Details
            // link.
            link->setFocus(Qt::TabFocusReason);
            QTest::keyClick(link, Qt::Key_Space);
            auto* area = child<QPlainTextEdit>(band, "actionOutcomeMessageDetailsArea");
            if (!area || !area->isVisible() || !area->toPlainText().contains(QStringLiteral("fsm busy")))
                problems << QStringLiteral("Space on the band's Details shows no lines");
        }
        // Closed last, since the checks above need the band to be showing.
        QAbstractButton* close = band->findChild<QToolButton*>(QStringLiteral("actionOutcomeClose"));
        close->setFocus(Qt::TabFocusReason);
        QTest::keyClick(close, Qt::Key_Space);
        idle();
        if (band->isVisible())
            problems << QStringLiteral("the band's close button does not close it");
    }
    // Back to the walk's own language, because expectShown judges the later messages by
    // GetParam().
    LanguageManager::shared().setLanguage(GetParam());
    idle();
    goTo(SANAsset::volumes);

    // A start the tool refuses, from the menu bar's command.
    QCoro::waitFor(store()->volumeActions()->stopVolume(archive));
    // The earlier stop was refused; this one runs without a fault, so the start command can become
    // enabled.
    idle();
    // Its fallback verb too.
    for (const char* verb : {"startVolume", "start"})
        root.addFault({{"tool", "xsanctl"},
                       {"args", QJsonArray{QString::fromLatin1(verb), QStringLiteral("Archive")}},
                       {"exit", 1},
                       {"stderr", "xsanctl: Permission denied while starting the FSM\n"}});
    // Selected again, as the walk has been on another screen since the volume was last chosen.
    store()->input().setInspectorSelection(InspectorSelection::volume(archive));
    QAction* start = app->menuAction(QStringLiteral("action.startVolume"));
    ASSERT_TRUE(ScreenWalker::waitFor([&] { return start->isEnabled(); }, kRunTimeout))
        << store()->lastOperationMessage().value_or(UiText()).render().toStdString();
    start->trigger();
    idle();

    expectShown(QStringLiteral("start volume"),
                content()
                    ->findChild<ActionOutcomeBar*>(QStringLiteral("actionOutcome"))
                    ->findChild<QLabel*>(QStringLiteral("actionOutcomeMessage")),
                window, QStringLiteral("while starting the FSM"));
    root.clearFaults();
    // Started for real this time: the quota listing further down needs Archive running but not
    // mounted.
    QCoro::waitFor(store()->volumeActions()->startVolume(archive));
    idle();

    // Quotas: a refused limit and a failed write stay in the sheet; a failed listing and a failed clear on the
    // screen.
    goTo(SANAsset::quotas);
    // Taken only after goTo, since the section's screen is the one now showing.
    auto* quotas = qobject_cast<QuotasView*>(ViewTest::sectionScreen(content()));
    ASSERT_NE(quotas, nullptr);
    store()->quotaActions()->setSelectedVolumeName(QStringLiteral("Media"));
    // Quota work has its own loading flag, so these waits ask for that rather than for the store's
    // isBusy().
    ScreenWalker::waitFor([&] { return !store()->quotaActions()->isLoading(); }, kRunTimeout);
    QTest::mouseClick(child<QAbstractButton>(quotas, "quotasSet"), Qt::LeftButton);
    ScreenWalker::waitFor([&] { return ViewTest::shownDialog(quotas, QStringLiteral("quotaEditorDialog")) != nullptr; },
                          5000);
    QDialog* quotaSheet = ViewTest::shownDialog(quotas, QStringLiteral("quotaEditorDialog"));
    ASSERT_NE(quotaSheet, nullptr);
    // No fault rule is set at this point: "lots" is not a size, so the value itself brings the
    // refusal and there is no tool line to look for.
    type(quotaSheet, "quotaSheetName", QStringLiteral("root"));
    type(quotaSheet, "quotaSheetSoft", QStringLiteral("lots"));
    QTest::mouseClick(child<QAbstractButton>(quotaSheet, "quotaSheetSave"), Qt::LeftButton);
    ScreenWalker::waitFor(
        [&] {
            return !store()->quotaActions()->isLoading() &&
                   child<QAbstractButton>(quotaSheet, "quotaSheetSave")->isEnabled();
        },
        kRunTimeout);
    ScreenWalker::pause(200);
    expectShown(QStringLiteral("quota refusal"), child<QLabel>(quotaSheet, "quotaSheetError"), quotaSheet);
    root.addFault(
        {{"tool", "snquota"}, {"contains", "-S"}, {"exit", 1}, {"stderr", "snquota: quota database is locked\n"}});
    // Only the limit is typed again; the name is still in the sheet. 1G is a proper size, so this
    // save gets as far as the tool, where the rule above makes it fail.
    type(quotaSheet, "quotaSheetSoft", QStringLiteral("1G"));
    QTest::mouseClick(child<QAbstractButton>(quotaSheet, "quotaSheetSave"), Qt::LeftButton);
    ScreenWalker::waitFor(
        [&] {
            return !store()->quotaActions()->isLoading() &&
                   child<QAbstractButton>(quotaSheet, "quotaSheetSave")->isEnabled();
        },
        kRunTimeout);
    ScreenWalker::pause(200);
    expectShown(QStringLiteral("quota write"), child<QLabel>(quotaSheet, "quotaSheetError"), quotaSheet,
                QStringLiteral("database is locked"));
    quotaSheet->reject();
    root.clearFaults();
    ScreenWalker::pause(200);
    root.addFault(
        {{"tool", "snquota"}, {"contains", "-z"}, {"exit", 1}, {"stderr", "snquota: quota for 'alice' is locked\n"}});
    // Clear works on the selected row, so one has to be chosen before the click.
    quotas->findChild<QTableView*>()->selectRow(0);
    QTest::mouseClick(child<QAbstractButton>(quotas, "quotasClear"), Qt::LeftButton);
    // Lets the clear begin; otherwise the wait below could find nothing loading yet and pass too
    // early.
    ScreenWalker::pause(200);
    ScreenWalker::waitFor([&] { return !store()->quotaActions()->isLoading(); }, kRunTimeout);
    expectShown(QStringLiteral("quota clear"), child<QLabel>(quotas, "quotasStatus"), window,
                QStringLiteral("is locked"));
    root.clearFaults();
    // Archive runs but is not mounted: its quotas cannot be read.
    store()->quotaActions()->setSelectedVolumeName(QStringLiteral("Archive"));
    // No fault rule here either: the missing mount is the failure. The pause lets the listing
    // start before its end is waited for.
    ScreenWalker::pause(200);
    ScreenWalker::waitFor([&] { return !store()->quotaActions()->isLoading(); }, kRunTimeout);
    expectShown(QStringLiteral("quota listing"), child<QLabel>(quotas, "quotasPaneDetail"), window,
                QStringLiteral("mount point for"));

    // A wrong directory administrator's password: the sheet says so.
    QDialog* dirAuth = openSheet(Sheet::dirAdminAuth);
    ASSERT_NE(dirAuth, nullptr);
    type(dirAuth, "dirAuthPassword", QStringLiteral("not-the-password"));
    confirm(dirAuth);
    expectShown(QStringLiteral("directory password"), child<QLabel>(dirAuth, "sheetError"), dirAuth,
                QStringLiteral("eDSAuthFailed"));
    // The message must also give the right reason. It is compared with the text of the key, not a
    // fixed string, so the same check serves both languages.
    if (auto* label = child<QLabel>(dirAuth, "sheetError")) {
        EXPECT_TRUE(label->text().contains(LanguageManager::shared().t(QStringLiteral("error.reason.wrongPassword"))))
            << label->text().toStdString();
    }
    openDetails(QStringLiteral("directory password"), dirAuth);
    dirAuth->reject();
    ScreenWalker::pause(200);

    // Backups and the client profile into a folder nobody can write.
    const QString unwritable = QStringLiteral("/proc/1");
    QDialog* backup = openSheet(Sheet::backupSAN);
    ASSERT_NE(backup, nullptr);
    type(backup, "sheetDirectory", unwritable);
    confirm(backup);
    expectShown(QStringLiteral("SAN backup"), child<QLabel>(backup, "sheetError"), backup, QStringLiteral("mktemp"));
    openDetails(QStringLiteral("SAN backup"), backup);
    backup->reject();
    ScreenWalker::pause(200);

    QDialog* profile = openSheet(Sheet::exportClientProfile);
    ASSERT_NE(profile, nullptr);
    // The folder field depends on this box, which is clicked only if it is off, since a click on a
    // ticked one would clear it. The point lies near the left edge at half height, where the
    // indicator is; the middle of a wide box may fall outside the part that takes clicks.
    if (auto* custom = child<QCheckBox>(profile, "sheetCustomDirectory"); custom && !custom->isChecked())
        QTest::mouseClick(custom, Qt::LeftButton, {}, QPoint(8, custom->height() / 2));
    ScreenWalker::pause(200);
    type(profile, "sheetDirectory", unwritable);
    confirm(profile);
    expectShown(QStringLiteral("client profile"), child<QLabel>(profile, "sheetError"), profile,
                QStringLiteral("mktemp"));
    openDetails(QStringLiteral("client profile"), profile);
    profile->reject();
    ScreenWalker::pause(200);

    // A host name the system refuses to set.
    root.addFault({{"tool", "scutil"},
                   {"contains", "--set"},
                   {"exit", 1},
                   {"stderr", "SCPreferencesLock() failed: Permission denied\n"}});
    QDialog* host = openSheet(Sheet::setHostName);
    ASSERT_NE(host, nullptr);
    // A well-formed name, so the refusal comes from the fault rule on `scutil` and not from the
    // sheet's own checks.
    type(host, "sheetHostName", QStringLiteral("mdc9.demo.lan"));
    confirm(host);
    expectShown(QStringLiteral("host name"), child<QLabel>(host, "sheetError"), host,
                QStringLiteral("SCPreferencesLock"));
    openDetails(QStringLiteral("host name"), host);
    host->reject();
    root.clearFaults();
    ScreenWalker::pause(200);

    // A DNS start on an address this computer does not have: the status card names that, not the program's line.
    goTo(SANAsset::dns);
    DNSService* dns = app->dns();
    ASSERT_NE(dns, nullptr);
    // The address is from a block reserved for documentation, so binding to it fails on this
    // computer. The port is a free one, which rules out a port in use as the cause. Only these two
    // settings change; the rest of the configuration is kept.
    dns::DNSServiceConfig config = dns->config();
    config.listenAddress = "192.0.2.1";
    config.listenPort = dnstest::freeUdpPort();
    dns->setConfig(config);
    ScreenWalker::pause(200);
    auto* dnsStart = child<QAbstractButton>(content(), "dnsStart");
    ASSERT_NE(dnsStart, nullptr);
    QTest::mouseClick(dnsStart, Qt::LeftButton);
    ScreenWalker::pause(200);
    // The DNS service has a busy flag of its own, so idle(), which watches the store, would not
    // wait for this start.
    ScreenWalker::waitFor([&] { return !dns->isBusy(); }, kRunTimeout);
    ScreenWalker::pause(200);
    expectShown(QStringLiteral("DNS start"), child<QLabel>(content(), "dnsLastMessage"), window,
                QStringLiteral("EADDRNOTAVAIL"));
    // In the error style, as every failure.
    if (auto* dnsMessage = child<QLabel>(content(), "dnsLastMessage");
        dnsMessage &&
        !dnsMessage->styleSheet().contains(SystemColors::readable(XsanTheme::statusOffline()).name(QColor::HexArgb)))
        problems << QStringLiteral("DNS start: the failure is not in the error style");

    // Eleven outcomes are walked above: stop, start, four for quotas, the directory password, two
    // for unwritable folders, the host name and DNS. A new case should raise this number with it.
    EXPECT_GE(checked, 11);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, FailureWalkTest, ::testing::Values(AppLanguage::english, AppLanguage::zhHans),
                         [](const auto& info) {
                             // GoogleTest appends this to the test's name and wants it unique and
                             // free of spaces. Any language but English is named Chinese here, so
                             // a third one would need its own name.
                             return std::string(info.param == AppLanguage::english ? "English" : "Chinese");
                         });

} // namespace
