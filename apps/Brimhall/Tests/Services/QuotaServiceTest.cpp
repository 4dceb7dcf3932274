/*
 * Runs the live quota service against a simulated host and checks both ends: the commands that
 * reach the tool as root, and the entries or errors that come back. Each call's task goes through
 * outcomeOf, which waits for it and holds either the value or the error as data. Faults registered
 * on the host replace the tool's answer for matching arguments, and the host's journal records
 * what was run. Both pile up within a test until they are cleared, so the order of registering,
 * calling and clearing matters.
 */
#include "Services/QuotaService.h"
#include "Services/LiveHostServices.h"
#include "Services/XsanCLI.h"
#include "ServicesTestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <gtest/gtest.h>

using PrivilegedRunner::RunnerError;

namespace {

// The journal lists a command with this path first and its arguments after it, so it serves both
// to build the expected commands and to filter the journal.
const QString kSnquota = QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/snquota");

QStringList snquota(std::initializer_list<const char*> arguments) {
    return QStringList{kSnquota} + strings(arguments);
}

// Gives each entry as kind and name, for example "user:bob", in the order of the listing. Limits
// and status are left out, so a test that cares for them must check them separately.
QStringList names(const QList<QuotaEntry>& entries) {
    QStringList out;
    for (const QuotaEntry& e : entries)
        out << rawValue(e.kind) + QLatin1Char(':') + e.name;
    return out;
}

// The condition of a fault that names the whole argument list. It keeps the JSON and the text
// listing apart, since the first begins with all the arguments of the second.
QJsonObject args(std::initializer_list<const char*> arguments) {
    return {{QStringLiteral("args"), QJsonArray::fromStringList(strings(arguments))}};
}

// Without an error text the key is left out entirely, so the effect carries only the exit status.
QJsonObject exitWith(int status, const char* stderrText = nullptr) {
    QJsonObject effect{{QStringLiteral("exit"), status}};
    if (stderrText)
        effect.insert(QStringLiteral("stderr"), QString::fromUtf8(stderrText));
    return effect;
}

// GoogleTest builds the fixture anew for each test, so faults, journal entries and changed quotas
// do not carry over from one test to the next.
class QuotaServiceTest : public ::testing::Test {
protected:
    ServicesHost host;
    // The expected error texts are English, so the scope has to last as long as the test.
    LanguageScope english{AppLanguage::english};

    // The service is a temporary that lives until the end of the full expression. The wait inside
    // outcomeOf is part of that expression, so the service outlives its coroutine.
    TaskOutcome<QList<QuotaEntry>> list(const QString& volume) {
        return outcomeOf(LiveVolumeQuotaService(host.session.get()).list(volume));
    }
};

TEST_F(QuotaServiceTest, ListsFromTheJSONListingAsRoot) {
    // The blank and the line break around the name must be gone from the command checked below.
    const auto outcome = list(QStringLiteral(" Media\n"));
    // The error is dereferenced only when the assertion fails, which is when it holds a text.
    ASSERT_TRUE(outcome.value) << outcome.error->toStdString();
    EXPECT_EQ(names(*outcome.value),
              strings({"user:alice", "user:bob", "group:editors", "directory:/Projects/Feature_Film"}));
    const QuotaEntry& bob = (*outcome.value)[1];
    EXPECT_EQ(bob.hardLimit, QStringLiteral("500G"));
    EXPECT_EQ(bob.gracePeriod, QStringLiteral("24h"));
    EXPECT_EQ(bob.status, QuotaLimitStatus::overSoft);
    // Exactly one command: a JSON listing that yields quotas makes the text listing unnecessary.
    EXPECT_EQ(host.rootCommands(), QList<QStringList>{snquota({"-F", "Media", "-L", "-o", "json"})});
    const QList<JournalEntry> runs = host.root.journalFor(kSnquota);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs[0].root);
}

