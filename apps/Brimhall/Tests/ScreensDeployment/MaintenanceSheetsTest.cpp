/*
 * Drives the maintenance sheets, the SAN wizard and the main view through their own widgets,
 * checking the text and button states shown and the calls that come out at the other end. A test
 * usually binds the store to the gated fake with `activate()`, presents a sheet on that store,
 * fills its fields and confirms, then waits for the sheet to stop working before it reads the
 * result. Two tests sign in instead and run the live command layer, so that files are really
 * written. State that a sheet reads when it is built, such as the SAN name, must be in the store
 * before `present()`. The preview dates rest on the day the fixture pins, 5 March 2025.
 */
#include "ChineseText.h"
#include "DeploymentTestSupport.h"
#include "TryWait.h"

#include "Views/Main/ContentView.h"
#include "Views/Sheets/BackupODConfigSheet.h"
#include "Views/Sheets/BackupSANConfigSheet.h"
#include "Views/Sheets/ExportClientProfileSheet.h"
#include "Views/Sheets/SetHostNameSheet.h"
#include "Views/Wizards/ConfigureSANWizard.h"

#include "Auth/AuthSession.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace DeploymentTest;

namespace {

// HOME is the test's temporary folder, set once the test runs.
QString desktop() {
    return QDir::homePath() + QStringLiteral("/Desktop");
}

// Adds shorthands for controls found by Qt object name inside the current dialog. The lookups work
// only after `present()`, and a control renamed in a sheet has to be renamed here too.
class MaintenanceSheetsTest : public DeploymentFixture {
protected:
    // One shared manager serves the whole process, so a language set through it reaches a sheet
    // that is already on screen.
    LanguageManager* lang() const { return &LanguageManager::shared(); }
    QPushButton* confirmButton() const { return button(QStringLiteral("sheetConfirm")); }
    QCheckBox* toggle(const QString& name) const { return find<QCheckBox>(name); }
    // Clicks the toggle's box, which sits at its leading edge.
    void flip(const QString& name) const {
        // The lookup is asserted in a void helper because ASSERT macros return from the function
        // they stand in; a failure leaves the helper, not the calling test.
        QCheckBox* box = toggle(name);
        ASSERT_NE(box, nullptr);
        // The point is in the checkbox's own coordinates: 8 pixels from the left and halfway down.
        // A click without a position would go to the widget's centre, which in a wide row can lie
        // beyond both box and label.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
        ViewTest::settle();
    }
    // Starts from the store's current SAN record and replaces just the name, so the other fields
    // keep their values. It needs no backend, and a sheet that derives its file name from the SAN
    // has to be built after this call.
    void setSanName(const QString& name) {
        SANInfo info = store->san();
        info.name = name;
        store->input().setSan(info);
    }
};

// --- Directory backup -----------------------------------------------------------------------------------------

TEST_F(MaintenanceSheetsTest, DirectoryBackupPreviewsTheNameAndWaitsForMatchingPasswords) {
    // The store is not activated here: naming, preview and validation work without a backend.
    BackupODConfigSheet* sheet = present(new BackupODConfigSheet(store.get(), lang()));
    EXPECT_EQ(field(QStringLiteral("sheetDirectory"))->text(), desktop());
    EXPECT_EQ(field(QStringLiteral("sheetFileName"))->text(), QStringLiteral("OD_Master"));
    EXPECT_TRUE(toggle(QStringLiteral("sheetAppendDate"))->isChecked());
    // Compares the end only, since the preview text begins with a line describing what will be
    // created.
    EXPECT_TRUE(text(QStringLiteral("sheetPreview"))
                    .endsWith(QStringLiteral("File name preview: OD_Master_20250305.sparseimage")));
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Start Backup"));
    EXPECT_FALSE(confirmButton()->isEnabled());

    // The two entries differ by one trailing space, "pw" against "pw ", so they would match if
    // either were trimmed. The Backspace removes that space and nothing else changes before the
    // button turns on.
    QTest::keyClicks(field(QStringLiteral("sheetPassword")), QStringLiteral("pw"));
    QTest::keyClicks(field(QStringLiteral("sheetConfirmPassword")), QStringLiteral("pw "));
    EXPECT_FALSE(confirmButton()->isEnabled()); // nothing is trimmed
    QTest::keyClick(field(QStringLiteral("sheetConfirmPassword")), Qt::Key_Backspace);
    EXPECT_TRUE(confirmButton()->isEnabled());

    struct Case {
        const char* base;
        bool appendDate;
        QString name;
    };
    // The rows cover, in order: no date; an existing suffix dropped whatever its case before the
    // date is added; a blank base replaced by "backup"; a base that already ends in today's date
    // left alone; and one ending in another day's date still getting today's. The last row's text
    // stays in the field and is what the path checks after the loop build on.
    const QList<Case> names{
        {"OD_Master", false, QStringLiteral("OD_Master.sparseimage")},
        {"Backup.SPARSEIMAGE", true, QStringLiteral("Backup_20250305.sparseimage")},
        {"   ", true, QStringLiteral("backup_20250305.sparseimage")},
        {"OD_20250305", true, QStringLiteral("OD_20250305.sparseimage")},
        {"OD_20250304", true, QStringLiteral("OD_20250304_20250305.sparseimage")},
    };
    for (const Case& c : names) {
        field(QStringLiteral("sheetFileName"))->setText(QString::fromLatin1(c.base));
        // The toggle keeps its state between rows, so it is clicked only when it differs: off for
        // the first row, on again for the second, then untouched.
        if (toggle(QStringLiteral("sheetAppendDate"))->isChecked() != c.appendDate)
            flip(QStringLiteral("sheetAppendDate"));
        EXPECT_EQ(sheet->fileName(), c.name) << c.base;
        EXPECT_TRUE(text(QStringLiteral("sheetPreview")).endsWith(c.name)) << c.base;
        EXPECT_TRUE(confirmButton()->isEnabled()) << "the base name is not required";
    }

    // A folder of spaces is no folder: once trimmed the backup would land in "/".
    field(QStringLiteral("sheetDirectory"))->setText(QStringLiteral("  "));
    EXPECT_FALSE(confirmButton()->isEnabled());
    field(QStringLiteral("sheetDirectory"))->clear();
    EXPECT_FALSE(confirmButton()->isEnabled());
    // With an empty folder the path is the bare file name, without a leading slash that would
    // point it at the root.
    EXPECT_EQ(sheet->finalPath(), QStringLiteral("OD_20250304_20250305.sparseimage"));
    field(QStringLiteral("sheetDirectory"))->setText(QStringLiteral("/srv/backups/"));
    // The folder's trailing slash is not doubled when the name is joined to it.
    EXPECT_EQ(sheet->finalPath(), QStringLiteral("/srv/backups/OD_20250304_20250305.sparseimage"));
}

TEST_F(MaintenanceSheetsTest, DirectoryBackupRefusesALineBreakInThePasswordAndANameOutsideTheFolder) {
    activate();
    BackupODConfigSheet* sheet = present(new BackupODConfigSheet(store.get(), lang()));
    // The text is set directly because typing a Return would act as a key press on the dialog
    // instead of putting a line break into the field.
    field(QStringLiteral("sheetPassword"))->setText(QStringLiteral("pw\nsecond"));
    field(QStringLiteral("sheetConfirmPassword"))->setText(QStringLiteral("pw\nsecond"));
    // Both entries are equal, so the mismatch rule is satisfied and the line break alone must
    // account for the disabled button.
    EXPECT_TRUE(sheet->passwordsMatch());
    EXPECT_FALSE(confirmButton()->isEnabled());
    EXPECT_TRUE(shown(QStringLiteral("sheetPasswordInvalid")));
    EXPECT_EQ(text(QStringLiteral("sheetPasswordInvalid")),
              QStringLiteral("The image password may not contain a line break."));
    // Return is a second way to start the backup, so it has to respect the same validation as the
    // button.
    key(Qt::Key_Return);
    EXPECT_FALSE(sheet->isWorking());

    field(QStringLiteral("sheetPassword"))->setText(QStringLiteral("pw"));
    field(QStringLiteral("sheetConfirmPassword"))->setText(QStringLiteral("pw"));
    EXPECT_FALSE(shown(QStringLiteral("sheetPasswordInvalid")));
    EXPECT_TRUE(confirmButton()->isEnabled());
    // Either name contains a slash and would leave the chosen folder or address a subfolder of it.
    for (const char* base : {"../OD", "a/b"}) {
        field(QStringLiteral("sheetFileName"))->setText(QString::fromLatin1(base));
        EXPECT_FALSE(confirmButton()->isEnabled()) << base;
        EXPECT_TRUE(shown(QStringLiteral("sheetFileNameInvalid"))) << base;
    }
    // Leading dots alone are harmless: "..OD" is an ordinary file name because no slash follows
    // the dots.
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral("..OD"));
    EXPECT_TRUE(confirmButton()->isEnabled());
    EXPECT_FALSE(shown(QStringLiteral("sheetFileNameInvalid")));
    EXPECT_TRUE(fake->calls.isEmpty());
}

