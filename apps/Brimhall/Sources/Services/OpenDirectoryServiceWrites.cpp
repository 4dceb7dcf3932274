// The directory client's writes: creating users and groups, enabling and disabling accounts, group members.
#include "Auth/AuthSession.h"
#include "Runner/DsclScript.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"
#include "Services/LiveHostServices.h"
#include "Services/OpenDirectoryService.h"
#include "Services/OpenDirectoryServiceFrame.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>

namespace OpenDirectoryService {

using namespace Frame;

namespace {

// Writes never go to a search node or the local node.
QString writeNode(const QString& nodePath) {
    // For "/Search" or "/Local/Default" the write goes to the LDAP node on this machine; a path
    // that starts with "/LDAPv3/" is used as it is.
    return nodePath.startsWith(QLatin1String("/LDAPv3/")) ? nodePath : QStringLiteral("/LDAPv3/127.0.0.1");
}

// Called before a name becomes part of a record path or a command, where a blank or a slash would
// change what the command addresses.
void requireValidName(const QString& name) {
    if (!isValidRecordName(name))
        throw ServiceError::createFailed(UiText("directory.error.badName", name));
}

// A step of a create: one root run of 8 seconds; the runner's refusals and time-out are thrown as they are.
QCoro::Task<PrivilegedRunner::Result> rootStep(QPointer<AuthSession> auth, QString node, DirAdminCredentials dirAdmin,
                                               QStringList command) {
    // Tested at each step, since the session may have gone while an earlier step was awaited.
    if (!auth)
        throw PrivilegedRunner::RunnerError::notAuthenticated();
    const std::optional<QByteArray> script = dsclInput(dirAdmin, command);
    // Returned as a failed result and not thrown, so runCreateSteps handles it like a step the
    // tool refused.
    if (!script)
        co_return toRunnerResult(unformedScript());
    PrivilegedRunner::Result run =
        co_await PrivilegedRunner::run(dsclTool(), dsclArgs(node), auth.data(), true, 8, script);
    // Comes before the result is handed back, because the callers ask runFailed right away and
    // must see the result after it was judged.
    judgeReports(run);
    co_return run;
}

// Splits at the blank that recordFromDict puts between values. Repeated blanks leave no empty
// value, and a missing attribute gives an empty list.
QStringList splitValues(const QString& joined) {
    return joined.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool saysDisabled(const DsclRecord& record) {
    return holdsDisabledMark(splitValues(record.value(QStringLiteral("AuthenticationAuthority"))));
}

// The session is tested before its root access, so a user who is signed out hears about that
// first.
void requireRootReady(const QPointer<AuthSession>& auth) {
    if (!auth || !auth->isAuthenticated())
        throw PrivilegedRunner::RunnerError::notAuthenticated();
    if (!auth->sudoReady())
        throw PrivilegedRunner::RunnerError::sudoNotReady();
}

// A record is only ever created where none stood: a create on an existing name would change that record, and
// undoing a failed one would then delete it.
QCoro::Task<void> requireAbsent(QString node, QString path, QPointer<AuthSession> auth, DirAdminCredentials dirAdmin) {
    // Only the record's name is read, as its existence is all that matters here.
    const std::optional<QByteArray> script =
        dsclInput(dirAdmin, {QStringLiteral("-read"), path, QStringLiteral("RecordName")});
    // Both conditions are needed: the read must have failed, and for this reason. A failure of any
    // other kind says nothing about whether the record exists.
    auto notFound = [](const PrivilegedRunner::Result& r) {
        return runFailed(r) && reportsStatus(r, QLatin1String("eDSRecordNotFound"));
    };
    PrivilegedRunner::Result read = toRunnerResult(co_await runDsclUnprivileged(node, script, 12));
    // Root is asked only when the user could not tell.
    if (runFailed(read) && !notFound(read)) {
        const std::optional<PrivilegedRunner::Result> root = co_await runDsclAsRootIfAllowed(node, script, auth, 12);
        // When no root run took place, the user's own failed read stays as the answer and supplies
        // the reason given below.
        if (root)
            read = *root;
    }
    // Three outcomes: a read that worked means the name is taken, "not found" lets the create go
    // on, and anything unclear stops it. Doubt counts as a refusal because runCreateSteps deletes
    // this path when a step fails.
    if (!runFailed(read))
        throw ServiceError::createFailed(UiText("directory.error.recordExists", path));
    if (!notFound(read))
        throw ServiceError::createFailed(UiText("directory.error.absenceUnconfirmed", path,
                                                failedRunMessage(read, secretsOf(dirAdmin, auth.data()))));
}

// A create step as the user reads it: the record, the attribute it writes, or the password.
UiText stepLabel(const QStringList& step) {
    // Must come first: the third word of a "-passwd" step is the password itself, which the line
    // below would put into the message.
    if (step.first() == QLatin1String("-passwd"))
        return UiText("od.password");
    // {"-create", path} is named by its path, and {"-create", path, "RealName", name} by
    // "RealName".
    return UiText::raw(step.size() >= 3 ? step[2] : step[1]);
}

// Runs a create's steps in order. The first failure ends them; once the first step has run, the record is then
// deleted again, and when that fails the error says which steps were written and which were not. `retry` may
// offer a replacement for a failed step.
QCoro::Task<void> runCreateSteps(QPointer<AuthSession> auth, QString node, DirAdminCredentials dirAdmin, QString path,
                                 QList<QStringList> steps, UiText fallback, const SecretMask& secrets,
                                 std::function<std::optional<QStringList>(const QStringList&)> retry) {
    // Tells whether the node may have been changed, and so whether there is anything to undo.
    bool written = false;
    // The failure is stored and dealt with after the loop because C++ does not allow co_await
    // inside a catch block, and the undo has to wait for a run.
    std::exception_ptr failure;
    qsizetype done = 0;       // steps that succeeded
    bool lastUnknown = false; // the failing step ran out of time: whether it wrote is not known
    for (const QStringList& step : steps) {
        try {
            const PrivilegedRunner::Result result = co_await rootStep(auth, node, dirAdmin, step);
            // Set as soon as a step comes back, even with a failure, since a failed command may
            // still have left something on the node.
            written = true;
            if (!runFailed(result)) {
                ++done;
                continue;
            }
            // A step gets one replacement at most. If that fails too, the error below still
            // reports the first attempt's result, which concerns the value the user chose.
            const std::optional<QStringList> replacement = retry(step);
            if (replacement) {
                const PrivilegedRunner::Result retried = co_await rootStep(auth, node, dirAdmin, *replacement);
                if (!runFailed(retried)) {
                    ++done;
                    continue;
                }
            }
            // Does not leave the coroutine here: the catch-all below stores it, so the undo still
            // takes place.
            throw ServiceError::createFailed(errorOr(result, fallback, secrets));
        } catch (const PrivilegedRunner::RunnerError& e) {
            // A run that timed out may have written; a refused one never started.
            lastUnknown = e.kind == PrivilegedRunner::RunnerError::Kind::timedOut;
            // A refusal at the first step leaves this false and nothing is undone; at a later step
            // it is already true and stays so.
            written = written || lastUnknown;
            failure = std::current_exception();
        } catch (...) {
            // Kept as the create's failure, raised below.
            failure = std::current_exception();
        }
        // Reached only after a failure, since a step that succeeds continues with the next one.
        break;
    }
    if (!failure)
        co_return;
    // Nothing reached the node, so the error goes on with its own type and text and no deletion is
    // tried.
    if (!written)
        std::rethrow_exception(failure);
    UiText reason;
    // A stored exception can be examined only by throwing it again; this takes its message for the
    // errors raised below.
    try {
        std::rethrow_exception(failure);
    } catch (const LocalizedError& e) {
        reason = e.message();
    } catch (...) {
        // A failure without words of its own: the undo's message names it by the create's own text.
        reason = fallback;
    }
    // With the directory administrator's own credentials: the local session may be gone (signed out).
    const QStringList remove{QStringLiteral("-delete"), path};
    const DirectorySession undoing{node, dirAdmin}; // named: g++ 12 destroys a braced co_await temporary twice
    const PrivilegedRunner::Result removed = co_await runDscl(auth.data(), undoing, remove);
    const bool nothingThere = runFailed(removed) && reportsStatus(removed, QLatin1String("eDSRecordNotFound"));
    // The record is not there, so nothing was left behind and the first error is the whole story.
    if (nothingThere)
        std::rethrow_exception(failure);
    if (runFailed(removed)) {
        QList<UiText> writtenSteps, notWritten;
        // With seven steps and a failure at index 3, steps 0 to 2 are listed as written and 3 to 6
        // as not written. If step 3 timed out it appears in neither list, because its effect is
        // unknown.
        for (qsizetype i = 0; i < steps.size(); ++i) {
            if (i < done)
                writtenSteps << stepLabel(steps[i]);
            else if (i > done || !lastUnknown)
                notWritten << stepLabel(steps[i]);
        }
        throw ServiceError::createFailed(UiText("directory.error.createNotUndone", reason, path,
                                                UiText::list(writtenSteps), UiText::list(notWritten),
                                                failedRunMessage(removed, secrets)));
    }
    // A clean undo is still a failed create: the caller gets the reason, and learns that the
    // record was removed again.
    throw ServiceError::createFailed(UiText("directory.error.createUndone", reason, path));
}

} // namespace

// Refuses line breaks, control characters, which include the tab, and format characters such as
// zero-width marks, which a reader would not see in the value. Empty text passes.
bool isWritableValue(const QString& value) {
    return std::none_of(value.begin(), value.end(), [](QChar c) {
        return TextRules::isLineBreak(c) || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
    });
}

// The message names the field and never the value, because the value may be a password.
void requireWritableValue(const UiText& label, const QString& value) {
    if (!isWritableValue(value))
        throw ServiceError::createFailed(UiText("directory.error.unwritableValue", label));
}

} // namespace OpenDirectoryService

// ---- The live service's writes ---------------------------------------------------------------------------------

using namespace OpenDirectoryService;
using namespace OpenDirectoryService::Frame;

// Checks the input, makes sure the name is free and then leaves the writing and any undo to
// runCreateSteps. It returns only when the whole account was written, and otherwise throws.
QCoro::Task<CreateUserOutcome> LiveDirectoryService::createUser(DirectorySession directory, QString shortName,
                                                                QString fullName, QString password, QString home,
                                                                QString primaryGroup, qint64 uid) {
    const QPointer<AuthSession> auth = m_auth;
    const QString nodePath = directory.nodePath;
    const DirAdminCredentials dirAdmin = directory.credentials;
    // All checks of the input come before the first await, so a bad value is refused without a
    // command being sent.
    requireValidName(shortName);
    requireWritableValue(UiText("od.fullName"), fullName);
    requireWritableValue(UiText("od.password"), password);
    requireWritableValue(UiText("od.col.home"), home);
    requireWritableValue(UiText("od.primaryGroup"), primaryGroup);
    requireValidHomePath(home);
    requireRootReady(auth);
    const QString path = QStringLiteral("/Users/") + shortName;
    co_await requireAbsent(nodePath, path, auth, dirAdmin);
    const QString create = QStringLiteral("-create");
    // The bare record comes first because the others write to it. The position of the words
    // matters too: stepLabel takes the third as the attribute's name.
    const QList<QStringList> steps{
        {create, path},
        {create, path, QStringLiteral("RealName"), fullName},
        {create, path, QStringLiteral("UniqueID"), QString::number(uid)},
        {create, path, QStringLiteral("PrimaryGroupID"), primaryGroup},
        {create, path, QStringLiteral("UserShell"), QStringLiteral("/bin/zsh")},
        {create, path, QStringLiteral("NFSHomeDirectory"), home},
        {QStringLiteral("-passwd"), path, password},
    };
    // Shared, because runCreateSteps receives its own copy of the retry function; through the
    // pointer that copy sets the flag in the same outcome that is returned here.
    auto outcome = std::make_shared<CreateUserOutcome>();
    const QStringList fallbackGroup{create, path, QStringLiteral("PrimaryGroupID"), QStringLiteral("20")};
    // A primary group the node refuses is replaced by group 20.
    const std::function<std::optional<QStringList>(const QStringList&)> retry =
        [outcome, fallbackGroup](const QStringList& step) -> std::optional<QStringList> {
        if (!step.contains(QStringLiteral("PrimaryGroupID")))
            return std::nullopt;
        // Set when the replacement is offered, before it has run. If group 20 is refused as well,
        // runCreateSteps throws and this outcome is never returned.
        outcome->primaryGroupFellBack = true;
        return fallbackGroup;
    };
    const UiText fallback("directory.error.createUserFailed");
    // The new user's password is added to the mask because it is part of a command whose output
    // may end up in an error message.
    const SecretMask secrets = secretsOf(dirAdmin, auth.data(), {password});
    co_await runCreateSteps(auth, nodePath, dirAdmin, path, steps, fallback, secrets, retry);
    co_return *outcome;
}

// Follows the same course as createUser, with no password and no value to fall back on, so there
// is no outcome to report: it either finishes or throws.
QCoro::Task<void> LiveDirectoryService::createGroup(DirectorySession directory, QString shortName, QString fullName,
                                                    qint64 gid) {
    const QPointer<AuthSession> auth = m_auth;
    const QString nodePath = directory.nodePath;
    const DirAdminCredentials dirAdmin = directory.credentials;
    requireValidName(shortName);
    requireWritableValue(UiText("od.fullName"), fullName);
    requireRootReady(auth);
    const QString path = QStringLiteral("/Groups/") + shortName;
    co_await requireAbsent(nodePath, path, auth, dirAdmin);
    const QString create = QStringLiteral("-create");
    // A group's own number is kept in PrimaryGroupID, the attribute from which groupFromRecord
    // reads the gid back.
    const QList<QStringList> steps{
        {create, path},
        {create, path, QStringLiteral("RealName"), fullName},
        {create, path, QStringLiteral("PrimaryGroupID"), QString::number(gid)},
    };
    // A real function that offers nothing, because calling an empty std::function would throw
    // std::bad_function_call at the first failed step.
    const std::function<std::optional<QStringList>(const QStringList&)> noRetry = [](const QStringList&) {
        return std::optional<QStringList>();
    };
    const UiText fallback("directory.error.createGroupFailed");
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());
    co_await runCreateSteps(auth, nodePath, dirAdmin, path, steps, fallback, secrets, noRetry);
}

