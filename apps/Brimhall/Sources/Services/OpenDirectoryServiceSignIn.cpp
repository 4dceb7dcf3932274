// Node discovery, the directory administrator's credential check, and the names for the ACL entry sheet.
#include "Auth/AuthSession.h"
#include "Platform/SystemRoot.h"
#include "Runner/DsclScript.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"
#include "Services/LiveHostServices.h"
#include "Services/OpenDirectoryService.h"
#include "Services/OpenDirectoryServiceFrame.h"
#include "Services/SystemDiscovery.h"

#include <QCollator>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <qcoro/qcorofuture.h>

namespace OpenDirectoryService {

using namespace Frame;

namespace {

// Prefixes whatever does not yet start with "/LDAPv3/", other paths included: "/Local/Default"
// would become "/LDAPv3//Local/Default". Hints that may be such paths are therefore filtered
// before they get here.
void addCandidate(QStringList& nodes, const QString& value) {
    QString v = value.trimmed();
    if (v.isEmpty())
        return;
    if (!v.startsWith(QLatin1String("/LDAPv3/")))
        v.prepend(QStringLiteral("/LDAPv3/"));
    if (!nodes.contains(v))
        nodes << v;
}

// No result at all counts the same as a failed run, so callers may read the result once this is
// true.
bool succeeded(const std::optional<PrivilegedRunner::Result>& r) {
    return r && !runFailed(*r);
}

// Nothing when the node accepts the credentials, else the error text of its refusal.
QCoro::Task<std::optional<UiText>> tryAuthonly(QString node, DirAdminCredentials credentials,
                                               QPointer<AuthSession> auth) {
    // Scripts are built before each co_await: GCC 12 cannot keep a braced list across a suspension.
    const QStringList authonly{QStringLiteral("authonly"), credentials.account, credentials.password};
    // Three ways to ask the same question: authonly with the administrator's credentials applied,
    // authonly by itself, and a listing of /Users with the credentials applied.
    const std::optional<QByteArray> script1 = dsclInput(credentials, authonly);
    const std::optional<QByteArray> script2 = DsclScript::script({authonly});
    const std::optional<QByteArray> script3 =
        dsclInput(credentials, QStringList{QStringLiteral("-list"), QStringLiteral("/Users")});
    // The forms run one after another and the first success ends the check, so a later form is
    // sent only when those before it failed.
    const auto form1 = co_await runDsclAsRootIfAllowed(node, script1, auth, 10);
    if (succeeded(form1))
        co_return std::nullopt;
    const auto form2 = co_await runDsclAsRootIfAllowed(node, script2, auth, 10);
    if (succeeded(form2))
        co_return std::nullopt;
    const auto form3 = co_await runDsclAsRootIfAllowed(node, script3, auth, 10);
    if (succeeded(form3))
        co_return std::nullopt;
    // Looked at before the tool's texts, because the cause then lies in the values entered and not
    // in the node's answer.
    for (const auto& form : {form1, form2, form3})
        if (form && form->exitCode == kUnformedScriptStatus)
            co_return UiText("directory.error.lineBreak");
    const SecretMask secrets = secretsOf(credentials, auth.data());
    // The order is the order of preference: the first text that is not blank becomes the message.
    // Standard output is considered for the first form only.
    const QList<QString> texts{form1 ? form1->stderrText : QString(), form1 ? form1->stdoutText : QString(),
                               form2 ? form2->stderrText : QString(), form3 ? form3->stderrText : QString()};
    // The chosen text is wrapped in a result with exit code 1 so that failedRunMessage words it
    // like any failed run, with the secrets passed along for masking.
    for (const QString& text : texts)
        if (!text.trimmed().isEmpty())
            co_return failedRunMessage(PrivilegedRunner::Result{1, QString(), text}, secrets);
    co_return UiText("directory.error.authFailed");
}

// Used for users and groups alike and sensitive to letter case. It hides the same user names as
// stripSystemAccounts but not that function's list of system groups.
bool isHiddenPrincipal(const QString& name) {
    return name.isEmpty() || name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("com.apple")) ||
           name == QLatin1String("root") || name == QLatin1String("nobody") || name == QLatin1String("daemon");
}

} // namespace