TEST_F(MaintenanceSheetsTest, DirectoryBackupRunsOnceShowsTheReturnedFileAndThenOffersDone) {
    activate();
    // The gate is closed before the start, so the operation stays suspended and the working state
    // can be examined without racing its completion. The fake logs the call only after the gate
    // opens.
    fake->hold = true;
    // The returned folder differs from the Desktop that the sheet asks for, so the reveal check
    // further down can tell the returned path from the requested one.
    fake->returnedPath = QStringLiteral("/Volumes/Backups/OD_Master_20250305.sparseimage");
    BackupODConfigSheet* sheet = present(new BackupODConfigSheet(store.get(), lang()));
    field(QStringLiteral("sheetPassword"))->setText(QStringLiteral("s3cret"));
    field(QStringLiteral("sheetConfirmPassword"))->setText(QStringLiteral("s3cret"));
    key(Qt::Key_Return);
    ASSERT_TRUE(sheet->isWorking());
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Backing up…"));
    EXPECT_FALSE(confirmButton()->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("sheetCancel"))->isEnabled());
    EXPECT_TRUE(field(QStringLiteral("sheetFileName"))->isEnabled());
    // Edits while it runs belong to no run; Escape does not close a working sheet.
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral("Changed"));
    key(Qt::Key_Escape);
    EXPECT_FALSE(closed());

    fake->hold = false;
    TRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking(), kTimeout);
    ViewTest::settle();
    // The logged path still has the name from the moment of starting, although the field was
    // changed to "Changed" before the gate opened.
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("backupODConfig ") + desktop() +
                                       QStringLiteral("/OD_Master_20250305.sparseimage")});
    EXPECT_EQ(fake->lastImagePassword, QStringLiteral("s3cret"));
    // The store's message is compared in Chinese while the sheet shows English: it is kept as
    // translatable text and not as a string fixed in the interface language.
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("Open Directory 配置已备份"));
    EXPECT_TRUE(shown(QStringLiteral("sheetResultSection")));
    EXPECT_EQ(text(QStringLiteral("sheetResultName")), QStringLiteral("OD_Master_20250305.sparseimage"));
    click(QStringLiteral("sheetShowInFinder"));
    EXPECT_EQ(revealed, QStringList{fake->returnedPath});

    // Return now means Done, not a second backup.
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Done"));
    key(Qt::Key_Return);
    EXPECT_TRUE(closed());
    // The count is still one after the second Return, which proves that it closed the sheet
    // without starting another run.
    EXPECT_EQ(fake->calls.size(), 1);
}