// An account is disabled by one extra value in AuthenticationAuthority. Only that value is
// appended or deleted, so the others, which the account needs to sign in, stay in place.
QCoro::Task<void> LiveDirectoryService::setUserEnabled(DirectorySession directory, DirectoryUser user, bool enabled) {
    const QPointer<AuthSession> auth = m_auth;
    if (!auth || !auth->sudoReady())
        throw BackendError::sudoRequired();
    const DirAdminCredentials dirAdmin = directory.credentials;
    // Reading and writing use the same node, so the state that is tested is the state that gets
    // changed.
    const DirectorySession written = directory.atNode(writeNode(directory.nodePath));
    const QString path = QStringLiteral("/Users/") + user.shortName;
    const QString attribute = QStringLiteral("AuthenticationAuthority");
    const QString marker = QStringLiteral(";DisabledUser;");
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());
    // Command lists are built before each co_await: GCC 12 cannot keep a braced list across a suspension.
    const QStringList appendCommand{QStringLiteral("-append"), path, attribute, marker};
    const QStringList deleteCommand{QStringLiteral("-delete"), path, attribute, marker};

    // The state the write starts from, read whole; a read that fails fails the write before it starts.
    const bool disabled = saysDisabled(co_await dsclReadRecord(auth.data(), written, path));

    // An account that is already disabled is left alone, which keeps a second marker from being
    // appended.
    if (!enabled) {
        if (disabled)
            co_return;
        const PrivilegedRunner::Result append = co_await runDscl(auth.data(), written, appendCommand);
        if (runFailed(append))
            throw ServiceError::createFailed(errorOr(append, UiText("directory.error.disableFailed"), secrets));
        co_return;
    }

    if (!disabled)
        co_return;
    // The result is not judged here. The record read afterwards decides, and the result only
    // supplies the reason if the marker is still there.
    const PrivilegedRunner::Result remove = co_await runDscl(auth.data(), written, deleteCommand);
    const DsclRecord again = co_await dsclReadRecord(auth.data(), written, path);
    if (saysDisabled(again))
        throw ServiceError::createFailed(errorOr(remove, UiText("directory.error.enableFailed"), secrets));
    // Catches a deletion that emptied the attribute: the marker is gone, but so is everything the
    // account signs in with, which must not pass for success.
    if (splitValues(again.value(attribute)).isEmpty())
        throw ServiceError::createFailed(UiText("directory.error.authDataLost"));
}