TEST_F(QuotaServiceTest, FallsBackToTheTextListing) {
    // A failing JSON run, and one that lists nothing: both end in the text listing.
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}),
               exitWith(2, "snquota: unknown option -o"));
    // The JSON run exits with 2, so its complaint about the option is dropped and the four entries
    // come from the second command.
    auto outcome = list(QStringLiteral("Media"));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->size(), 4);
    EXPECT_EQ((*outcome.value)[3].status, QuotaLimitStatus::overHard);
    EXPECT_EQ(host.rootCommands(),
              (QList<QStringList>{snquota({"-F", "Media", "-L", "-o", "json"}), snquota({"-F", "Media", "-L"})}));

    // Both have to be cleared: the old fault would still match the JSON run, and the two earlier
    // commands would raise the count at the end to four.
    host.root.clearFaults();
    host.root.clearJournal();
    // This run succeeds with return code 0 and an empty list. An empty JSON result is not trusted
    // as "no quotas"; the text listing is asked as well.
    host.fault(
        QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}),
        {{QStringLiteral("stdout"), QStringLiteral(R"({"returnCode":0,"quotas":[]})")}, {QStringLiteral("exit"), 0}});
    outcome = list(QStringLiteral("Media"));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->size(), 4);
    EXPECT_EQ(host.rootCommands().size(), 2);
}

TEST_F(QuotaServiceTest, ReportsOnlyTheTextListingsFailure) {
    // Archive is started but not mounted: both listings fail with the tool's mount-point message.
    auto outcome = list(QStringLiteral("Archive"));
    EXPECT_EQ(outcome.quotaError, QuotaServiceError::Kind::failed);
    EXPECT_EQ(outcome.error,
              QStringLiteral("Cannot determine the volume mount point. Mount the volume in Volumes first."));
    // Both commands ran, so the failure of the JSON listing did not end the call by itself.
    EXPECT_EQ(host.rootCommands().size(), 2);

    host.root.clearJournal();
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L"}), exitWith(1, "snquota: quotas are disabled"));
    // The JSON run exits with 0 but reports return code 5 in its output. Its word "hidden" must
    // not appear in the error, because only the failure of the text listing is reported.
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}),
               {{QStringLiteral("stdout"), QStringLiteral(R"({"returnCode":5,"errorText":"hidden"})")},
                {QStringLiteral("exit"), 0}});
    outcome = list(QStringLiteral("Media"));
    // The tool's words follow the message as its details.
    EXPECT_EQ(outcome.error, QStringLiteral("Quota operation failed\nquotas are disabled"));

    // A listing without quotas is no error.
    host.root.clearFaults();
    // A header without rows is a valid text listing, so the call succeeds with an empty list.
    host.fault(
        QStringLiteral("snquota"), args({"-F", "Media", "-L"}),
        {{QStringLiteral("stdout"), QStringLiteral("   HardLimit   SoftLimit   GracePer.     CurSize      Status  "
                                                   "Type      Name\n")},
         {QStringLiteral("exit"), 0}});
    // The JSON run must fail here, or its entries would be returned and the text listing never be
    // read.
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}), exitWith(1));
    outcome = list(QStringLiteral("Media"));
    ASSERT_TRUE(outcome.value);
    EXPECT_TRUE(outcome.value->isEmpty());

    // Bytes that are no text are a failed listing, never an empty one.
    host.root.clearFaults();
    // The bytes FF and FE cannot occur in UTF-8, and a JSON string cannot carry them as they are,
    // so the output is handed over in Base64.
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L"}),
               {{QStringLiteral("stdoutBase64"), QString::fromLatin1(QByteArray("bob \xff\xfe\n").toBase64())},
                {QStringLiteral("exit"), 0}});
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}), exitWith(1));
    outcome = list(QStringLiteral("Media"));
    // Checks that there is no value at all; an empty list would look like a volume without quotas.
    EXPECT_FALSE(outcome.value);
    EXPECT_EQ(outcome.quotaError, QuotaServiceError::Kind::failed);
    EXPECT_EQ(outcome.error, QStringLiteral("snquota printed output that is not valid UTF-8; nothing of it was read"));
}