TEST_F(MaintenanceSheetsTest, DirectoryBackupFailureIsShownAndStartIsOfferedAgain) {
    struct Case {
        bool signedIn;
        UiText error;
        QString shown; // in the English interface
    };
    // The signed-out case has to come first, because the store stays activated for the rest of the
    // test once the second case has bound it.
    const QList<Case> cases{
        {false, UiText("status.notSignedIn"), QStringLiteral("Not signed in")},
        {true,
         UiText("backup.error.destinationExists",
                QStringLiteral("/Users/admin/Desktop/OD_Master_20250305.sparseimage")),
         QStringLiteral("The destination already exists: /Users/admin/Desktop/OD_Master_20250305.sparseimage")},
    };
    for (const Case& c : cases) {
        if (c.signedIn) {
            activate();
            fake->failures.insert(QStringLiteral("backupODConfig"), FakeXsanBackend::failure(c.error));
        }
        BackupODConfigSheet* sheet = present(new BackupODConfigSheet(store.get(), lang()));
        field(QStringLiteral("sheetPassword"))->setText(QStringLiteral("pw"));
        field(QStringLiteral("sheetConfirmPassword"))->setText(QStringLiteral("pw"));
        click(QStringLiteral("sheetConfirm"));
        // Waits for the message and for the end of the work together, since the button checks
        // below need the sheet idle again.
        TRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage().has_value() && !sheet->isWorking(), kTimeout);
        ViewTest::settle();
        EXPECT_EQ(text(QStringLiteral("sheetError")), c.shown);
        EXPECT_FALSE(shown(QStringLiteral("sheetResultSection")));
        EXPECT_TRUE(confirmButton()->isEnabled());
        EXPECT_EQ(confirmButton()->text(), QStringLiteral("Start Backup"));
        // The password survives a failure, so the user can try again without retyping it.
        EXPECT_EQ(field(QStringLiteral("sheetPassword"))->text(), QStringLiteral("pw"));
        EXPECT_FALSE(closed());
        // Escape closes an idle sheet.
        key(Qt::Key_Escape);
        EXPECT_TRUE(closed());
        // Ends this round's dialog together with its sheet, after which `sheet` must not be used.
        // The `QPointer` turns null, so a later `delete` in teardown does nothing.
        delete dialog.data();
    }
}

