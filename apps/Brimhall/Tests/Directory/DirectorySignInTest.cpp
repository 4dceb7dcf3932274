// Node discovery, the directory administrator's sign-in and the ACL sheet's names, against the simulated host.
#include "DirectoryTestSupport.h"
#include "Services/BackendError.h"

using namespace OpenDirectoryService;

namespace {

// Checks what a directory session rests on: which nodes discovery finds, which of them accepts the
// administrator, and which user and group names are then read for the ACL sheet. The tests call
// the live service on the simulated host and read the journal for the exact commands, their order
// and whether they ran as root. The fixture clears the journal after its setup, so counts start at
// zero. A sign-in runs discovery first, so its first dscl call is the node list and the attempts
// follow. A fault or state edit must be in place before the call it is meant for.
const QStringList kDemoNodes{"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/mdc1.demo.lan", "/LDAPv3/10.0.1.10"};

} // namespace

TEST_F(DirectoryTest, DiscoveryRunsItsProbesAsRootAndKeepsOrder) {
    // Beside the demo's configuration of mdc1.demo.lan, one named after an address.
    ASSERT_TRUE(QFile(root.file(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3/"
                                               "192.168.5.5.plist")))
                    .open(QIODevice::WriteOnly));
    // The hint "/Search" adds no node: the result is the two loopback nodes, the two configured
    // ones and 10.0.1.10.
    const QStringList nodes = run(discoverLDAPNodes(session.get(), QStringLiteral("/Search")));
    EXPECT_EQ(nodes, (QStringList{"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/192.168.5.5",
                                  "/LDAPv3/mdc1.demo.lan", "/LDAPv3/10.0.1.10"}));
    const QList<JournalEntry> ls = root.journalFor(QStringLiteral("/bin/ls"));
    // One listing covers all configurations, however many files there are.
    ASSERT_EQ(ls.size(), 1);
    EXPECT_TRUE(ls[0].root);
    // Discovery has no credentials yet, so its call carries no auth line, just plain arguments.
    EXPECT_EQ(dsclVectors(), (QList<QStringList>{{"localhost", "-list", "/LDAPv3"}}));
    EXPECT_TRUE(dscl().first().root);

    // Hints: a plain name becomes a node, "/Local/Default" never does.
    EXPECT_EQ(run(discoverLDAPNodes(session.get(), QStringLiteral(" od.example\n"))).mid(5),
              (QStringList{"/LDAPv3/od.example"}));
    // Five is the number of nodes without any hint.
    EXPECT_EQ(run(discoverLDAPNodes(session.get(), QStringLiteral("/Local/Default"))).size(), 5);
}

// Without root the search falls back to what can be found unprivileged. The hint, already a full
// node path, is taken as it stands and comes before mdc1.demo.lan.
TEST_F(DirectoryTest, DiscoveryWithoutSessionRunsNoRootCommand) {
    // A new session in which nobody has signed in.
    AuthSession signedOut;
    root.clearJournal();
    EXPECT_EQ(run(discoverLDAPNodes(&signedOut, QStringLiteral("/LDAPv3/od.example"))),
              (QStringList{"/LDAPv3/127.0.0.1", "/LDAPv3/localhost", "/LDAPv3/10.0.1.10", "/LDAPv3/od.example",
                           "/LDAPv3/mdc1.demo.lan"}));
    EXPECT_TRUE(dscl().isEmpty());
    // No sudo run either, so discovery did not try for root and fail; it left those probes out.
    EXPECT_TRUE(root.journalFor(QStringLiteral("/usr/bin/sudo")).isEmpty());
}

// The hint names mdc1.demo.lan, yet the loopback node comes first in the order and accepts, so the
// search ends there.
TEST_F(DirectoryTest, SignInReturnsTheFirstNodeThatAccepts) {
    // The session binds the node that accepted to the credentials it accepted.
    EXPECT_EQ(run(directory->authenticateAdmin(dirAdmin, QStringLiteral("mdc1.demo.lan"))),
              (DirectorySession{QStringLiteral("/LDAPv3/127.0.0.1"), dirAdmin}));
    const QList<JournalEntry> calls = dscl();
    ASSERT_EQ(calls.size(), 2); // discovery's node list, then form 1 on the first node
    EXPECT_TRUE(calls[1].root);
    // Form 1 gives the credentials twice: in the auth line of the frame and again as arguments of
    // authonly. The journal shows the password masked.
    EXPECT_EQ(dsclVectors()[1], (frame() + QStringList{"authonly", "diradmin", "********"}));
}