TEST_F(QuotaServiceTest, SetAndClearRunTheirCommandLines) {
    // The folder is made under the volume's mount point in the host's own file tree, while the
    // quota names it by its path within the volume, "/Projects/Client Reviews".
    QDir().mkpath(host.root.file(QStringLiteral("/Volumes/Media/Projects/Client Reviews")));
    // Volume and name are trimmed before use. The blank soft limit is sent as "0" and the bare
    // "48" as "48h", as the command line below shows.
    auto done = outcomeOf(LiveVolumeQuotaService(host.session.get())
                              .set(QStringLiteral(" Media "), QuotaEntityKind::directory,
                                   QStringLiteral(" /Projects/Client Reviews\n"), QStringLiteral(" "),
                                   QStringLiteral("1T"), QStringLiteral("48")));
    ASSERT_TRUE(done.value) << done.error->toStdString();
    done = outcomeOf(LiveVolumeQuotaService(host.session.get())
                         .clear(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("bob")));
    ASSERT_TRUE(done.value);
    // The list is complete: setting and clearing run one command each, with no listing before or
    // after.
    EXPECT_EQ(host.rootCommands(), (QList<QStringList>{snquota({"-F", "Media", "-S", "-d", "/Projects/Client Reviews",
                                                                "-s", "0", "-h", "1T", "-t", "48h"}),
                                                       snquota({"-F", "Media", "-S", "-z", "-u", "bob"})}));

    // The text listing keeps the name with its blank.
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}), exitWith(1));
    // Read back after both changes: bob is gone, and the new directory quota comes last. Its name
    // was split at the blank and joined again with one blank, so it matches the folder.
    const auto outcome = list(QStringLiteral("Media"));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(names(*outcome.value), strings({"user:alice", "group:editors", "directory:/Projects/Feature_Film",
                                              "directory:/Projects/Client Reviews"}));
    EXPECT_EQ(outcome.value->last().gracePeriod, QStringLiteral("48h"));
    EXPECT_EQ(outcome.value->last().softLimit, QStringLiteral("0"));
}

TEST_F(QuotaServiceTest, ToolFailuresBecomeReadableMessages) {
    // No fault is registered here; the simulated host itself refuses the unknown user.
    auto done = outcomeOf(LiveVolumeQuotaService(host.session.get())
                              .set(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("nobody_here"),
                                   QStringLiteral("1G"), QStringLiteral("2G"), QStringLiteral("1d")));
    EXPECT_EQ(done.quotaError, QuotaServiceError::Kind::failed);
    // The reason the tool names, then its words.
    EXPECT_EQ(done.error, QStringLiteral("No user or group of that name exists.\nunknown user 'nobody_here'"));

    // Standard output stands in for an empty error output; nothing at all gives the generic text.
    host.fault(QStringLiteral("snquota"),
               {{QStringLiteral("argsPrefix"), QJsonArray{QStringLiteral("-F"), QStringLiteral("Media"),
                                                          QStringLiteral("-S"), QStringLiteral("-z")}}},
               {{QStringLiteral("stdout"), QStringLiteral("snquota: quota for 'bob' is locked\n")},
                {QStringLiteral("exit"), 3},
                {QStringLiteral("times"), 1}});
    // The fault matches the start of a clearing command and is limited to one use, so it answers
    // this call and no longer stands in the way of the next one.
    done = outcomeOf(LiveVolumeQuotaService(host.session.get())
                         .clear(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("bob")));
    EXPECT_EQ(done.error, QStringLiteral("Quota operation failed\nquota for 'bob' is locked"));
    // Matches a run with -z among its arguments. It exits with 3 and prints nothing, so no details
    // follow the general message.
    host.fault(QStringLiteral("snquota"), {{QStringLiteral("contains"), QStringLiteral("-z")}}, exitWith(3));
    done = outcomeOf(LiveVolumeQuotaService(host.session.get())
                         .clear(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("bob")));
    EXPECT_EQ(done.error, QStringLiteral("Quota operation failed"));
}