// --- SAN configuration backup ---------------------------------------------------------------------------------

TEST_F(MaintenanceSheetsTest, SanBackupNamesTheArchiveAfterTheSan) {
    struct Case {
        QString sanName;
        QString base;
    };
    // Surrounding spaces go, and a blank name drops out along with its underscore. Leading dots
    // are removed, and slashes and colons become underscores: "../../etc" loses its first two
    // dots, leaving "/../etc", which turns into "_.._etc" and so gives "Xsan__.._etc_backup". The
    // inner ".." is harmless once no slash surrounds it.
    const QList<Case> cases{
        {QStringLiteral("  Studio  "), QStringLiteral("Xsan_Studio_backup")},
        {QStringLiteral("   "), QStringLiteral("Xsan_backup")},
        // The SAN's name may not lead out of the chosen folder.
        {QStringLiteral("A/B"), QStringLiteral("Xsan_A_B_backup")},
        {QStringLiteral("../../etc"), QStringLiteral("Xsan__.._etc_backup")},
        {QStringLiteral(".hidden:1"), QStringLiteral("Xsan_hidden_1_backup")},
    };
    for (const Case& c : cases) {
        setSanName(c.sanName);
        // A new sheet is built for each case after the name is set, as the base name comes from
        // the store. It needs no dialog because nothing is clicked.
        BackupSANConfigSheet sheet(store.get(), lang());
        sheet.show();
        EXPECT_EQ(sheet.baseFileName(), c.base) << c.sanName.toStdString();
    }

    setSanName(QStringLiteral("Studio"));
    BackupSANConfigSheet* sheet = present(new BackupSANConfigSheet(store.get(), lang()));
    EXPECT_EQ(field(QStringLiteral("sheetFileName"))->text(), QStringLiteral("Xsan_Studio_backup"));
    EXPECT_TRUE(text(QStringLiteral("sheetPreview")).endsWith(QStringLiteral("Xsan_Studio_backup_20250305.zip")));
    EXPECT_TRUE(confirmButton()->isEnabled());
    // An extension typed in capitals is replaced, not kept in front of the date, so "Archive.ZIP"
    // does not become "Archive.ZIP_20250305.zip".
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral("Archive.ZIP"));
    EXPECT_EQ(sheet->fileName(), QStringLiteral("Archive_20250305.zip"));
    // Unlike the directory backup, a base name is required.
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(confirmButton()->isEnabled());
    // Puts a valid name back first, so that the blank folder alone explains the disabled button in
    // the next check.
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral("Xsan_Studio_backup"));
    field(QStringLiteral("sheetDirectory"))->setText(QStringLiteral(" \t "));
    EXPECT_FALSE(confirmButton()->isEnabled());
    field(QStringLiteral("sheetDirectory"))->clear();
    EXPECT_FALSE(confirmButton()->isEnabled());
}

TEST_F(MaintenanceSheetsTest, SanBackupSendsTheFolderChosenInThePicker) {
    activate();
    setSanName(QStringLiteral("Studio"));
    fake->returnedPath = QStringLiteral("/srv/Xsan_Studio_backup_20250305.zip");
    BackupSANConfigSheet* sheet = present(new BackupSANConfigSheet(store.get(), lang()));

    // The prepared answer stands in for the system's folder dialog and serves the next request, so
    // it has to be set before each click.
    FolderPicker::answerNextChooseWith(std::nullopt); // cancelled: nothing changes
    click(QStringLiteral("sheetChoose"));
    EXPECT_EQ(field(QStringLiteral("sheetDirectory"))->text(), desktop());
    FolderPicker::answerNextChooseWith(QStringLiteral("/srv"));
    click(QStringLiteral("sheetChoose"));
    ASSERT_TRUE(FolderPicker::lastChooseRequest().has_value());
    EXPECT_EQ(FolderPicker::lastChooseRequest()->message, QStringLiteral("Choose folder for SAN config zip"));
    // The second request starts from the Desktop, which also shows that the cancelled first one
    // left the field as it was.
    EXPECT_EQ(FolderPicker::lastChooseRequest()->startingDirectory, desktop());
    EXPECT_EQ(field(QStringLiteral("sheetDirectory"))->text(), QStringLiteral("/srv"));

    click(QStringLiteral("sheetConfirm"));
    TRY_VERIFY_WITH_TIMEOUT(sheet->resultPath().has_value(), kTimeout);
    ViewTest::settle();
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("backupSANConfig /srv/Xsan_Studio_backup_20250305.zip")});
    EXPECT_EQ(text(QStringLiteral("sheetResultName")), QStringLiteral("Xsan_Studio_backup_20250305.zip"));
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Done"));
    // Success leaves the sheet open so that the user can see the result; closing is left to Done.
    EXPECT_FALSE(closed());
}

