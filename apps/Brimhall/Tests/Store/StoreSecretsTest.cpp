// Secrets against tools that repeat everything they are handed: every flow that carries a password, with a
// stand-in that echoes its arguments and standard input into its error output. No secret, however short, may
// reach the error text the user sees, the status line, the logs or the journal; none stands in an argument
// vector but xsanctl's.
#include "ChineseText.h"
#include "Store/RadaVuvodDeploymentActions.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "StoreTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

using namespace StoreTestSupport;

namespace {

// Short on purpose: masking must not skip a secret for being short.
const QString kLocalPassword = QStringLiteral("W~");
// Differs from kLocalPassword, so a failure message tells which password leaked. The checks are
// plain substring searches, so a secret here must be text that no tool, status line or log would
// print by itself.
const QString kNewUserPassword = QStringLiteral("Z~");

// One flow that carries a secret: a tool on its way made to fail and echo what it was handed.
struct Flow {
    const char* name;
    std::function<void()> prepare; // runs before the fault is set
    // Rule handed to the simulated host, built by echoing(). It names the tool that fails and,
    // where needed, which of its calls.
    QJsonObject fault;
    // An empty optional means the call went through, which runFlow treats as a failed test,
    // because the echoing tool was then not reached or its error was lost.
    std::function<std::optional<QString>()> act; // the text the user is shown
    std::function<QStringList()> secrets;
    bool argvCarriesSecret = false; // xsanctl takes its passwords only as arguments
};

class StoreSecretsTest : public StoreFixture {
protected:
    StoreSecretsTest() : StoreFixture(QStringLiteral("demo"), kLiveSnapshotTimeout) {}

