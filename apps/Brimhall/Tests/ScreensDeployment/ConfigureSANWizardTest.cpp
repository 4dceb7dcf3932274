/*
 * Drives the wizard that creates a SAN or joins one, by clicks and keys, through its steps:
 * introduction, form, prerequisites, summary and submission. One primary button moves through all
 * of them and sends the request on the last. Tests that expect a request to go through call
 * activate() first and then read what the fake backend recorded, while the host name comes from a
 * journaled tool query whose answers can be replaced. Store values and replaced answers must be
 * set before the wizard opens, since it takes its defaults and asks for the host name at that
 * point.
 */
#include "DeploymentTestSupport.h"
#include "TryWait.h"

#include "Platform/UserAccount.h"
#include "Views/Wizards/ConfigureSANWizard.h"

#include <QJsonArray>

using namespace DeploymentTest;
using Mode = ConfigureSANDraft::Mode;
using Step = ConfigureSANDraft::Step;

namespace {

class ConfigureSANWizardTest : public DeploymentFixture {
protected:
    // Each call builds a new wizard on the fixture's store, so one test can open several in turn,
    // each reading its defaults afresh.
    ConfigureSANWizard* open() { return present(new ConfigureSANWizard(store.get(), &LanguageManager::shared())); }
    // Starts from the stored information and replaces three fields. Arguments left out are written
    // as empty, so setSan("DemoSAN") also clears the e-mail address and the network.
    void setSan(const QString& name, const QString& email = {}, const QString& network = {}) {
        SANInfo info = store->san();
        info.name = name;
        info.adminEmail = email;
        info.metadataNetwork = network;
        store->input().setSan(info);
    }
    // Works on the introduction, where the two cards are; from a later step go back first. A
    // failed ASSERT in a helper leaves only the helper, and the calling test goes on.
    void chooseMode(Mode mode) {
        auto* card = find<QAbstractButton>(mode == Mode::createNew ? QStringLiteral("modeCard.createNew")
                                                                   : QStringLiteral("modeCard.joinBackup"));
        ASSERT_NE(card, nullptr);
        QTest::mouseClick(card, Qt::LeftButton);
        ViewTest::settle();
    }
    // Presses the primary button whatever it currently stands for: Continue on the earlier steps,
    // the submission on the summary.
    void next() { click(QStringLiteral("wizardPrimary")); }
    bool primaryEnabled() const { return button(QStringLiteral("wizardPrimary"))->isEnabled(); }
    // Empties the field first, because several come filled with defaults and the keys would be
    // added to those. Blanks in the value are typed as they are.
    void type(const QString& name, const QString& value) const {
        QLineEdit* f = field(name);
        ASSERT_NE(f, nullptr);
        f->clear();
        QTest::keyClicks(f, value);
    }
    // The create form filled so that Continue is enabled.
    void fillCreate() {
        // The blanks around the values are deliberate: they show where text is trimmed and where
        // it is kept. The certificate name is not typed, so the form relies on its default for
        // that required field. The create form must already be showing.
        type(QStringLiteral("field.sanName"), QStringLiteral("  Studio "));
        type(QStringLiteral("field.certAdminEmail"), QStringLiteral(" admin@demo.lan "));
        type(QStringLiteral("field.dirAdminAccount"), QStringLiteral(" diradmin "));
        type(QStringLiteral("field.dirAdminPassword"), QStringLiteral(" pw 1"));
        type(QStringLiteral("field.dirAdminPasswordConfirm"), QStringLiteral(" pw 1"));
    }
};

TEST_F(ConfigureSANWizardTest, OpensOnIntroductionWithDefaultsFromTheStoreAndTheHostName) {
    setSan(QStringLiteral("DemoSAN"), QStringLiteral("ops@demo.lan"));
    // Forgets queries made during setup, so that the count below covers just this wizard.
    root->clearJournal();
    ConfigureSANWizard* wizard = open();
    EXPECT_EQ(wizard->draft().step(), Step::introduction);
    EXPECT_EQ(wizard->draft().mode(), Mode::createNew);
    EXPECT_EQ(text(QStringLiteral("wizardStepTitle")), QStringLiteral("Choose action"));
    EXPECT_FALSE(button(QStringLiteral("wizardBack"))->isEnabled());
    EXPECT_TRUE(primaryEnabled());
    EXPECT_EQ(button(QStringLiteral("wizardPrimary"))->text(), QStringLiteral("Continue"));
    EXPECT_EQ(text(QStringLiteral("wizardWelcome")), QStringLiteral("Welcome to Tolvane丨Storage Network Admin"));
    // The host name is read off the GUI thread, so it arrives a moment after the wizard opens (the prerequisites
    // step shows it): one unprivileged query when it opened.
    TRY_COMPARE(root->journalFor(QStringLiteral("/scutil")).size(), qsizetype(1));
    const QList<JournalEntry> queries = root->journalFor(QStringLiteral("/scutil"));
    ASSERT_EQ(queries.size(), 1);
    EXPECT_EQ(queries[0].argv, (QStringList{QStringLiteral("--get"), QStringLiteral("HostName")}));
    // Reading the host name must not go through the privileged path.
    EXPECT_FALSE(queries[0].root);

    next();
    EXPECT_EQ(text(QStringLiteral("wizardStepTitle")), QStringLiteral("SAN & directory admin"));
    EXPECT_EQ(field(QStringLiteral("field.sanName"))->text(), QStringLiteral("DemoSAN"));
    // Formed from the stored SAN name by adding "_cert".
    EXPECT_EQ(field(QStringLiteral("field.certAuthName"))->text(), QStringLiteral("DemoSAN_cert"));
    EXPECT_EQ(field(QStringLiteral("field.certAdminEmail"))->text(), QStringLiteral("ops@demo.lan"));
    EXPECT_EQ(field(QStringLiteral("field.dirAdminFullName"))->text(), QStringLiteral("Directory Administrator"));
    EXPECT_EQ(field(QStringLiteral("field.dirAdminAccount"))->text(), QStringLiteral("diradmin"));
    EXPECT_EQ(field(QStringLiteral("field.dirAdminPassword"))->echoMode(), QLineEdit::Password);
    // The certificate's name was derived once, when the wizard opened.
    type(QStringLiteral("field.sanName"), QStringLiteral("Other"));
    EXPECT_EQ(field(QStringLiteral("field.certAuthName"))->text(), QStringLiteral("DemoSAN_cert"));

    // The mode can be changed only on the introduction, hence the step back before choosing the
    // other card.
    click(QStringLiteral("wizardBack"));
    chooseMode(Mode::joinBackup);
    next();
    EXPECT_EQ(field(QStringLiteral("field.controllerUser"))->text(), Platform::currentUserName());
}

TEST_F(ConfigureSANWizardTest, WithoutAStoredSanNameTheCertificateIsXsanCert) {
    setSan(QString());
    open();
    next();
    EXPECT_EQ(field(QStringLiteral("field.sanName"))->text(), QString());
    // The fallback matters because adding the ending to an empty name would leave just "_cert".
    EXPECT_EQ(field(QStringLiteral("field.certAuthName"))->text(), QStringLiteral("xsan_cert"));
}

// Replaces the tool's answer and reads the host line on the prerequisites step. Output counts only
// with exit code 0: "  edit09.lan " and its line end become "edit09.lan", while the same name with
// exit code 1 gives "(not set)".
TEST_F(ConfigureSANWizardTest, HostHintIsTrimmedOrNotSet) {
    struct Case {
        QJsonObject fault;
        QString hint;
    };
    const QJsonArray args{QStringLiteral("--get"), QStringLiteral("HostName")};
    const QList<Case> cases{
        {{{"tool", "/usr/sbin/scutil"}, {"args", args}, {"stdout", "  edit09.lan \n"}, {"exit", 0}},
         QStringLiteral("edit09.lan")},
        {{{"tool", "/usr/sbin/scutil"}, {"args", args}, {"stderr", "HostName: not set"}, {"exit", 1}},
         QStringLiteral("(not set)")},
        // The complaint on stdout, or a name with a failed exit, is never the host's name.
        {{{"tool", "/usr/sbin/scutil"}, {"args", args}, {"stdout", "HostName: not set\n"}, {"exit", 1}},
         QStringLiteral("(not set)")},
        {{{"tool", "/usr/sbin/scutil"}, {"args", args}, {"stdout", "edit09.lan\n"}, {"exit", 1}},
         QStringLiteral("(not set)")},
    };
    for (const Case& c : cases) {
        // Removes the answer of the previous case and sets the new one before opening, because the
        // wizard asks when it opens.
        root->clearFaults();
        root->addFault(c.fault);
        open();
        next();
        // Needed just to get past the form, since Continue stays disabled while required fields
        // are empty.
        fillCreate();
        next();
        // The answer arrives from another thread, so the line may still be without it when the
        // step appears.
        TRY_COMPARE(text(QStringLiteral("prereqHost")), c.hint);
    }
}

// Checks the enabled state while one field at a time is changed. Most text fields count as missing
// when they hold only blanks, whereas passwords are compared and counted exactly as typed.
TEST_F(ConfigureSANWizardTest, ContinueFollowsTheRequiredFieldsOfEachMode) {
    setSan(QString());
    open();
    next();
    fillCreate();
    EXPECT_TRUE(primaryEnabled());
    struct Case {
        const char* field;
        QString value;
        bool enabled;
    };
    // Each case changes one field of the filled create form.
    const QList<Case> createCases{
        {"field.sanName", QStringLiteral("   "), false},
        {"field.certAuthName", QStringLiteral(" "), false},
        {"field.certAdminEmail", QString(), false},
        {"field.dirAdminAccount", QStringLiteral("  "), false},
        {"field.dirAdminPasswordConfirm", QStringLiteral(" pw 1 "), false}, // differs by a trailing space
        {"field.dirAdminFullName", QString(), true},
    };
    for (const Case& c : createCases) {
        QLineEdit* f = field(QString::fromLatin1(c.field));
        // The old value is typed back after the check. Otherwise the form would stay invalid and
        // the later cases would say nothing about their own field.
        const QString before = f->text();
        type(QString::fromLatin1(c.field), c.value);
        EXPECT_EQ(primaryEnabled(), c.enabled) << c.field;
        type(QString::fromLatin1(c.field), before);
    }

    click(QStringLiteral("wizardBack"));
    chooseMode(Mode::joinBackup);
    next();
    EXPECT_EQ(text(QStringLiteral("wizardStepTitle")), QStringLiteral("Join parameters"));
    // The values both forms share were kept across the switch.
    EXPECT_EQ(field(QStringLiteral("field.sanName"))->text(), QStringLiteral("  Studio "));
    EXPECT_EQ(field(QStringLiteral("field.dirAdminPassword"))->text(), QStringLiteral(" pw 1"));
    // Searches directly, because the join form is expected not to have this field.
    EXPECT_EQ(ViewTest::child<QLineEdit>(dialog.data(), QStringLiteral("field.dirAdminPasswordConfirm")), nullptr);
    // The shared values are filled, but the controller's name and password are still missing. The
    // next lines supply them one after the other.
    EXPECT_FALSE(primaryEnabled());
    type(QStringLiteral("field.controllerName"), QStringLiteral("mdc1.demo.lan"));
    EXPECT_FALSE(primaryEnabled());
    type(QStringLiteral("field.controllerPassword"), QStringLiteral("  "));
    EXPECT_TRUE(primaryEnabled()); // passwords of blanks count as typed; the directory master is optional
    // The user field came filled with the current account, so it has to be overwritten to show
    // that it is required.
    type(QStringLiteral("field.controllerUser"), QStringLiteral(" "));
    EXPECT_FALSE(primaryEnabled());
    // Return on a disabled primary button does nothing.
    key(Qt::Key_Return);
    EXPECT_EQ(text(QStringLiteral("wizardStepTitle")), QStringLiteral("Join parameters"));
}

TEST_F(ConfigureSANWizardTest, CreateSendsTheTrimmedRequestAndCloses) {
    activate();
    // The network is stored for display: it returns as a line on the prerequisites step.
    setSan(QString(), QString(), QStringLiteral("10.0.10.0/24"));
    ConfigureSANWizard* wizard = open();
    next();
    fillCreate();
    type(QStringLiteral("field.dirAdminFullName"), QStringLiteral(" Dir Admin "));
    // Return acts like a click on the primary button.
    key(Qt::Key_Return);
    EXPECT_EQ(wizard->draft().step(), Step::prerequisites);
    TRY_COMPARE(text(QStringLiteral("prereqHost")), QStringLiteral("mdc1.demo.lan"));
    EXPECT_EQ(text(QStringLiteral("prereqMetaNet")), QStringLiteral("10.0.10.0/24"));
    // The summaries repeat the text as typed, blanks included; trimming happens on the way to the
    // request.
    EXPECT_EQ(text(QStringLiteral("operationSummary")),
              QStringLiteral("Will create SAN “  Studio ” with this Mac as primary metadata controller and initialize "
                             "the Open Directory master.\nDirectory admin:  diradmin "));
    next();
    EXPECT_EQ(button(QStringLiteral("wizardPrimary"))->text(), QStringLiteral("Create SAN"));
    QStringList shownValues;
    // Five rows in a fixed order: action, SAN name, certificate name, e-mail address and
    // administrator account.
    for (int i = 0; i < 5; ++i)
        shownValues << text(QStringLiteral("summaryValue%1").arg(i));
    EXPECT_EQ(shownValues, (QStringList{QStringLiteral("Configure a new SAN"), QStringLiteral("  Studio "),
                                        QStringLiteral("xsan_cert"), QStringLiteral(" admin@demo.lan "),
                                        QStringLiteral(" diradmin ")}));

    next();
    TRY_VERIFY_WITH_TIMEOUT(closed(), kTimeout);
    // Each text loses its outer blanks except the password: "  Studio " becomes "Studio", while "
    // pw 1" keeps its leading blank. Trimming a password would send something other than what was
    // typed.
    const CreateSanMasterSpec expected{QStringLiteral("Studio"),         QStringLiteral("xsan_cert"),
                                       QStringLiteral("admin@demo.lan"), QStringLiteral("Dir Admin"),
                                       QStringLiteral("diradmin"),       QStringLiteral(" pw 1")};
    EXPECT_TRUE(fake->lastCreateSpec == expected);
    // One submission leads to exactly one call.
    EXPECT_EQ(fake->calls.count(QStringLiteral("createSan Studio")), 1);
}

TEST_F(ConfigureSANWizardTest, JoinFallsBackToThePrimaryHostForTheDirectoryMaster) {
    activate();
    setSan(QStringLiteral("DemoSAN"));
    open();
    chooseMode(Mode::joinBackup);
    next();
    type(QStringLiteral("field.controllerName"), QStringLiteral(" mdc1.demo.lan "));
    type(QStringLiteral("field.controllerUser"), QStringLiteral("admin"));
    type(QStringLiteral("field.controllerPassword"), QStringLiteral("secret"));
    // Blanks count as no master given, so the primary host is taken instead.
    type(QStringLiteral("field.odMaster"), QStringLiteral("  "));
    type(QStringLiteral("field.dirAdminPassword"), QStringLiteral("dirpw"));
    next();
    // A master of blanks is sent as the primary host, and both summaries name the master that will be sent.
    EXPECT_EQ(text(QStringLiteral("operationSummary")),
              QStringLiteral("Will join SAN “DemoSAN”, connect to primary  mdc1.demo.lan , make this Mac a metadata "
                             "replica, and sync directory service mdc1.demo.lan.\nDirectory admin: diradmin"));
    next();
    EXPECT_EQ(text(QStringLiteral("summaryValue3")), QStringLiteral("mdc1.demo.lan"));
    EXPECT_EQ(button(QStringLiteral("wizardPrimary"))->text(), QStringLiteral("Join SAN"));
    next();
    TRY_VERIFY_WITH_TIMEOUT(closed(), kTimeout);
    // "mdc1.demo.lan" appears twice, as the primary host and as the directory master that fell
    // back to it. Both are sent trimmed, although the host was typed with blanks around it.
    const JoinSanReplicaSpec expected{QStringLiteral("DemoSAN"),       QStringLiteral("mdc1.demo.lan"),
                                      QStringLiteral("admin"),         QStringLiteral("secret"),
                                      QStringLiteral("mdc1.demo.lan"), QStringLiteral("diradmin"),
                                      QStringLiteral("dirpw")};
    EXPECT_TRUE(fake->lastJoinSpec == expected);
}

TEST_F(ConfigureSANWizardTest, AFailedSubmissionStaysOnTheSummaryWithTheError) {
    activate();
    // Set before the submission, so the backend answers the create request with this error.
    fake->failures.insert(QStringLiteral("createSan"), FakeXsanBackend::failure(UiText("san.error.nameInvalid")));
    ConfigureSANWizard* wizard = open();
    next();
    // From here three steps follow: form to prerequisites, prerequisites to summary, and the
    // submission.
    fillCreate();
    next();
    next();
    next();
    // Cancel is disabled while the request runs, so waiting for it together with the message makes
    // sure that the work has ended.
    TRY_VERIFY_WITH_TIMEOUT(button(QStringLiteral("wizardCancel"))->isEnabled() && shown(QStringLiteral("wizardError")),
                            kTimeout);
    EXPECT_FALSE(closed());
    EXPECT_EQ(wizard->draft().step(), Step::summary);
    EXPECT_TRUE(shown(QStringLiteral("wizardError")));
    EXPECT_EQ(text(QStringLiteral("wizardError")), QStringLiteral("Invalid SAN name"));
    // The primary button is usable again, so the user can retry from the summary without filling
    // in the form again.
    EXPECT_TRUE(primaryEnabled());

    // Back clears the message; Continue returns to the summary without sending anything.
    click(QStringLiteral("wizardBack"));
    EXPECT_EQ(wizard->draft().step(), Step::prerequisites);
    EXPECT_FALSE(shown(QStringLiteral("wizardError")));
    next();
    EXPECT_EQ(wizard->draft().step(), Step::summary);
    // Still the one call from the failed attempt, which shows that returning to the summary does
    // not submit.
    EXPECT_EQ(fake->calls.count(QStringLiteral("createSan Studio")), 1);
}

// Leaves out activate(), so the refusal comes from the store and appears in the same place as an
// error of the backend.
TEST_F(ConfigureSANWizardTest, WithoutABackendTheStoreRefuses) {
    open();
    next();
    fillCreate();
    next();
    next();
    next();
    TRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("wizardError")), kTimeout);
    EXPECT_EQ(text(QStringLiteral("wizardError")), QStringLiteral("Not signed in"));
    EXPECT_FALSE(closed());
}