TEST_F(MaintenanceSheetsTest, SanBackupOfAHostileSanNameWritesInsideTheChosenFolder) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    // Activating with the signed-in session, not with the fake, makes the store build its backend
    // through the live factory, so this run produces a real archive.
    store->activate(auth.get());
    setSanName(QStringLiteral("../../escape"));
    QTemporaryDir outer;
    // The chosen folder lies two levels down, so "../../escape" would resolve from `outer`/a/b to
    // a file directly in `outer`. An escape would therefore land where the scan at the end looks.
    const QString chosen = outer.path() + QStringLiteral("/a/b");
    ASSERT_TRUE(QDir().mkpath(chosen));
    BackupSANConfigSheet* sheet = present(new BackupSANConfigSheet(store.get(), lang()));
    field(QStringLiteral("sheetDirectory"))->setText(chosen);
    const QString derived = sheet->baseFileName();
    EXPECT_EQ(derived, QStringLiteral("Xsan__.._escape_backup"));

    // A typed name that leaves the folder is refused before anything runs.
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral("../../escape"));
    EXPECT_FALSE(confirmButton()->isEnabled());
    EXPECT_TRUE(shown(QStringLiteral("sheetFileNameInvalid")));
    EXPECT_EQ(text(QStringLiteral("sheetFileNameInvalid")),
              QStringLiteral("The file name may not contain “/” or be “.” or “..”."));

    // The derived name goes back into the field, so the run uses exactly what the sheet proposes
    // for this SAN.
    field(QStringLiteral("sheetFileName"))->setText(derived);
    ASSERT_TRUE(confirmButton()->isEnabled());
    click(QStringLiteral("sheetConfirm"));
    // Stops on either outcome, so a failed backup is reported with its own message by the next
    // assertion and not as a timeout.
    TRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking() && (sheet->resultPath() || sheet->errorMessage()), 60000);
    ASSERT_TRUE(sheet->resultPath().has_value())
        << sheet->errorMessage().value_or(UiText()).render(AppLanguage::zhHans).toStdString();
    const QString written = chosen + QStringLiteral("/Xsan__.._escape_backup_20250305.zip");
    EXPECT_EQ(*sheet->resultPath(), written);
    EXPECT_TRUE(QFileInfo(written).isFile());
    // The scan descends into subfolders but lists files only, so the folders a and b do not appear
    // and the archive must be the single entry.
    QDirIterator all(outer.path(), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (all.hasNext())
        files << all.next();
    EXPECT_EQ(files, QStringList{written});
}

// --- Client profile export ------------------------------------------------------------------------------------

TEST_F(MaintenanceSheetsTest, AnExportWhoseToolNamesNoWrittenFileShowsTheOutputAsAnError) {
    ASSERT_NO_FATAL_FAILURE(signIn());
    store->activate(auth.get());
    // The store has to be idle before its last message is saved, since work started by the
    // activation could otherwise change it between here and the comparison.
    TRY_VERIFY_WITH_TIMEOUT(!store->isBusy(), 60000);
    const QString before = store->lastOperationMessage().value_or(UiText()).render(AppLanguage::zhHans);
    // The chosen folder must exist: no root write creates one.
    ASSERT_TRUE(QDir().mkpath(desktop()));
    // The first output names no path at all, and the second names one that does not exist. Both
    // must count as failures, so the tool's claim is checked against the disk.
    const struct {
        const char* output;
        QString error;
    } cases[] = {
        // The script's refusal reads in the English interface; the tool's own words are behind Details.
        {"Exporting client profile...\n", QStringLiteral("Exporting client profile...")},
        {"Profile saved at /nowhere/DemoSAN.mobileconfig\n",
         QStringLiteral("Profile saved at /nowhere/DemoSAN.mobileconfig")},
    };
    for (const auto& c : cases) {
        // Faults stay in force until cleared, so the previous round's output is removed before the
        // next one is scripted.
        root->clearFaults();
        // The scripted tool exits with 0, which shows that a successful status is not enough to
        // accept the export.
        root->addFault({{"tool", "xsanctl"},
                        {"contains", "exportClientProfile"},
                        {"stdout", QString::fromUtf8(c.output)},
                        {"exit", 0}});
        auto* sheet = present(new ExportClientProfileSheet(store.get(), lang()));
        click(QStringLiteral("sheetConfirm"));
        TRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking() && (sheet->resultPath() || sheet->errorMessage()), 60000);
        ViewTest::settle();
        EXPECT_FALSE(sheet->resultPath().has_value()) << c.output;
        EXPECT_FALSE(shown(QStringLiteral("sheetResultSection")));
        EXPECT_EQ(text(QStringLiteral("sheetError")), QStringLiteral("xsanctl wrote no profile"));
        EXPECT_TRUE(shown(QStringLiteral("sheetErrorDetails")));
        EXPECT_FALSE(text(QStringLiteral("sheetError")).contains(c.error));
        // The details hold the tool's output without its final newline.
        EXPECT_EQ(sheet->errorMessage()->details(), QStringList{c.error});
        EXPECT_EQ(confirmButton()->text(), QStringLiteral("Export"));
        // A failed export must not replace the store's last message with a success notice.
        EXPECT_EQ(store->lastOperationMessage().value_or(UiText()).render(AppLanguage::zhHans), before);
        delete dialog.data();
    }

    // The tool's own export writes the profile: the sheet names it.
    root->clearFaults();
    auto* sheet = present(new ExportClientProfileSheet(store.get(), lang()));
    QTemporaryDir folder;
    field(QStringLiteral("sheetDirectory"))->setText(folder.path());
    click(QStringLiteral("sheetConfirm"));
    TRY_VERIFY_WITH_TIMEOUT(!sheet->isWorking() && (sheet->resultPath() || sheet->errorMessage()), 60000);
    ASSERT_TRUE(sheet->resultPath().has_value())
        << sheet->errorMessage().value_or(UiText()).render(AppLanguage::zhHans).toStdString();
    EXPECT_TRUE(QFileInfo(*sheet->resultPath()).isFile());
    EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已导出客户端描述文件"));
}