// Brings the group to the wanted members but removes only names the caller manages. With ann, bob
// and cat in the group, ann and dan wanted, and ann, bob and dan managed, dan is added, bob is
// removed and cat stays.
QCoro::Task<MemberChangeOutcome> LiveDirectoryService::setGroupMembers(DirectorySession directory,
                                                                       QString groupShortName,
                                                                       QStringList memberShortNames,
                                                                       QStringList managedShortNames) {
    const QPointer<AuthSession> auth = m_auth;
    if (!auth || !auth->sudoReady())
        throw BackendError::sudoRequired();
    const DirAdminCredentials dirAdmin = directory.credentials;
    const DirectorySession written = directory.atNode(writeNode(directory.nodePath));
    const QString path = QStringLiteral("/Groups/") + groupShortName;
    const QString attribute = QStringLiteral("GroupMembership");
    const SecretMask secrets = secretsOf(dirAdmin, auth.data());

    // The members are read from the node now and not taken from the caller, whose picture of the
    // group may be out of date.
    const QStringList currentList = splitValues((co_await dsclReadRecord(auth.data(), written, path)).value(attribute));
    const QSet<QString> current(currentList.begin(), currentList.end());

    // Ordered so that the commands run in the order the caller gave the names.
    QStringList wanted;
    // Names are trimmed and repeats dropped, so the same member is not appended twice.
    for (const QString& name : memberShortNames)
        if (const QString n = name.trimmed(); !n.isEmpty() && !wanted.contains(n))
            wanted << n;
    QSet<QString> managed;
    for (const QString& name : managedShortNames)
        managed.insert(name.trimmed());

    QStringList additions;
    for (const QString& name : wanted)
        if (!current.contains(name))
            additions << name;
    // Every new name is checked before the first command, so a bad one leaves the group as it was.
    // Names to remove come from the record itself and are not checked.
    for (const QString& name : additions)
        requireValidName(name);
    QStringList removals;
    // The last test covers a record that lists a member twice: one command is sent for the name.
    for (const QString& name : currentList)
        if (!wanted.contains(name) && managed.contains(name) && !removals.contains(name))
            removals << name;

    MemberChangeOutcome outcome;
    // Both lists start full and lose a name only after its command succeeded, so the outcome is
    // right at whatever point the method returns.
    outcome.notAdded = additions;
    outcome.notRemoved = removals;
    for (const QString& name : additions) {
        const QStringList command{QStringLiteral("-append"), path, attribute, name};
        const PrivilegedRunner::Result r = co_await runDscl(auth.data(), written, command);
        // Returned and not thrown, because members already added stay added and the caller has to
        // learn which. No removal is tried after a failed addition.
        if (runFailed(r)) {
            outcome.failure = errorOr(r, UiText("directory.error.addMemberFailed", name), secrets);
            co_return outcome;
        }
        // The loop runs over the same names in the same order, so the first one left is always the
        // name just added.
        outcome.added << outcome.notAdded.takeFirst();
    }
    for (const QString& name : removals) {
        const QStringList command{QStringLiteral("-delete"), path, attribute, name};
        const PrivilegedRunner::Result r = co_await runDscl(auth.data(), written, command);
        // The name that failed and those after it stay in notRemoved, and the additions made
        // before are kept.
        if (runFailed(r)) {
            outcome.failure = errorOr(r, UiText("directory.error.removeMemberFailed", name), secrets);
            co_return outcome;
        }
        outcome.removed << outcome.notRemoved.takeFirst();
    }
    co_return outcome;
}

