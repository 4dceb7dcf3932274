// Creating or joining a SAN through xsanctl, and recording the SAN identity beside Xsan's own files.
#include "Services/LiveXsanBackend.h"

#include "Auth/AuthSession.h"
#include "Platform/PlatformError.h"
#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Services/BackendError.h"
#include "Services/RootFileWriter.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanCLI.h"
#include "Services/XsanOutputParser.h"
#include "Services/XsanRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cstdlib>
#include <plist/plist.h>

using XsanOutputParser::xsanctlFailureMessage;

namespace {

// Creates or joins a SAN by running xsanctl as root, and places the SAN's identity as a property
// list in Xsan's preferences folder. createSan and joinSan take the same course: sudo check, tool
// lookup, name check, secret mask, one root run, then requireSuccess with that mask. applySANInfo
// runs no xsanctl: it hands the info to SystemDiscovery, encodes it, stages the bytes in a private
// folder and has a root shell script copy them into place. Refusals and failed runs leave as
// exceptions.
constexpr double kSanTimeout = 180;
constexpr double kCopyTimeout = 10;

const QString kInstalledPlist = QStringLiteral("/Library/Preferences/Xsan/Tolvane.plist");

// The name follows the subcommand as a bare argument, where a leading dash could be read as an
// option. Trimming comes first, so " -x" is refused as well, and " media " goes on as "media".
QString validSanName(const QString& raw) {
    const QString name = raw.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('-')))
        throw BackendError::operationFailed(UiText("san.error.nameInvalid"));
    return name;
}

// Writes each field as a UTF-8 string value. An empty field keeps its key with an empty string, so
// the set of keys does not depend on the input.
QByteArray sanInfoPlist(const SANInfo& info) {
    plist_t dict = plist_new_dict();
    // Holds pointers into info, not copies, so the table must not outlive this call.
    const std::pair<const char*, const QString*> entries[] = {
        {"Name", &info.name},
        {"AdminName", &info.adminName},
        {"AdminEmail", &info.adminEmail},
        {"MetadataNetwork", &info.metadataNetwork},
        {"ODMaster", &info.odMaster},
        {"ODSearchPath", &info.odSearchPath},
    };
    // The dictionary takes ownership of each new string node, so freeing the dictionary is enough.
    for (const auto& [key, value] : entries)
        plist_dict_set_item(dict, key, plist_new_string(value->toUtf8().constData()));
    // Stays null when the encoding fails; that, not a return code, is what the test below goes by.
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(dict, &xml, &length);
    // Freed before the test, so the throw leaves no dictionary behind.
    plist_free(dict);
    if (!xml)
        throw BackendError::operationFailed(UiText("san.error.plistEncoding"));
    // Copies the bytes, which lets libplist's own buffer be released before the return.
    QByteArray bytes(xml, qsizetype(length));
    plist_to_xml_free(xml);
    return bytes;
}

// The staging copy lives in a folder only this user can enter, removed with the object.
class StagingFolder {
public:
    StagingFolder() {
        // mkdtemp replaces the X's in this buffer, so it must be writable, and afterwards it holds
        // the real path.
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tolvane-san-XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            throw BackendError::operationFailed(UiText("error.tempFolder", QDir::tempPath()));
        m_path = QFile::decodeName(pattern);
    }
    ~StagingFolder() { QDir(m_path).removeRecursively(); }
    // A copy would remove the same folder when it died, while the other object still pointed to
    // it.
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    QString file(const QString& name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
};

} // namespace

using TextRules::shellQuote;

QCoro::Task<void> LiveXsanBackend::createSan(CreateSanMasterSpec spec) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    const QString sanName = validSanName(spec.sanName);

    // xsanctl takes the password only as an argument; nothing here logs or shows this vector.
    const SecretMask secrets = secretsOf({spec.directoryAdminPassword});
    // The other values are trimmed, but the password goes in as typed, since spaces may belong to
    // it.
    const QStringList arguments{QStringLiteral("createSan"),
                                sanName,
                                QStringLiteral("createMaster"),
                                QStringLiteral("--cert-auth-name"),
                                spec.certAuthName.trimmed(),
                                QStringLiteral("--cert-admin-email"),
                                spec.certAdminEmail.trimmed(),
                                QStringLiteral("--user"),
                                spec.directoryAdminFullName.trimmed(),
                                QStringLiteral("--account"),
                                spec.directoryAdminAccount.trimmed(),
                                QStringLiteral("--pass"),
                                spec.directoryAdminPassword};
    const PrivilegedRunner::Result result = co_await runAsRoot(xsanctl, arguments, kSanTimeout);
    requireSuccess(result, secrets);
}