TEST_F(ConfigureSANWizardTest, WhileWorkingNothingCanCloseOrMoveTheWizard) {
    activate();
    // Keeps the request unanswered, so the wizard stays in its working state long enough to be
    // examined.
    fake->hold = true;
    open();
    next();
    fillCreate();
    next();
    next();
    next();
    // Working: Cancel is held.
    ASSERT_FALSE(button(QStringLiteral("wizardCancel"))->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("wizardBack"))->isEnabled());
    EXPECT_FALSE(primaryEnabled());
    key(Qt::Key_Escape);
    // Asks the window itself to close, a path that does not pass through the Cancel button or the
    // Escape key.
    dialog->close();
    // Processes pending events, so a close that was merely delayed would show in the checks below.
    ViewTest::settle();
    EXPECT_FALSE(closed());
    EXPECT_TRUE(dialog->isVisible());

    // Lets the held request finish; the wizard then closes by itself, as after an ordinary
    // success.
    fake->hold = false;
    TRY_VERIFY_WITH_TIMEOUT(closed(), kTimeout);
}

// Escape, Ctrl+W and Cancel each close the idle wizard, as every sheet.
TEST_F(ConfigureSANWizardTest, EscapeCtrlWAndCancelCloseItWhileIdle) {
    // Each way of closing needs a wizard of its own, since the previous one is gone. The result is
    // checked without waiting, so an idle wizard has to close at once.
    open();
    key(Qt::Key_Escape);
    EXPECT_TRUE(closed());
    open();
    click(QStringLiteral("wizardCancel"));
    EXPECT_TRUE(closed());
    open();
    key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(closed());
}

} // namespace