// Writes only what differs from the given user, one command at a time, and stops at the first
// failure. Nothing is undone; the outcome tells what was written and what was not.
QCoro::Task<UserEditOutcome> LiveDirectoryService::editUser(DirectorySession directory, DirectoryUser user,
                                                            UserEdit edit) {
    const QPointer<AuthSession> session = m_auth;
    const QString recordPath = QStringLiteral("/Users/") + user.shortName;
    const SecretMask secrets = secretsOf(directory.credentials, session.data(), {edit.newPassword.value_or(QString())});
    // The same default as in userFromRecord, so a user without a shell and an emptied field
    // compare as equal and no write follows.
    const QString newShell = edit.shell.isEmpty() ? QStringLiteral("/bin/zsh") : edit.shell;
    requireWritableValue(UiText("od.fullName"), edit.fullName);
    requireWritableValue(UiText("od.col.home"), edit.home);
    requireWritableValue(UiText("directory.field.shell"), newShell);
    requireWritableValue(UiText("directory.field.primaryGroupID"), edit.primaryGroupID);
    requireWritableValue(UiText("od.password"), edit.newPassword.value_or(QString()));
    QList<std::pair<QString, QString>> attributes;
    if (edit.fullName != user.fullName)
        attributes.append({QStringLiteral("RealName"), edit.fullName});
    // The path is checked only when it was changed, so an account with an unusual home can still
    // have its other fields edited.
    if (edit.home != user.home) {
        requireValidHomePath(edit.home);
        attributes.append({QStringLiteral("NFSHomeDirectory"), edit.home});
    }
    if (newShell != user.shell)
        attributes.append({QStringLiteral("UserShell"), newShell});
    // Compared as text, so "020" in place of "20" counts as a change. A placeholder for a group
    // that was not read stays out of the write as long as it is left untouched.
    if (edit.primaryGroupID != user.primaryGroup) {
        if (!parseSignedDecimal(edit.primaryGroupID))
            throw ServiceError::createFailed(UiText("directory.error.badPrimaryGroup", edit.primaryGroupID));
        attributes.append({QStringLiteral("PrimaryGroupID"), edit.primaryGroupID});
    }
    // An empty password field means that the password is to stay as it is.
    const bool passwordGiven = edit.newPassword && !edit.newPassword->isEmpty();
    UserEditOutcome outcome;
    if (attributes.isEmpty() && !passwordGiven) {
        outcome.unchanged = true;
        co_return outcome;
    }
    // The two lists run in parallel: names[i] is what commands[i] writes. They must be filled
    // together, or the outcome would name the wrong fields.
    QList<QStringList> commands;
    QList<UiText> names;
    for (const auto& [attribute, value] : attributes) {
        commands.append({QStringLiteral("-create"), recordPath, attribute, value});
        names << UiText::raw(attribute);
    }
    if (passwordGiven) {
        commands.append({QStringLiteral("-passwd"), recordPath, *edit.newPassword});
        names << UiText("od.password");
    }
    for (qsizetype i = 0; i < commands.size(); ++i) {
        const PrivilegedRunner::Result result = co_await runDscl(session.data(), directory, commands[i]);
        if (runFailed(result)) {
            outcome.failure = errorOr(result, UiText("directory.error.updateUserFailed"), secrets);
            // Takes the failed command and all after it: with three commands and a failure at the
            // second, one name is written and two are not.
            outcome.notWritten = names.mid(i);
            break;
        }
        outcome.written << names[i];
    }
    co_return outcome;
}