TEST_F(DirectoryTest, SignInTriesTheFormsInOrder) {
    // Form 1 refused on the first node, form 2 accepted.
    dsclFault({{"contains", "auth diradmin"}, {"times", 1}, {"exit", 1}});
    // The fault applies once and matches the auth line. Discovery sends no such line, so the one
    // refusal is spent on form 1 and not on the node list.
    EXPECT_EQ(run(directory->authenticateAdmin(dirAdmin, QString())).nodePath, QStringLiteral("/LDAPv3/127.0.0.1"));
    const QList<QStringList> v = dsclVectors();
    // Discovery, form 1 and form 2. Form 2 is authonly without the auth line in front.
    ASSERT_EQ(v.size(), 3);
    EXPECT_EQ(v[2], (QStringList{"/LDAPv3/127.0.0.1", "authonly", "diradmin", "********"}));
}

TEST_F(DirectoryTest, RefusedEverywhereComposesTheFailureText) {
    const DirAdminCredentials wrong{dirAdmin.account, QStringLiteral("not-the-password")};
    // Returns the message itself, where errorOf would give just its rendered text; summary and
    // details are checked separately below. The error is caught inside the coroutine because
    // waitFor does not return when the awaited task throws.
    const auto messageOf = [](QCoro::Task<DirectorySession> task) -> QCoro::Task<std::optional<UiText>> {
        try {
            co_await std::move(task);
        } catch (const ServiceError& e) {
            co_return e.message();
        }
        co_return std::nullopt;
    };
    const std::optional<UiText> message =
        QCoro::waitFor(messageOf(directory->authenticateAdmin(wrong, QStringLiteral("mdc1.demo.lan"))));
    ASSERT_TRUE(message.has_value());
    // The nodes refused the password: that is what the message says; each node's own line is in the details.
    EXPECT_EQ(message->summary(), UiText("error.reason.wrongPassword"));
    // The details are searched for each of the four demo nodes, so no node's refusal is dropped
    // from them.
    const QString details = message->details().join(QLatin1Char('\n'));
    for (const QString& node : kDemoNodes)
        EXPECT_TRUE(details.contains(QStringLiteral("Authentication for node ") + node)) << node.toStdString();
    const QString text = message->render();
    // Neither the shown text nor the details may repeat the password that was tried.
    EXPECT_FALSE(text.contains(wrong.password));
    EXPECT_FALSE(details.contains(wrong.password));
    // Three forms per node, all as root.
    EXPECT_EQ(dscl().size(), 1 + 3 * 4);

    // Eight nodes, none of which answers: the count says eight, six lines follow.
    dsclFault({{"root", true},
               {"contains", "/LDAPv3/"},
               {"stderr", "<dscl_cmd> DS Error: -14002 (eDSServerTimeout)"},
               {"exit", 1}});
    QJsonObject state = readJson(QStringLiteral("directory.json"));
    state.insert(QStringLiteral("ldapNodes"),
                 QJsonArray{"127.0.0.1", "n1.demo.lan", "n2.demo.lan", "n3.demo.lan", "n4.demo.lan"});
    writeJson(QStringLiteral("directory.json"), state);
    const QString many = *errorOf<ServiceError>(directory->authenticateAdmin(wrong, QString()));
    EXPECT_TRUE(many.contains(QStringLiteral("已尝试 8 个节点。"))) << many.toStdString();
    // A node's line starts with its path and has a full-width colon before the reason. Six of
    // eight are shown; the count above still tells how many were tried.
    int nodeLines = 0;
    for (const QString& line : many.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("/LDAPv3/")) && line.contains(QStringLiteral("：")))
            ++nodeLines;
    EXPECT_EQ(nodeLines, 6);
}

TEST_F(DirectoryTest, NodeWithoutAnyOutputIsRefusedWithTheFixedText) {
    // The slash at the end keeps the rule off discovery's "-list /LDAPv3", so the nodes are still
    // found and then fail without a word.
    dsclFault({{"root", true}, {"contains", "/LDAPv3/"}, {"exit", 1}});
    const QString text = *errorOf<ServiceError>(directory->authenticateAdmin(dirAdmin, QString()));
    EXPECT_TRUE(text.endsWith(QStringLiteral("/LDAPv3/10.0.1.10：鉴权失败"))) << text.toStdString();
}