TEST_F(MaintenanceSheetsTest, ExportNamesTheFolderOnlyWhenAskedTo) {
    activate();
    struct Case {
        bool custom;
        QString directory;
        std::optional<QString> sent;
    };
    // The folder is passed on exactly as typed, outer spaces included. With the toggle off no
    // folder is passed, even though text was entered, which leaves the choice to the tool.
    const QList<Case> cases{
        {true, QStringLiteral("  /srv/profiles  "), QStringLiteral("  /srv/profiles  ")},
        {false, QStringLiteral("/ignored"), std::nullopt},
    };
    for (const Case& c : cases) {
        fake->calls.clear();
        // This marker lets the second case tell "called without a folder" from "never called":
        // only a real call can replace it with an empty optional.
        fake->lastOutputDirectory = QStringLiteral("<unset>");
        fake->returnedPath = QStringLiteral("/srv/profiles/DemoSAN.mobileconfig");
        auto* sheet = present(new ExportClientProfileSheet(store.get(), lang()));
        EXPECT_EQ(field(QStringLiteral("sheetDirectory"))->text(), desktop());
        // The folder is filled in before the toggle is flipped, because the field is hidden once
        // the toggle is off.
        field(QStringLiteral("sheetDirectory"))->setText(c.directory);
        if (!c.custom) {
            flip(QStringLiteral("sheetCustomDirectory"));
            EXPECT_FALSE(shown(QStringLiteral("sheetDirectory")));
        }
        EXPECT_EQ(confirmButton()->text(), QStringLiteral("Export"));
        click(QStringLiteral("sheetConfirm"));
        TRY_VERIFY_WITH_TIMEOUT(sheet->resultPath().has_value(), kTimeout);
        ViewTest::settle();
        EXPECT_EQ(fake->lastOutputDirectory, c.sent);
        EXPECT_EQ(text(QStringLiteral("sheetResultName")), QStringLiteral("DemoSAN.mobileconfig"));
        EXPECT_EQ(store->lastOperationMessage(), QStringLiteral("已导出客户端描述文件"));
        // The same button now acts as Done, so this click closes the sheet and does not export
        // again.
        click(QStringLiteral("sheetConfirm"));
        EXPECT_TRUE(closed());
        delete dialog.data();
    }
}

TEST_F(MaintenanceSheetsTest, ExportNeedsAFolderOnlyWhileTheToggleIsOn) {
    activate();
    // The scripted failure keeps the form on screen after the run, so its contents can still be
    // checked.
    fake->failures.insert(QStringLiteral("exportClientProfile"),
                          FakeXsanBackend::failure(UiText("error.toolchainMissing")));
    auto* sheet = present(new ExportClientProfileSheet(store.get(), lang()));
    field(QStringLiteral("sheetDirectory"))->clear();
    EXPECT_FALSE(confirmButton()->isEnabled());
    flip(QStringLiteral("sheetCustomDirectory"));
    EXPECT_TRUE(confirmButton()->isEnabled());
    flip(QStringLiteral("sheetCustomDirectory"));
    field(QStringLiteral("sheetDirectory"))->setText(QStringLiteral("   "));
    // Only an empty folder blocks the export. Three spaces count as a value here, unlike in the
    // two backup sheets, which refuse a blank folder.
    EXPECT_TRUE(confirmButton()->isEnabled());
    click(QStringLiteral("sheetConfirm"));
    TRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage().has_value(), kTimeout);
    ViewTest::settle();
    EXPECT_EQ(text(QStringLiteral("sheetError")),
              QStringLiteral("The Xsan admin tools are not installed or were not found on this Mac"));
    EXPECT_EQ(field(QStringLiteral("sheetDirectory"))->text(), QStringLiteral("   "));
    EXPECT_TRUE(confirmButton()->isEnabled());
}