// The checks run in a fixed order: volume, then name, then the presence of the tool. This host has
// no tool, so an earlier error can appear only if its check comes first.
TEST(QuotaServiceRefusals, CheckedInOrderBeforeAnythingRuns) {
    ServicesHost host(QStringLiteral("no-xsan"));
    LanguageScope english(AppLanguage::english);
    AuthSession* auth = host.session.get();
    struct Case {
        const char* name;
        TaskOutcome<Done> outcome;
        QuotaServiceError::Kind kind;
    };
    // The first case has an empty volume, an empty name and no tool, and must report the volume.
    // The second has a volume but a name of one tab, which is empty after trimming. Only the third
    // passes both checks and meets the missing tool. The calls run while this array is built,
    // before the loop compares them.
    const Case cases[] = {
        {"set, empty volume wins",
         outcomeOf(LiveVolumeQuotaService(auth).set(QStringLiteral(" \n"), QuotaEntityKind::user, QString(), QString(),
                                                    QString(), QString())),
         QuotaServiceError::Kind::volumeRequired},
        {"clear, empty name before the missing tool",
         outcomeOf(
             LiveVolumeQuotaService(auth).clear(QStringLiteral("Media"), QuotaEntityKind::group, QStringLiteral("\t"))),
         QuotaServiceError::Kind::emptyName},
        {"set, missing tool",
         outcomeOf(LiveVolumeQuotaService(auth).set(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("a"),
                                                    QStringLiteral("1G"), QStringLiteral("1G"), QStringLiteral("1"))),
         QuotaServiceError::Kind::snquotaMissing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome.quotaError, c.kind) << c.name;
    const auto listed = outcomeOf(LiveVolumeQuotaService(auth).list(QStringLiteral("Media")));
    EXPECT_EQ(listed.quotaError, QuotaServiceError::Kind::snquotaMissing);
    EXPECT_EQ(listed.error, QStringLiteral("Quota management component not found. Confirm Xsan is installed."));
    // Listing keeps the same order: the volume is missed before the tool is.
    EXPECT_EQ(outcomeOf(LiveVolumeQuotaService(auth).list(QString())).quotaError,
              QuotaServiceError::Kind::volumeRequired);
    // Looks at the whole journal, not only at the quota tool's entries, so none of the calls above
    // may have run any command.
    EXPECT_TRUE(host.root.journal().isEmpty());
}

TEST(QuotaServiceRefusals, OptionLikeAndMalformedValuesNeverReachTheTool) {
    ServicesHost host;
    LanguageScope english(AppLanguage::english);
    AuthSession* auth = host.session.get();
    // Takes the soft limit before the hard one, as the service's set does, and fixes the kind to
    // user.
    const auto set = [auth](const char* volume, const char* name, const char* soft, const char* hard,
                            const char* grace) {
        return outcomeOf(LiveVolumeQuotaService(auth).set(QString::fromUtf8(volume), QuotaEntityKind::user,
                                                          QString::fromUtf8(name), QString::fromUtf8(soft),
                                                          QString::fromUtf8(hard), QString::fromUtf8(grace)));
    };
    struct Case {
        const char* name;
        TaskOutcome<Done> outcome;
        QuotaServiceError::Kind kind;
    };
    // Names are trimmed before they are checked, so " -z " is refused as "-z". Names that look
    // like options give optionLike, but a limit or a grace period of that shape gives invalidLimit
    // or invalidGrace, because it does not have the form of a value. "1G -z" fails as a whole; it
    // is not cut down to "1G".
    const Case cases[] = {
        {"set, a name that is an option", set("Media", " -z ", "1G", "2G", "1d"), QuotaServiceError::Kind::optionLike},
        {"set, a volume that is an option", set("-L", "alice", "1G", "2G", "1d"), QuotaServiceError::Kind::optionLike},
        {"clear, a name that is an option",
         outcomeOf(
             LiveVolumeQuotaService(auth).clear(QStringLiteral("Media"), QuotaEntityKind::group, QStringLiteral("-u"))),
         QuotaServiceError::Kind::optionLike},
        {"soft limit with a second word", set("Media", "alice", "1G -z", "2G", "1d"),
         QuotaServiceError::Kind::invalidLimit},
        {"hard limit that is an option", set("Media", "alice", "1G", "--help", "1d"),
         QuotaServiceError::Kind::invalidLimit},
        {"limit with a byte suffix", set("Media", "alice", "10KB", "2G", "1d"), QuotaServiceError::Kind::invalidLimit},
        {"grace in words", set("Media", "alice", "1G", "2G", "2 days"), QuotaServiceError::Kind::invalidGrace},
        {"grace that is an option", set("Media", "alice", "1G", "2G", "-h"), QuotaServiceError::Kind::invalidGrace},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.outcome.quotaError, c.kind) << c.name;
    const auto listed = outcomeOf(LiveVolumeQuotaService(auth).list(QStringLiteral("-o")));
    EXPECT_EQ(listed.quotaError, QuotaServiceError::Kind::optionLike);
    EXPECT_EQ(listed.error, QStringLiteral("Volume and quota names may not begin with “-”."));
    // Has to stand before the accepted call below, which does reach the tool.
    EXPECT_TRUE(host.root.journalFor(kSnquota).isEmpty());

    // Numbers with a unit, decimals and blanks still pass.
    EXPECT_TRUE(set("Media", "alice", " 1.5t ", "", "2W").value);

    // The stand-in refuses the same values when they reach it anyway, even a folder that exists under that name.
    ASSERT_TRUE(QDir().mkpath(host.root.file(QStringLiteral("/Volumes/Media/-z"))));
    const QString tool = *XsanCLI::snquotaPath();
    // The first list puts "-z" where the directory's name belongs; the second has a valid user and
    // limits, so only "2days" can be the reason for its refusal.
    const QList<QStringList> refused{
        strings({"-F", "Media", "-S", "-d", "-z", "-s", "1G", "-h", "2G", "-t", "1d"}),
        strings({"-F", "Media", "-S", "-u", "alice", "-s", "1G", "-h", "2G", "-t", "2days"}),
    };
    for (const QStringList& arguments : refused) {
        // Goes straight to the runner, past the checks of the service, so the exit code is the
        // simulated tool's own answer.
        const PrivilegedRunner::Result r =
            QCoro::waitFor(PrivilegedRunner::run(tool, arguments, auth, true, QuotaService::kTimeout));
        EXPECT_NE(r.exitCode, 0) << arguments.join(' ').toStdString();
    }
    // The refused commands left no entry behind, in particular none for "/-z" or "-z". Only names
    // are compared, since alice was given other limits by the accepted call above.
    const auto after = outcomeOf(LiveVolumeQuotaService(auth).list(QStringLiteral("Media")));
    ASSERT_TRUE(after.value);
    EXPECT_EQ(names(*after.value),
              strings({"user:alice", "user:bob", "group:editors", "directory:/Projects/Feature_Film"}));
}

// An error of the runner arrives with its own type and kind, not wrapped as a quota error or
// turned into a fallback. No English scope is held here, so the expected text is the Chinese one.
TEST(QuotaServiceRefusals, RunnerErrorsPassUnchanged) {
    ServicesHost signedOut(QStringLiteral("demo"), ServicesHost::Privileges::signedOut);
    auto listed = outcomeOf(LiveVolumeQuotaService(signedOut.session.get()).list(QStringLiteral("Media")));
    EXPECT_EQ(listed.runnerError, RunnerError::Kind::notAuthenticated);
    EXPECT_EQ(listed.error, QStringLiteral("尚未登录管理员账户"));

    ServicesHost notReady(QStringLiteral("demo"), ServicesHost::Privileges::notReady);
    const auto done = outcomeOf(LiveVolumeQuotaService(notReady.session.get())
                                    .set(QStringLiteral("Media"), QuotaEntityKind::user, QStringLiteral("alice"),
                                         QStringLiteral("1G"), QStringLiteral("2G"), QStringLiteral("1")));
    EXPECT_EQ(done.runnerError, RunnerError::Kind::sudoNotReady);
    // Without ready privileges the tool must not have been started at all.
    EXPECT_TRUE(notReady.root.journalFor(kSnquota).isEmpty());
}

// The delay applies to one JSON run and goes just over the limit, so a timeout is treated like any
// other failed JSON listing.
TEST_F(QuotaServiceTest, AJSONListingPastThirtySecondsGivesWayToTheTextListing) {
    host.fault(QStringLiteral("snquota"), args({"-F", "Media", "-L", "-o", "json"}),
               {{QStringLiteral("sleep"), 31}, {QStringLiteral("times"), 1}});
    const auto outcome = list(QStringLiteral("Media"));
    ASSERT_TRUE(outcome.value);
    EXPECT_EQ(outcome.value->size(), 4);
    // The run that timed out still counts as started, so it stands in the journal before the text
    // listing.
    EXPECT_EQ(host.rootCommands(),
              (QList<QStringList>{snquota({"-F", "Media", "-L", "-o", "json"}), snquota({"-F", "Media", "-L"})}));
}

} // namespace