TEST_F(DirectoryTest, SignInRefusalsComeBeforeAnyCommand) {
    // An account of blanks and line breaks counts as not filled in.
    EXPECT_EQ(
        errorOf<ServiceError>(directory->authenticateAdmin({QStringLiteral(" \n"), QStringLiteral("x")}, QString())),
        QStringLiteral("请填写目录管理员账户与密码"));
    EXPECT_EQ(errorOf<ServiceError>(directory->authenticateAdmin({QStringLiteral("diradmin"), QString()}, QString())),
              QStringLiteral("请填写目录管理员账户与密码"));
    AuthSession signedOut;
    // Both fields are empty here too, but the missing session is what gets reported: it is checked
    // before the fields.
    EXPECT_EQ(
        errorOf<BackendError>(LiveDirectoryService(&signedOut).authenticateAdmin({QString(), QString()}, QString())),
        BackendError::sudoRequired().message().render(AppLanguage::zhHans));
    EXPECT_TRUE(dscl().isEmpty());

    // A password of blanks is a password: it is tried.
    EXPECT_TRUE(errorOf<ServiceError>(
                    directory->authenticateAdmin({QStringLiteral("diradmin"), QStringLiteral(" ")}, QString()))
                    .has_value());
    // A run in the journal shows the refusal came from the nodes and not from the check of the
    // fields.
    EXPECT_FALSE(dscl().isEmpty());
}

TEST_F(DirectoryTest, PrincipalsForTheACLSheet) {
    // The session names /Local/Default, but no read goes there: the first one below goes to the
    // first LDAP node.
    const std::optional<ACLPrincipals> p =
        run(directory->fetchACLPrincipals(DirectorySession{QStringLiteral("/Local/Default"), dirAdmin},
                                          QStringLiteral("mdc1.demo.lan"), QStringLiteral("/Search")));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->users, (QStringList{"alice", "bob", "chen.wei", "dana", "diradmin", "emil", "farah", "gustavo", "hana",
                                     "ivan", "jun", "kai"}));
    EXPECT_EQ(p->groups, (QStringList{"admin", "archive_ops", "colorists", "editors", "producers", "staff"}));
    EXPECT_EQ(dsclVectors().first(), (frame() + QStringList{"list", "/Users"}));

    // The preferred node is read first.
    root.clearJournal();
    run(directory->fetchACLPrincipals(DirectorySession{QStringLiteral("/LDAPv3/mdc1.demo.lan"), dirAdmin},
                                      QStringLiteral("mdc1.demo.lan"), QString()));
    // The node of the session comes before the loopback nodes that lead the usual order.
    EXPECT_EQ(dsclVectors().first(), (frame(QStringLiteral("/LDAPv3/mdc1.demo.lan")) + QStringList{"list", "/Users"}));

    // A node listing only hidden names counts as empty; one with users but no groups gets admin and staff.
    root.clearJournal();
    // All three names are hidden ones, so this node offers no users and the search moves on to
    // localhost.
    dsclFault({{"args", QJsonArray{"/LDAPv3/127.0.0.1"}},
               {"contains", "list /Users"},
               {"stdout", "_x\nroot\ncom.apple.y\n"},
               {"exit", 0}});
    dsclFault({{"args", QJsonArray{"/LDAPv3/127.0.0.1"}}, {"contains", "list /Groups"}, {"stdout", ""}, {"exit", 0}});
    dsclFault({{"args", QJsonArray{"/LDAPv3/localhost"}},
               {"contains", "list /Users"},
               {"stdout", "Zed\nanna\n"},
               {"exit", 0}});
    dsclFault({{"args", QJsonArray{"/LDAPv3/localhost"}}, {"contains", "list /Groups"}, {"stdout", ""}, {"exit", 0}});
    const std::optional<ACLPrincipals> next =
        run(directory->fetchACLPrincipals(DirectorySession{QString(), dirAdmin}, QString(), QString()));
    ASSERT_TRUE(next.has_value());
    // Sorted without regard to case: by character code "Zed" would come before "anna".
    EXPECT_EQ(next->users, (QStringList{"anna", "Zed"}));
    // Localhost answered with no groups at all, so both names are added by the service.
    EXPECT_EQ(next->groups, (QStringList{"admin", "staff"}));
}