// authenticateAdmin tries the nodes in the order built here and stops at the first that accepts,
// so the order matters. A source that fails adds nothing and is no error; the two loopback nodes
// are already in the list by then.
QCoro::Task<QStringList> discoverLDAPNodes(AuthSession* localAuth, QString odMasterHint) {
    // The raw pointer is wrapped before the first suspension, because the session may be destroyed
    // while this coroutine waits; the QPointer then reads as null.
    QPointer<AuthSession> auth(localAuth);
    QStringList nodes;
    addCandidate(nodes, QStringLiteral("127.0.0.1"));
    addCandidate(nodes, QStringLiteral("localhost"));

    const QStringList lsArgs{
        Platform::systemPath(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3"))};
    const QStringList listArgs{QStringLiteral("localhost"), QStringLiteral("-list"), QStringLiteral("/LDAPv3")};
    const QString ls = Platform::systemPath(QStringLiteral("/bin/ls"));
    const auto configs = co_await runAsRootIfAllowed(ls, lsArgs, auth, 5);
    if (succeeded(configs)) {
        for (QString line : TextRules::splitLines(configs->stdoutText)) {
            // A configuration file "od1.plist" stands for the node "/LDAPv3/od1", so only the name
            // without its ending is used.
            line.remove(QStringLiteral(".plist"));
            // Skips hidden files and blank lines, which would otherwise become nodes of their own.
            if (line.isEmpty() || line.startsWith(QLatin1Char('.')))
                continue;
            addCandidate(nodes, line);
        }
    }

    const auto known = co_await runAsRootIfAllowed(dsclTool(), listArgs, auth, 5);
    if (succeeded(known)) {
        for (const QString& line : TextRules::splitLines(known->stdoutText))
            if (const QString name = TextRules::trimSpacesTabs(line); !name.isEmpty())
                addCandidate(nodes, name);
    }

    // ifconfig, scutil and the Xsan configuration are read off the main thread, which stays free meanwhile.
    struct Probed {
        std::optional<QString> address;
        QString hostName;
        QStringList configHosts;
    };
    // The lambda captures nothing, so the worker thread touches neither the session nor the node
    // list; all it found comes back in one value.
    QFuture<Probed> probing = QtConcurrent::run([] {
        const std::optional<SystemDiscovery::LocalXsanConfig> config = SystemDiscovery::readLocalXsanConfig();
        return Probed{SystemDiscovery::primaryIPv4Address(), SystemDiscovery::scutilHostName(),
                      config ? configURLHosts(config->configURLs) : QStringList()};
    });
    const Probed probed = co_await probing;
    if (probed.address)
        addCandidate(nodes, *probed.address);

    // The caller's master goes first, then the first host of the Xsan configuration, then this
    // machine's name. Blank hints are dropped by the loop.
    QStringList hints{odMasterHint};
    if (!probed.configHosts.isEmpty())
        hints << probed.configHosts.first();
    hints << probed.hostName;
    for (const QString& hint : hints) {
        const QString h = hint.trimmed();
        // Accepts "/LDAPv3/od1" and a bare "od1". Any other text that starts with a slash, such as
        // "/Search", names a different kind of node and is left out.
        if (h.startsWith(QLatin1String("/LDAPv3/")) ||
            (!h.isEmpty() && h != QLatin1String("/Local/Default") && !h.startsWith(QLatin1Char('/'))))
            addCandidate(nodes, h);
    }
    co_return nodes;
}

} // namespace OpenDirectoryService

// ---- The live service's sign-in and names ----------------------------------------------------------------------

using namespace OpenDirectoryService;
using namespace OpenDirectoryService::Frame;

// Tries the candidate nodes one at a time and returns a session for the first that accepts the
// credentials. When none does, it throws a single error made from all the refusals.
QCoro::Task<DirectorySession> LiveDirectoryService::authenticateAdmin(DirAdminCredentials credentials,
                                                                      QString odMaster) {
    const QPointer<AuthSession> auth = m_auth;
    if (!auth || !auth->sudoReady())
        throw BackendError::sudoRequired();
    // Blanks alone are no account name, but the password is not trimmed, since blanks may be part
    // of it.
    if (credentials.account.trimmed().isEmpty() || credentials.password.isEmpty())
        throw ServiceError::dirAdminAuthFailed(UiText("directory.error.credentialsMissing"));

    const QStringList nodes = co_await discoverLDAPNodes(auth.data(), odMaster);
    QList<UiText> failures;
    // A node that answered and refused the password says what is wrong, whatever the others said; the tool's lines
    // of every node stay as the details.
    QList<UiText> passwordRefused{UiText("error.reason.wrongPassword")};
    bool refused = false;
    for (const QString& node : nodes) {
        const std::optional<UiText> refusal = co_await tryAuthonly(node, credentials, auth);
        if (!refusal)
            co_return DirectorySession{node, credentials};
        failures << UiText("directory.signIn.nodeFailure", node, *refusal);
        // Once true it stays true: if the first node refuses the password and the second cannot be
        // reached, the error is still the wrong password.
        refused = refused || refusal->summary() == UiText("error.reason.wrongPassword");
        for (const QString& lines : refusal->details())
            passwordRefused << UiText::toolOutput(lines);
    }
    if (refused)
        throw ServiceError::dirAdminAuthFailed(UiText::list(passwordRefused, UiText::Join::lines));
    // The message gives the number of all nodes tried but quotes six refusals at most: for nine
    // nodes it counts nine and lists the first six.
    throw ServiceError::dirAdminAuthFailed(UiText("directory.error.signInFailed", qsizetype(nodes.size()),
                                                  UiText::list(failures.mid(0, 6), UiText::Join::lines)));
}

// Returns the names of the first node that has any to offer; lists of several nodes are not
// merged. No value means that a node answered but only with hidden names or none, whereas an error
// means that no node could be listed.
QCoro::Task<std::optional<ACLPrincipals>>
LiveDirectoryService::fetchACLPrincipals(DirectorySession directory, QString odMaster, QString searchPath) {
    const QPointer<AuthSession> auth = m_auth;
    const QString preferredNode = directory.nodePath;
    // scutil and the Xsan configuration are read off the main thread.
    QFuture<QStringList> naming = QtConcurrent::run([odMaster, searchPath] {
        // Without a readable Xsan configuration the list still holds the loopback nodes, the
        // master, the search path and the host name.
        const std::optional<SystemDiscovery::LocalXsanConfig> config = SystemDiscovery::readLocalXsanConfig();
        return ldapNodeCandidatesFrom(config ? configURLHosts(config->configURLs) : QStringList(), odMaster, searchPath,
                                      SystemDiscovery::scutilHostName());
    });
    QStringList candidates = co_await naming;
    // The node the session is signed in to is asked first. It is removed before being put in front
    // so that it is not asked twice.
    if (preferredNode.startsWith(QLatin1String("/LDAPv3/"))) {
        candidates.removeAll(preferredNode);
        candidates.prepend(preferredNode);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Works on its own copy and compares by the rules of the locale without regard to case, so
    // "anna" and "Bob" sort as a reader expects and capitals do not all come first.
    auto sorted = [&collator](QStringList names) {
        std::sort(names.begin(), names.end(),
                  [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
        return names;
    };
    std::optional<UiText> failure; // the last node's that could not be listed
    bool answered = false;         // a node was listed, if with no names
    for (const QString& node : candidates) {
        if (!node.startsWith(QLatin1String("/LDAPv3/")))
            continue;
        // Declared inside the loop so that users read from a node whose group listing then fails
        // are not carried over to the next node.
        QStringList users, groups;
        try {
            // Named before the await: g++ 12 destroys a temporary of a co_await operand twice.
            const DirectorySession listed = directory.atNode(node);
            users = co_await dsclListNames(auth.data(), listed, QStringLiteral("/Users"));
            groups = co_await dsclListNames(auth.data(), listed, QStringLiteral("/Groups"));
        } catch (const ServiceError& e) {
            // A node that cannot be listed offers no names; its reason stands if no node answers.
            failure = e.message();
            continue;
        }
        // Set before the filter: a node that has only hidden names did answer, and an earlier or
        // later node's failure is then not raised.
        answered = true;
        users.removeIf(isHiddenPrincipal);
        groups.removeIf(isHiddenPrincipal);
        if (users.isEmpty() && groups.isEmpty())
            continue;
        // These two groups are offered even when the node does not list them, and are added before
        // sorting so that they take their place in the order. A node with users but no visible
        // groups offers just these.
        for (const QString& fixed : {QStringLiteral("staff"), QStringLiteral("admin")})
            if (!groups.contains(fixed))
                groups << fixed;
        co_return ACLPrincipals{sorted(users), sorted(groups)};
    }
    if (!answered && failure)
        throw ServiceError::readFailed(*failure);
    co_return std::nullopt;
}