// --- Host name ------------------------------------------------------------------------------------------------

TEST_F(MaintenanceSheetsTest, HostNameIsPrefilledOnlyWithABackend) {
    {
        // The store has no backend yet, so there is no host name to fill in. A typed name still
        // enables the button, and the missing sign-in shows up only when the run is attempted.
        auto* sheet = present(new SetHostNameSheet(store.get(), lang()));
        EXPECT_EQ(field(QStringLiteral("sheetHostName"))->text(), QString());
        EXPECT_FALSE(confirmButton()->isEnabled());
        field(QStringLiteral("sheetHostName"))->setText(QStringLiteral(" \n "));
        EXPECT_FALSE(confirmButton()->isEnabled());
        field(QStringLiteral("sheetHostName"))->setText(QStringLiteral("edit05"));
        key(Qt::Key_Return);
        TRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage().has_value(), kTimeout);
        EXPECT_EQ(*sheet->errorMessage(), QStringLiteral("尚未登录"));
        EXPECT_FALSE(closed());
        delete dialog.data();
    }
    activate();
    // The refresh is waited for before the sheet is built, so that the name is in the store when
    // the field is prefilled.
    QCoro::waitFor(store->refresh()); // the host name comes with a refresh
    present(new SetHostNameSheet(store.get(), lang()));
    EXPECT_EQ(field(QStringLiteral("sheetHostName"))->text(), QStringLiteral("mdc1.demo.lan"));
    EXPECT_TRUE(confirmButton()->isEnabled());
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("Apply"));
}

TEST_F(MaintenanceSheetsTest, HostNameAppliesAsTypedAndClosesOnlyOnSuccess) {
    activate();
    fake->failures.insert(QStringLiteral("setHostName"), FakeXsanBackend::failure(UiText("hostName.error.invalid")));
    auto* sheet = present(new SetHostNameSheet(store.get(), lang()));
    field(QStringLiteral("sheetHostName"))->setText(QStringLiteral("bad name"));
    click(QStringLiteral("sheetConfirm"));
    TRY_VERIFY_WITH_TIMEOUT(sheet->errorMessage().has_value() && !sheet->isWorking(), kTimeout);
    ViewTest::settle();
    // The names are read back after a failed set, and the failure says what this Mac is called now.
    EXPECT_EQ(text(QStringLiteral("sheetError")),
              QStringLiteral("Host names may contain only letters, digits, dots and hyphens\n"
                             "This Mac's host name now reads: mdc1.demo.lan"));
    EXPECT_EQ(field(QStringLiteral("sheetHostName"))->text(), QStringLiteral("bad name"));
    EXPECT_FALSE(closed());

    // The scripted failure would apply to the second attempt too, so it is cleared before the gate
    // is closed for that attempt.
    fake->failures.clear();
    fake->hold = true;
    field(QStringLiteral("sheetHostName"))->setText(QStringLiteral("  edit05.demo.lan "));
    click(QStringLiteral("sheetConfirm"));
    ASSERT_TRUE(sheet->isWorking());
    // Starting a new run removes the previous run's error at once, without waiting for its
    // outcome.
    EXPECT_FALSE(shown(QStringLiteral("sheetError")));
    EXPECT_FALSE(confirmButton()->isEnabled());
    EXPECT_FALSE(button(QStringLiteral("sheetCancel"))->isEnabled());
    key(Qt::Key_Escape);
    EXPECT_FALSE(closed());
    fake->hold = false;
    // No Done step follows here: the sheet closes by itself once the name is set, so `sheet` is
    // not read again after this wait.
    TRY_VERIFY_WITH_TIMEOUT(closed(), kTimeout);
    // The log is filtered to calls that set the name. The refused attempt is logged as well, and
    // the second name has lost its outer spaces by the time it is logged.
    EXPECT_EQ(fake->calls.filter(QStringLiteral("setHostName")),
              (QStringList{QStringLiteral("setHostName bad name"), QStringLiteral("setHostName edit05.demo.lan")}));
}