    // The password is written to the host before activateLive uses it, otherwise the activation
    // would meet the host's earlier password. A failed assertion in here keeps the test body from
    // running.
    void SetUp() override {
        StoreFixture::SetUp();
        setLocalPassword(kLocalPassword);
        activateLive(kLocalPassword);
        // The directory password is whatever the host holds, so the tests read it instead of
        // repeating it.
        QFile f(root->file(QStringLiteral("/.simhost/state/diradmin.json")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        dirAdminPassword = QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("password")).toString();
        // An empty password would be found in any text, since QString::contains is true for an
        // empty string, and the secret checks would then mean nothing.
        ASSERT_FALSE(dirAdminPassword.isEmpty());
    }

    // Replaces the whole file, so user and password are the two fields it holds afterwards. The
    // return type has to stay void for the ASSERT macro to compile.
    void setLocalPassword(const QString& password) const {
        const QJsonObject admin{{QStringLiteral("user"), root->adminUser()}, {QStringLiteral("password"), password}};
        QFile f(root->file(QStringLiteral("/.simhost/state/admin.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QJsonDocument(admin).toJson());
    }

    // Serves as the prepare step of the flows that need a directory administrator. It thus runs
    // before the fault is set and before the journal is cleared, and the sign-in can neither hit
    // the fault nor show up in the checked journal.
    void signInDirectoryAdmin() {
        ASSERT_EQ(thrownBy(store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"),
                                                                                 dirAdminPassword)),
                  std::nullopt);
    }

    // Gives the first match, or a null id when the name is unknown. The store's actions then
    // receive that null id, so the names used by the flows must exist on the demo host.
    QUuid userNamed(const QString& name) const {
        for (const DirectoryUser& u : store->directoryUsers())
            if (u.shortName == name)
                return u.id;
        return {};
    }
    QUuid groupNamed(const QString& name) const {
        for (const DirectoryGroup& g : store->directoryGroups())
            if (g.shortName == name)
                return g.id;
        return {};
    }

    // Reads the journal as plain text rather than as parsed entries, so that a secret is found
    // whichever field it lands in. A file that cannot be opened gives an empty string.
    QString rawJournal() const {
        QFile f(root->file(QStringLiteral("/.simhost/journal.jsonl")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The line breaks keep the end of one text and the start of the next from joining into
    // something that looks like a secret.
    QString logsText() const {
        QString text;
        for (const SANLogEntry& e : store->logs())
            text += zh(e.title) + QLatin1Char('\n') + zh(e.detail) + QLatin1Char('\n');
        return text;
    }

    // Runs the flow against its echoing tool: the secrets reach neither the user, the status line, the logs nor the
    // journal.
    void runFlow(const Flow& flow) {
        // Order matters: preparation first, while the tools still work, then an empty journal, so
        // that what is read later comes from this flow alone. Old faults go before the new one is
        // added, because all flows share one host.
        flow.prepare();
        root->clearJournal();
        root->clearFaults();
        root->addFault(flow.fault);
        const std::optional<QString> shown = flow.act();
        // The fault is lifted before the checks, so reading the store and the host afterwards
        // cannot meet it.
        root->clearFaults();
        // The checks below dereference the optional, so an empty one has to end this flow here.
        ASSERT_TRUE(shown.has_value());
        // The echoing tool was reached and its words reach the user, masked.
        EXPECT_TRUE(shown->contains(QStringLiteral("********"))) << shown->toStdString();
        // A store without a message counts as an empty status line, which passes.
        const QString status = store->lastOperationMessage().value_or(UiText()).render(AppLanguage::zhHans);
        const QString journal = rawJournal();
        const QString logs = logsText();
        for (const QString& secret : flow.secrets()) {
            EXPECT_FALSE(shown->contains(secret)) << secret.toStdString() << " in " << shown->toStdString();
            EXPECT_FALSE(status.contains(secret)) << secret.toStdString() << " in " << status.toStdString();
            EXPECT_FALSE(logs.contains(secret)) << secret.toStdString();
            EXPECT_FALSE(journal.contains(secret)) << secret.toStdString();
        }
        // xsanctl is handed its passwords as arguments, so masks in the journalled vectors are
        // expected for these flows. The search of the raw journal above has already covered them.
        if (flow.argvCarriesSecret)
            return;
        // Nothing had to be masked in any argument vector: no password stood in one.
        for (const JournalEntry& e : root->journal())
            EXPECT_FALSE(e.argv.contains(QStringLiteral("********")))
                << e.tool.toStdString() << " " << e.argv.join(QLatin1Char(' ')).toStdString();
    }

    // Filled by SetUp and read by the flows when they run.
    QString dirAdminPassword;
};

// Adds the failing, echoing behaviour to a match rule. For example, "sudo" with contains
// "createSan" gives a rule with that contains, tool "sudo", echo true and exit 1. Without a match
// the rule names just the tool. The three inserted keys replace equal keys in the match.
QJsonObject echoing(const QString& tool, const QJsonObject& match = {}) {
    QJsonObject rule = match;
    rule.insert(QStringLiteral("tool"), tool);
    rule.insert(QStringLiteral("echo"), true);
    rule.insert(QStringLiteral("exit"), 1);
    return rule;
}

// The flows run one after another on one store and one host, so what an earlier flow leaves behind
// is still there for the later ones.
TEST_F(StoreSecretsTest, NoFlowShowsOrJournalsItsSecrets) {
    const auto nothing = [] {};
    const auto local = [] { return QStringList{kLocalPassword}; };
    const auto directory = [this]() { signInDirectoryAdmin(); };
    // The local password stands in each list of secrets, next to those the flow itself passes,
    // because the fixture is activated with it.
    const auto dirAndNew = [this]() { return QStringList{dirAdminPassword, kNewUserPassword, kLocalPassword}; };
    const auto dirOnly = [this]() { return QStringList{dirAdminPassword, kLocalPassword}; };
    // Uses a session of its own, so the login runs from the start and the error text belongs to
    // this attempt, not to the fixture's session.
    const auto signIn = []() -> std::optional<QString> {
        AuthSession session;
        QCoro::waitFor(session.login(kLocalPassword));
        return zh(session.lastError());
    };
    // "Hunter2x" is the secret in here, and sanSecrets has to repeat it exactly. A changed
    // password must be changed in both places.
    CreateSanMasterSpec create{QStringLiteral("NewSAN"),    QStringLiteral("CA"),       QStringLiteral("a@b.c"),
                               QStringLiteral("Dir Admin"), QStringLiteral("diradmin"), QStringLiteral("Hunter2x")};
    JoinSanReplicaSpec join{QStringLiteral("DemoSAN"), QStringLiteral("mdc1"), QStringLiteral("admin"),
                            QStringLiteral("K~"),      QStringLiteral("mdc1"), QStringLiteral("diradmin"),
                            QStringLiteral("Hunter2x")};
    // Shared by the create and join flows. "K~" is passed by the join alone, so for the create
    // flows it is simply one more text that must not appear.
    const auto sanSecrets = [] {
        return QStringList{QStringLiteral("Hunter2x"), QStringLiteral("K~"), kLocalPassword};
    };

    // The fields are given by position. An entry that stops after its secrets keeps
    // argvCarriesSecret false and so gets the check of the argument vectors too.
    const QList<Flow> flows{
        {"sign-in", nothing, echoing(QStringLiteral("dscl")), signIn, local},
        {"sudo priming", nothing,
         echoing(QStringLiteral("sudo"),
                 {{QStringLiteral("args"), QJsonArray{QStringLiteral("-S"), QStringLiteral("-v")}}}),
         signIn, local},
        {"root command through the runner", nothing,
         echoing(QStringLiteral("sudo"), {{QStringLiteral("contains"), QStringLiteral("/usr/sbin/xsanctl")}}),
         [this]() -> std::optional<QString> {
             // The volume is looked up by name, as the test does not know its id in advance.
             for (const XsanVolume& v : store->volumes())
                 if (v.name == QStringLiteral("Media"))
                     QCoro::waitFor(store->volumeActions()->stopVolume(v.id));
             // The failure of a stop is read from the status line, so here the text shown and the
             // status line are the same message.
             return zh(store->lastOperationMessage());
         },
         local},
        {"create SAN", nothing,
         echoing(QStringLiteral("xsanctl"), {{QStringLiteral("contains"), QStringLiteral("createSan")}}),
         [this, create]() { return thrownBy(store->deploymentActions()->createSan(create)); }, sanSecrets, true},
        {"create SAN, through sudo", nothing,
         echoing(QStringLiteral("sudo"), {{QStringLiteral("contains"), QStringLiteral("createSan")}}),
         [this, create]() { return thrownBy(store->deploymentActions()->createSan(create)); }, sanSecrets, true},
        {"join SAN", nothing,
         echoing(QStringLiteral("xsanctl"), {{QStringLiteral("contains"), QStringLiteral("joinSan")}}),
         [this, join]() { return thrownBy(store->deploymentActions()->joinSan(join)); }, sanSecrets, true},
        {"directory backup", nothing,
         echoing(QStringLiteral("slapconfig"), {{QStringLiteral("contains"), QStringLiteral("-backupdb")}}),
         [this]() {
             // The target lies inside the host's own directory. Since the call yields a path on
             // success, its outcome is unpacked by pathOutcome and the error part is what the user
             // sees.
             return pathOutcome(store->deploymentActions()->backupODConfig(
                                    root->path() + QStringLiteral("/od.sparseimage"), QStringLiteral("Sekr1tImg")))
                 .error;
         },
         [this]() {
             return QStringList{QStringLiteral("Sekr1tImg"), kLocalPassword};
         }},
        {"directory backup, through sudo", nothing,
         echoing(QStringLiteral("sudo"), {{QStringLiteral("contains"), QStringLiteral("-backupdb")}}),
         [this]() {
             // The same call as above, with the echo one level up at sudo and a two-character
             // password, so masking is tried on a short secret here as well.
             return pathOutcome(store->deploymentActions()->backupODConfig(
                                    root->path() + QStringLiteral("/od.sparseimage"), QStringLiteral("V~")))
                 .error;
         },
         [this]() {
             return QStringList{QStringLiteral("V~"), kLocalPassword};
         }},
        {"directory administrator sign-in", nothing,
         echoing(QStringLiteral("dscl"), {{QStringLiteral("contains"), QStringLiteral("auth")}}),
         [this]() {
             // The password is the right one, so the failure comes from the fault alone. No
             // preparation is needed, because the sign-in is the action itself.
             return thrownBy(
                 store->directoryActions()->authenticateDirectoryAdmin(QStringLiteral("diradmin"), dirAdminPassword));
         },
         dirOnly},
        {"create user", directory,
         echoing(QStringLiteral("dscl"), {{QStringLiteral("contains"), QStringLiteral("\npasswd")}}),
         [this]() {
             // The fault's pattern begins with a line break, so it picks the dscl run in whose
             // text passwd starts a new line. The calls that do not carry that line go through.
             return thrownBy(store->directoryActions()->createDirectoryUser(
                 QStringLiteral("zoe"), QStringLiteral("Zoe"), kNewUserPassword, QStringLiteral("/Users/zoe"),
                 QStringLiteral("20")));
         },
         dirAndNew},
        {"new password in edit user", directory,
         echoing(QStringLiteral("dscl"), {{QStringLiteral("contains"), QStringLiteral("\npasswd")}}),
         [this]() {
             // Her present values are read first and handed back unchanged, which leaves the
             // password as the one thing edited. The optional is dereferenced unchecked, so the
             // demo host must know alice.
             const std::optional<DirectoryUser> alice = store->directoryUser(userNamed(QStringLiteral("alice")));
             return thrownBy(store->directoryActions()->updateDirectoryUser(
                 alice->id, alice->fullName, alice->home, alice->shell, alice->primaryGroup, kNewUserPassword));
         },
         dirAndNew},
        {"disable user", directory,
         echoing(QStringLiteral("dscl"), {{QStringLiteral("contains"), QStringLiteral("\nappend")}}),
         [this]() {
             // Like stopping a volume, this reports through the status line, so the text is taken
             // from there.
             QCoro::waitFor(
                 store->directoryActions()->setDirectoryUserEnabled(userNamed(QStringLiteral("alice")), false));
             return zh(store->lastOperationMessage());
         },
         dirOnly},
        {"group members", directory,
         echoing(QStringLiteral("dscl"), {{QStringLiteral("contains"), QStringLiteral("\nappend")}}),
         [this]() {
             // The fault waits for an append line, so the member list must be one for which the
             // update sends such a line.
             return thrownBy(store->directoryActions()->updateDirectoryGroupMembers(
                 groupNamed(QStringLiteral("colorists")), {QStringLiteral("emil"), QStringLiteral("alice")}));
         },
         dirOnly},
    };

    // A fatal failure inside runFlow leaves that one flow, and the loop goes on. The trace puts
    // the flow's name into its failure messages.
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.name);
        runFlow(flow);
    }
}

} // namespace