QCoro::Task<void> LiveXsanBackend::joinSan(JoinSanReplicaSpec spec) {
    requireSudo();
    const QString xsanctl = requireTool(XsanCLI::xsanctlPath());
    const QString sanName = validSanName(spec.sanName);

    // Two passwords travel in this command, so both must be in the mask.
    const SecretMask secrets = secretsOf({spec.controllerPassword, spec.directoryAdminPassword});
    // The controller's options stand before createReplica and the directory's after it. Each
    // password has its own option: --controller-pass for the controller, --pass for the directory
    // administrator.
    const QStringList arguments{QStringLiteral("joinSan"),
                                sanName,
                                QStringLiteral("--controller-name"),
                                spec.controllerName.trimmed(),
                                QStringLiteral("--controller-user"),
                                spec.controllerUser.trimmed(),
                                QStringLiteral("--controller-pass"),
                                spec.controllerPassword,
                                QStringLiteral("createReplica"),
                                QStringLiteral("--master"),
                                spec.odMaster.trimmed(),
                                QStringLiteral("--account"),
                                spec.directoryAdminAccount.trimmed(),
                                QStringLiteral("--pass"),
                                spec.directoryAdminPassword};
    const PrivilegedRunner::Result result = co_await runAsRoot(xsanctl, arguments, kSanTimeout);
    requireSuccess(result, secrets);
}

QCoro::Task<void> LiveXsanBackend::applySANInfo(SANInfo info) {
    // Runs ahead of the checks, so it has already happened when a missing sudo session or folder
    // makes this method throw.
    SystemDiscovery::persistSANInfo(info);
    const QString xsanFolder = Platform::systemPath(QStringLiteral("/Library/Preferences/Xsan"));
    // Not written is said, never passed over: the SAN would go on without its identity file.
    if (!m_auth || !m_auth->sudoReady())
        throw BackendError::sudoRequired();
    // The folder has to exist beforehand; it is not created here.
    if (!QFileInfo(xsanFolder).isDir())
        throw BackendError::operationFailed(UiText("san.error.noXsanFolder", kInstalledPlist));

    const QByteArray bytes = sanInfoPlist(info);
    // Must live until the root run has ended, because the script reads the staged file. As a local
    // of the coroutine it survives the co_await.
    const StagingFolder staging;
    const QString stagingFile = staging.file(QStringLiteral("tolvane-san.plist"));
    // QSaveFile gives the file its final name only on commit, and a short write counts as a
    // failure, so the script gets a complete file.
    QSaveFile file(stagingFile);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Platform::PlatformError(file.errorString());

    // Root puts the file in place the one safe way: inside the folder held from here on, copied into a stage
    // folder there, then renamed.
    const RootFileWriter::HeldDestination held = RootFileWriter::heldOrRaise(RootFileWriter::holdFolder(xsanFolder));
    const QString name = RootFileWriter::fileNameOf(kInstalledPlist);
    // Stops the script at its first failing command, so a failed copy is not followed by the
    // placing lines.
    QStringList lines{QStringLiteral("set -e")};
    // The paths and the name are quoted as literals, while $stage stands in double quotes for bash
    // to expand when the line runs.
    lines << RootFileWriter::prepareLines()
          << shellQuote(Platform::systemPath(QStringLiteral("/bin/cp"))) + QLatin1Char(' ') + shellQuote(stagingFile) +
                 QStringLiteral(" \"$stage\"/") + shellQuote(name)
          << RootFileWriter::placeLines(shellQuote(name), shellQuote(name), QStringLiteral("644"), QString(),
                                        RootFileWriter::Existing::replaceRegularFile,
                                        RootFileWriter::folderOf(kInstalledPlist));
    const QStringList arguments{QStringLiteral("-c"), lines.join(QLatin1Char('\n'))};
    const QString bash = Platform::systemPath(QStringLiteral("/bin/bash"));
    // The held folder's descriptor goes along with the run, and held stays alive past it for the
    // check below.
    const PrivilegedRunner::Result result =
        co_await runAsRoot(bash, arguments, kCopyTimeout, std::nullopt, held.folder->descriptor());
    // A script that failed without error output gets a message naming the target file; otherwise
    // the message is built from the result.
    if (result.exitCode != 0) {
        const QString error = result.stderrText.trimmed();
        throw BackendError::operationFailed(error.isEmpty() ? UiText("error.writeFailed", kInstalledPlist)
                                                            : xsanctlFailureMessage(result));
    }
    // Exit status 0 is not taken as proof: the placed file is checked through the same held
    // folder.
    if (const std::optional<UiText> failure =
            RootFileWriter::checkPlaced(held, name, RootFileWriter::folderOf(kInstalledPlist), QString()))
        throw BackendError::operationFailed(*failure);
}