// --- Language ---------------------------------------------------------------------------------------------------

TEST_F(MaintenanceSheetsTest, ALanguageChangeRedrawsTheSheetsAndKeepsWhatWasTyped) {
    present(new BackupODConfigSheet(store.get(), lang()));
    field(QStringLiteral("sheetFileName"))->setText(QStringLiteral("Nightly"));
    field(QStringLiteral("sheetPassword"))->setText(QStringLiteral("pw"));
    field(QStringLiteral("sheetConfirmPassword"))->setText(QStringLiteral("pw"));
    // The switch happens while the sheet is open, so its texts have to be redrawn in place without
    // resetting the fields. The button staying enabled shows that both passwords were kept.
    lang()->setLanguage(AppLanguage::zhHans);
    ViewTest::settle();
    EXPECT_EQ(confirmButton()->text(), QStringLiteral("开始备份"));
    EXPECT_TRUE(confirmButton()->isEnabled());
    EXPECT_EQ(field(QStringLiteral("sheetFileName"))->text(), QStringLiteral("Nightly"));
    EXPECT_EQ(text(QStringLiteral("sheetPreview")),
              QStringLiteral("将创建加密的 Open Directory 备份镜像。\n文件名预览：Nightly_20250305.sparseimage"));
    delete dialog.data();

    auto* wizard = present(new ConfigureSANWizard(store.get(), lang()));
    // Moves the wizard on to its settings step first, so the check after the language change can
    // tell a kept step from a restart at the beginning.
    click(QStringLiteral("wizardPrimary"));
    field(QStringLiteral("field.sanName"))->setText(QStringLiteral("Typed"));
    lang()->setLanguage(AppLanguage::english);
    ViewTest::settle();
    EXPECT_EQ(wizard->draft().step(), ConfigureSANDraft::Step::settings);
    EXPECT_EQ(text(QStringLiteral("wizardStepTitle")), QStringLiteral("SAN & directory admin"));
    EXPECT_EQ(field(QStringLiteral("field.sanName"))->text(), QStringLiteral("Typed"));
}

// --- Presentation from the main view ------------------------------------------------------------------------

TEST_F(MaintenanceSheetsTest, TheMainViewPresentsEachSheetFromItsFlag) {
    activate();
    ContentView content(store.get(), nullptr, lang());
    content.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&content));
    ViewTest::settle();
    struct Case {
        Sheet sheet;
        const char* className;
    };
    const QList<Case> cases{
        {Sheet::configureSAN, "ConfigureSANWizard"},
        {Sheet::setHostName, "SetHostNameSheet"},
        {Sheet::backupSAN, "BackupSANConfigSheet"},
        {Sheet::backupOD, "BackupODConfigSheet"},
        {Sheet::exportClientProfile, "ExportClientProfileSheet"},
    };
    for (const Case& c : cases) {
        // Only the flag is set here; the main view has to notice it and build the matching sheet
        // inside its own dialog.
        store->sheets()->present(c.sheet);
        ViewTest::settle();
        // A guarded pointer is needed because closing may delete the dialog. The last check of the
        // loop accepts a deleted dialog as well as a hidden one.
        QPointer<QDialog> presented = ViewTest::presentedSheet(&content, c.sheet);
        ASSERT_NE(presented, nullptr) << c.className;
        bool found = false;
        // The sheet is looked for among the dialog's direct children only, so a widget nested
        // deeper inside another sheet cannot satisfy the check. The class name comes from Qt's
        // meta-object and must match exactly.
        for (QWidget* w : presented->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            found = found || QString::fromLatin1(w->metaObject()->className()) == QLatin1String(c.className);
        EXPECT_TRUE(found) << c.className;
        // The wizard has only a lower bound on its width, while equal minimum and maximum sizes
        // mean that the other sheets cannot be resized.
        if (c.sheet == Sheet::configureSAN)
            EXPECT_GE(presented->minimumWidth(), 760);
        else
            EXPECT_EQ(presented->minimumSize(), presented->maximumSize()) << c.className << " has a fixed frame";
        // Cancel closes it and clears the flag.
        auto* cancel = presented->findChild<QPushButton*>(
            c.sheet == Sheet::configureSAN ? QStringLiteral("wizardCancel") : QStringLiteral("sheetCancel"));
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
        ViewTest::settle();
        // The flag has to fall together with the dialog; if it stayed set, the store would still
        // report the sheet as shown after it was cancelled.
        EXPECT_FALSE(store->sheets()->isShown(c.sheet)) << c.className;
        EXPECT_TRUE(presented.isNull() || !presented->isVisible());
    }
}

} // namespace
