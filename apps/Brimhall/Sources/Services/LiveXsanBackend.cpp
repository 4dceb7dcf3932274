/*
 * Drives the Xsan command-line tools for the application: it gathers a snapshot of volumes, LUNs
 * and deployment state, and writes LUN labels. A refresh starts from what can be read locally,
 * then lays the answers of slapconfig, xsanctl and cvlabel over it; a tool that fails there
 * becomes a log entry or status in the snapshot, not an exception. Labelling works the other way
 * round: it needs a session with sudo ready, checks the whole batch before writing and raises
 * BackendError when a check or cvlabel refuses. Blocking parsing and probing run on the thread
 * pool, while root runs go through runAsRoot with the shared session.
 */
#include "Services/LiveXsanBackend.h"

#include "Auth/AuthSession.h"
#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Platform/SystemRoot.h"
#include "Runner/TextRules.h"
#include "Runner/ToolFailure.h"
#include "Services/BackendError.h"
#include "Services/CvlabelParser.h"
#include "Services/RootFileWriter.h"
#include "Services/SystemDiscovery.h"
#include "Services/XsanCLI.h"
#include "Services/XsanOutputParser.h"
#include "Services/XsanRules.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>

using XsanOutputParser::combinedOutput;
using XsanOutputParser::friendlyCvlabelError;
using XsanOutputParser::xsanctlFailureMessage;

namespace {

using TextRules::hasControlCharacter;
using TextRules::prefixCharacters;

UiText t(const char* key) {
    return UiText(key);
}

// Seconds since 1970 as the shortest decimal text of the double.
QString unixTimeText() {
    // The milliseconds are divided as a double, so 1700000000123 becomes "1700000000.123". Used in
    // an entry's key, it gives each successful refresh an entry of its own.
    return QString::number(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0, 'g', QLocale::FloatingPointShortest);
}

// A text as part of an entry's id: its data (keys, parameters, raw values) hashed, never a rendering, where two texts
// may read alike in one language.
QString idText(const UiText& text) {
    // The fixed seed 0 keeps the hash of one text the same from call to call, so a failure that
    // recurs unchanged yields the same key.
    return QString::number(qHash(text, 0), 16);
}

SANLogEntry makeEntry(const QString& idKey, SANLogSeverity severity, const UiText& source, const UiText& title,
                      const UiText& detail, SANAsset asset) {
    SANLogEntry entry;
    // The id comes from the key alone, not from title or detail. The caller therefore decides
    // through the key whether two entries count as the same one.
    entry.id = SystemDiscovery::stableID(idKey);
    entry.timestamp = QDateTime::currentDateTime();
    entry.severity = severity;
    entry.source = source;
    entry.title = title;
    entry.detail = detail;
    entry.relatedAsset = asset;
    return entry;
}

SANLogEntry lunEntry(const QString& idKey, SANLogSeverity severity, const UiText& title, const UiText& detail) {
    return makeEntry(idKey, severity, t("log.source.lun"), title, detail, SANAsset::luns);
}

// Joins the trimmed output and error output of a run, output first, leaving out an empty one.
// *present tells "said nothing" from "answered": with keepEmptyAsText false, a run that printed
// only blanks sets it to false and the caller keeps its value unset.
QString textOfRun(const PrivilegedRunner::Result& r, bool keepEmptyAsText, bool* present) {
    QStringList parts;
    for (const QString& s : {r.stdoutText.trimmed(), r.stderrText.trimmed()})
        if (!s.isEmpty())
            parts << s;
    const QString text = parts.join(QLatin1Char('\n'));
    *present = keepEmptyAsText || !text.isEmpty();
    return text;
}

// A path counts as mounted when it is a mount point: its device differs from its parent's, or the mount
// table lists it. A plain folder under "/Volumes" would otherwise report the boot disk's size.
bool isMountPoint(const QString& platformPath, const QStringList& mountTable) {
    // The table is searched with the platform's own name, before the path is mapped under the
    // system root for stat.
    if (mountTable.contains(platformPath))
        return true;
    const QString path = Platform::systemPath(platformPath);
    struct stat self {};
    struct stat parent {};
    // A path that cannot be examined, or whose parent cannot, counts as not mounted, so no size is
    // read for it.
    if (::stat(QFile::encodeName(path).constData(), &self) != 0)
        return false;
    const QString parentPath = QFileInfo(path).absolutePath();
    if (::stat(QFile::encodeName(parentPath).constData(), &parent) != 0)
        return false;
    // For /Volumes/San1 this compares the device of San1 with that of /Volumes: equal numbers mean
    // a plain folder on the same file system.
    return self.st_dev != parent.st_dev;
}

// Every label and device path of a batch, checked before anything is run against a disk.
void validateAssignments(const QList<LUNLabelAssignment>& labels) {
    // The anchored pattern must cover the whole path, so a blank inside it is refused; a blank
    // would split the field in the label list. Control characters need the separate test below,
    // since many of them are not white space and would pass \S.
    static const QRegularExpression deviceRule(QRegularExpression::anchoredPattern(QStringLiteral("/dev/[^\\s]+")),
                                               QRegularExpression::UseUnicodePropertiesOption);
    for (const LUNLabelAssignment& a : labels) {
        if (const std::optional<UiText> refusal = XsanRules::lunLabelRefusal(a.label))
            throw BackendError::operationFailed(*refusal);
        if (!deviceRule.match(a.devicePath).hasMatch() || hasControlCharacter(a.devicePath))
            throw BackendError::operationFailed(UiText("lun.error.badDevice", a.devicePath));
    }
    // Two disks with one label would leave the SAN unable to tell them apart.
    QHash<QString, QString> firstSpelling;
    QStringList repeated;
    for (const LUNLabelAssignment& a : labels) {
        // Labels are compared without regard to case, and each clash is reported once in its first
        // spelling: San1, SAN1 and san1 share the key "san1" and give the single entry San1.
        const QString key = a.label.toLower();
        if (!firstSpelling.contains(key))
            firstSpelling.insert(key, a.label);
        else if (!repeated.contains(firstSpelling.value(key)))
            repeated << firstSpelling.value(key);
    }
    if (!repeated.isEmpty())
        throw BackendError::operationFailed(UiText("lun.error.duplicateLabels", repeated));
}

// The label list handed to cvlabel, in a folder only this user can enter; removed with the object, whatever
// way the operation ends.
class LabelListFile {
public:
    explicit LabelListFile(const QByteArray& contents) {
        // mkdtemp replaces the X characters in place, so the pattern must be a writable buffer,
        // and the folder's real name is read back from it afterwards. The folder is created with
        // access for its owner only; root can still read the list.
        QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/tolvane-cvlabels-XXXXXX"));
        if (!::mkdtemp(pattern.data()))
            throw BackendError::operationFailed(UiText("error.tempFolder", QDir::tempPath()));
        m_folder = QFile::decodeName(pattern);
        m_path = m_folder + QStringLiteral("/tolvane-cvlabels-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".txt");
        QSaveFile file(m_path);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
            // The destructor does not run for an object whose constructor throws, so the folder is
            // removed here by hand. The reason is copied first, while the file object still holds
            // it.
            const QString reason = file.errorString();
            QDir(m_folder).removeRecursively();
            throw BackendError::operationFailed(UiText::raw(reason));
        }
    }
    ~LabelListFile() { QDir(m_folder).removeRecursively(); }
    // A copy would remove the same folder a second time, or while the other object still needs it.
    LabelListFile(const LabelListFile&) = delete;
    LabelListFile& operator=(const LabelListFile&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_folder;
    QString m_path;
};

// cvlabel's unusable mark on the device's own listing line, or on that of its rdisk/disk twin.
bool listsDeviceUnusable(const QString& listing, const QString& devicePath) {
    // The pattern takes the device up to the first blank and the names are compared whole, so
    // /dev/rdisk2 is not found in a line for /dev/rdisk20.
    static const QRegularExpression devicePattern(QStringLiteral("^/dev/\\S+"));
    QStringList names{devicePath};
    names += CvlabelParser::deviceAliases(devicePath);
    for (const QString& raw : TextRules::splitLines(listing)) {
        const QString line = raw.trimmed();
        const QString device = devicePattern.match(line).captured(0);
        // By cvlabel's mark closing the line, never the word inside a label or an inquiry.
        if (!device.isEmpty() && names.contains(device) && CvlabelParser::isUnusableDeviceLine(line))
            return true;
    }
    return false;
}

} // namespace

LiveXsanBackend::LiveXsanBackend(AuthSession* auth) : m_auth(auth) {}

std::shared_ptr<XsanBackend> LiveXsanBackend::create(AuthSession* auth) {
    return std::make_shared<LiveXsanBackend>(auth);
}

// MARK: - Frame

void LiveXsanBackend::requireSudo() const {
    // A session that is absent is treated like one without sudo, so the methods that call this
    // first can use m_auth afterwards.
    if (!m_auth || !m_auth->sudoReady())
        throw BackendError::sudoRequired();
}

QString LiveXsanBackend::requireTool(const std::optional<QString>& path) {
    if (!path)
        throw BackendError::toolchainMissing();
    return *path;
}

// Turns a nonzero exit code into a BackendError; the secrets go along to the function that words
// the message. The labelling methods do not use it, because they try further forms after a failure
// and word cvlabel's errors differently.
void LiveXsanBackend::requireSuccess(const PrivilegedRunner::Result& result, const SecretMask& secrets) {
    if (result.exitCode != 0)
        throw BackendError::operationFailed(xsanctlFailureMessage(result, secrets));
}

SecretMask LiveXsanBackend::secretsOf(const QStringList& secrets) const {
    return SecretMask(m_auth, secrets);
}

// The parameters are taken by value because the coroutine suspends during the run: references to a
// caller's temporaries could be gone when it resumes. A RunnerError passes through to the caller,
// and a nonzero exit code is an ordinary result that the caller must check.
QCoro::Task<PrivilegedRunner::Result> LiveXsanBackend::runAsRoot(QString executable, QStringList arguments,
                                                                 double timeout, std::optional<QByteArray> extraInput,
                                                                 int workingFolder) {
    co_return co_await PrivilegedRunner::run(executable, arguments, m_auth, true, timeout, extraInput, workingFolder);
}

// MARK: - Snapshot refresh

QCoro::Task<SnapshotData> LiveXsanBackend::refreshSnapshot() {
    // The local snapshot is the base for everything that follows, and the later steps replace only
    // what they could read. A refused or failed tool therefore leaves the locally found volumes in
    // place.
    SnapshotData snapshot = co_await QtConcurrent::run([] { return SystemDiscovery::collectLocalSnapshot(); });

    const HostDeploymentStatus deployment = co_await probeHostDeployment();
    snapshot.deployment = deployment;
    snapshot.computers = applyDeployment(snapshot.computers, deployment);

    // Without the toolchain the result is the local snapshot with its deployment state; neither
    // the volume listing nor the LUN scan is tried.
    if (!XsanCLI::isToolchainAvailable())
        co_return snapshot;

    if (const auto xsanctl = XsanCLI::xsanctlPath()) {
        // The listing is tried even without sudo, which is why it calls the runner directly and
        // not through runAsRoot. The flag is kept from before the run, since the session may
        // change while this coroutine is suspended.
        const bool asRoot = m_auth->sudoReady();
        const QStringList arguments{QStringLiteral("list")};
        std::optional<PrivilegedRunner::Result> result;
        // Stays empty when the listing was read, and also when xsanctl refused an unprivileged
        // run. When set, it ends up both in the log and in volumeListingFailure.
        std::optional<UiText> failure;
        try {
            result = co_await PrivilegedRunner::run(*xsanctl, arguments, m_auth, asRoot, kListTimeout);
        } catch (const PrivilegedRunner::RunnerError& error) {
            failure = error.message();
        }
        if (!result) {
            // The runner's refusal or time-out is the failure.
        } else if (result->exitCode != 0) {
            // As the user the listing is refused by design; as root a refusal means the states are not known.
            if (asRoot)
                failure = xsanctlFailureMessage(*result);
        } else if (result->outputUndecodable) {
            // Bytes that are no text are no listing, least of all an empty one.
            failure = UiText("error.outputUndecodable", QStringLiteral("xsanctl list"));
        } else if (result->stdoutText.trimmed().isEmpty() && !result->stderrText.trimmed().isEmpty()) {
            // Error output is never a listing.
            failure = xsanctlFailureMessage(*result);
        } else if (result->stdoutText.trimmed().isEmpty()) {
            // xsanctl heads every listing, an empty SAN's too: nothing at all is a run that read nothing, and
            // taken as a listing it would show every volume stopped.
            failure = UiText("error.emptyListing", QStringLiteral("xsanctl list"));
        } else {
            const QString listing = result->stdoutText;
            // Futures are held in a variable: a capturing lambda inside a co_await expression is destroyed
            // twice by some compilers.
            QFuture<VolumeListing> parsing = QtConcurrent::run([listing] { return readListedVolumes(listing); });
            const VolumeListing listed = co_await parsing;
            // One unexpected line is enough to reject the whole listing, so a partly understood
            // output never changes the state of a volume.
            if (!listed.diagnostics.isEmpty()) {
                failure = ToolFailure::describe(prefixCharacters(listed.diagnostics.join(QLatin1Char('\n')), 800));
            } else {
                // A valid listing without volumes leaves the local list untouched.
                if (!listed.volumes.isEmpty())
                    snapshot.volumes = mergeVolumes(listed.volumes, snapshot.volumes);
                // What was read, one volume a line in the interface language, not the tool's English.
                QList<UiText> read;
                for (const XsanVolume& volume : listed.volumes)
                    read << UiText("log.volumes.item", volume.name, UiText::fromKey(titleKey(volume.state)));
                // New entries go to the front of the log, here and in the LUN scan.
                snapshot.logs.prepend(makeEntry(
                    QStringLiteral("op:xsanctl-list:") + unixTimeText(), SANLogSeverity::info, t("log.source.volume"),
                    t("log.volumes.refreshed"), UiText::list(read, UiText::Join::lines), SANAsset::volumes));
            }
        }
        if (failure) {
            snapshot.logs.prepend(makeEntry(QStringLiteral("op:xsanctl-err:") + idText(*failure),
                                            SANLogSeverity::warning, t("log.source.volume"),
                                            t("log.volumes.refreshFailed"), *failure, SANAsset::volumes));
            snapshot.volumeListingFailure = failure;
        }
    }

    // The scan also writes its status and log entries into the snapshot it is given. The reference
    // stays valid because this coroutine's frame, which owns the snapshot, is kept until the scan
    // has finished.
    snapshot.luns = co_await fetchLUNsFromCvlabel(snapshot);

    // The configurations' membership again, now that the pools can refer to real LUNs.
    auto membership = QtConcurrent::run([volumes = snapshot.volumes, luns = snapshot.luns]() mutable {
        // The work is done on captured copies, so the pool thread never touches the snapshot
        // itself. Volumes known only from configuration are added first, so that the membership
        // step finds them too.
        volumes = SystemDiscovery::ensureVolumesFromConfigs(volumes);
        SystemDiscovery::applyVolumeConfigMembership(volumes, luns);
        return std::make_pair(volumes, luns);
    });
    const auto applied = co_await membership;
    snapshot.volumes = applied.first;
    snapshot.luns = markSharedLabels(applied.second);
    co_return snapshot;
}

QList<XsanLUN> LiveXsanBackend::markSharedLabels(QList<XsanLUN> luns) {
    // A first pass collects the devices for each trimmed, lower-case label, and a second writes
    // the notes. With "Data1" on /dev/rdisk2 and "data1" on /dev/rdisk3, both fall under "data1"
    // and both LUNs name the two devices.
    QHash<QString, QStringList> devicesByLabel;
    for (const XsanLUN& lun : std::as_const(luns))
        if (lun.isLabeled && !lun.label.trimmed().isEmpty())
            devicesByLabel[lun.label.trimmed().toLower()].append(lun.devicePath);
    for (XsanLUN& lun : luns) {
        if (!lun.isLabeled)
            continue;
        // A LUN marked as labelled but with a blank label was not collected, so the lookup gives
        // an empty list and it gets no note.
        const QStringList devices = devicesByLabel.value(lun.label.trimmed().toLower());
        if (devices.size() < 2)
            continue;
        const UiText shared("lun.note.labelShared", lun.label.trimmed(), devices.join(QStringLiteral(", ")));
        // A note already on the LUN is kept, and the warning is added on a line of its own.
        lun.note = lun.note ? UiText::list({*lun.note, shared}, UiText::Join::lines) : shared;
    }
    return luns;
}

QCoro::Task<HostDeploymentStatus> LiveXsanBackend::probeHostDeployment() {
    // These three carry what the root runs found into the probe. An unset style or listSan tells
    // the probe that there is no privileged answer, which is different from an answer reporting a
    // failure.
    std::optional<QString> style;
    std::optional<UiText> styleFailure;
    std::optional<ProcessTimeout::Result> listSan;
    // A root run that timed out is what the probe came to; one refused before it started (the session went
    // meanwhile) leaves the probe as it is without privileges.
    const auto ranOut = [](const PrivilegedRunner::RunnerError& error) {
        return error.kind == PrivilegedRunner::RunnerError::Kind::timedOut;
    };
    if (m_auth->sudoReady()) {
        const QString slapconfig = Platform::systemPath(QStringLiteral("/usr/sbin/slapconfig"));
        const QStringList styleArguments{QStringLiteral("-getstyle")};
        try {
            const auto r = co_await runAsRoot(slapconfig, styleArguments, kStyleTimeout);
            // An empty answer from slapconfig leaves style unset, so it is not taken for the name
            // of a style.
            bool present = false;
            const QString text = textOfRun(r, false, &present);
            if (present)
                style = text;
        } catch (const PrivilegedRunner::RunnerError& error) {
            if (ranOut(error))
                styleFailure = error.message();
        }
        if (const auto xsanctl = XsanCLI::xsanctlPath()) {
            const QStringList listSanArguments{QStringLiteral("listSan")};
            try {
                const auto r = co_await runAsRoot(*xsanctl, listSanArguments, kListSanTimeout);
                listSan =
                    ProcessTimeout::Result{r.exitCode, r.stdoutText, r.stderrText, r.timedOut, r.outputUndecodable};
            } catch (const PrivilegedRunner::RunnerError& error) {
                // A time-out is handed on as a result with exit code -1, the time-out flag set and
                // the message as error output, so the probe can judge it together with ordinary
                // results.
                if (ranOut(error))
                    listSan = ProcessTimeout::Result{-1, QString(), error.message().render(), true, false};
            }
        }
    }
    QFuture<HostDeploymentStatus> probe =
        QtConcurrent::run([style, listSan] { return SystemDiscovery::probeDeployment(style, listSan); });
    HostDeploymentStatus status = co_await probe;
    // The probe has no argument for a style query that timed out, so its verdict is replaced
    // afterwards: the directory state is unknown, with the time-out as its detail.
    if (styleFailure) {
        status.od = HostDeploymentStatus::ODStatus::unknown;
        status.odDetail = *styleFailure;
    }
    co_return status;
}

QList<XsanComputer> LiveXsanBackend::applyDeployment(QList<XsanComputer> computers,
                                                     const HostDeploymentStatus& deployment) {
    // Only the entry for this machine is changed, found by its id, since the probe says nothing
    // about other computers.
    const QUuid localID = SystemDiscovery::stableID(QStringLiteral("computer:local"));
    for (XsanComputer& computer : computers) {
        if (computer.id != localID)
            continue;
        if (deployment.mds == HostDeploymentStatus::MDSStatus::controller) {
            computer.role = RoleKind::primaryMDC;
            computer.status = ComputerStatus::online;
            // The note is rewritten in both cases, so a note from the earlier local collection
            // does not remain beside the new role.
            if (deployment.listedSanName)
                computer.note = UiText("computer.note.san", *deployment.listedSanName);
            else
                computer.note.reset();
        } else {
            computer.role = RoleKind::undeployed;
            computer.status = ComputerStatus::warning;
            computer.note = deployment.mdsDetail;
        }
    }
    return computers;
}

LiveXsanBackend::VolumeListing LiveXsanBackend::readListedVolumes(const QString& listing) {
    const QString hostName = SystemDiscovery::scutilHostName();
    std::optional<QStringList> mountTable; // read once, when a volume needs it
    // The shapes xsanctl prints, and nothing else: headers, "NAME - STATE" or "NAME STATE" with a known state
    // or a mount path (read whole: a path may hold blanks), and the one line of an empty SAN. The tool's
    // diagnostics ("Unable to contact …", "Permission denied", "No such volume") share its output; read as
    // volumes they would get Start and Stop buttons that run xsanctl as root.
    static const QRegularExpression header(
        QStringLiteral("^(volumes?( list)?:?|name\\s+(state|status)|no volumes( are)? configured\\.?)$"),
        QRegularExpression::CaseInsensitiveOption);
    // Exactly one of groups 2 to 4 takes part in a match: 2 is a stopped state, 3 a started one, 4
    // a mount path. "San1 - stopped" fills group 2, "San1 started, not mounted" group 3, and "San1
    // /Volumes/My San" group 4 with the blank kept.
    static const QRegularExpression volumeLine(
        QStringLiteral("^([A-Za-z][A-Za-z0-9._-]*)(?:[ \\t]+-[ \\t]+|[ \\t]+)(?:(not mounted(?: \\(stopped\\))?|"
                       "stopped(?:, unmounted)?|unmounted)|(started, not mounted|started|mounted)|(/.*))$"),
        QRegularExpression::CaseInsensitiveOption);

    const auto isHeader = [](const QString& line) {
        // A heading such as "Name /path" also fits the pattern for volumes; the check for the word
        // "name" keeps it from becoming a volume.
        return line.startsWith(QLatin1Char('#')) || header.match(line).hasMatch() ||
               volumeLine.match(line).captured(1).compare(QLatin1String("name"), Qt::CaseInsensitive) == 0;
    };
    const TextRules::ShapedLines read = TextRules::readByShape(listing, [&isHeader](const QString& line) {
        if (isHeader(line))
            return true;
        const QRegularExpressionMatch match = volumeLine.match(line);
        // A name must have at least two characters and pass the same rule as volume names
        // elsewhere. Lines that fail are left to the diagnostics, and these make refreshSnapshot
        // reject the listing.
        return match.hasMatch() && match.captured(1).size() >= 2 && !XsanRules::volumeNameRefusal(match.captured(1));
    });

    VolumeListing result;
    result.diagnostics = read.diagnostics;
    for (const QString& line : read.lines) {
        if (isHeader(line))
            continue;
        const QRegularExpressionMatch match = volumeLine.match(line);
        const QString name = match.captured(1);

        XsanVolume volume;
        volume.id = SystemDiscovery::stableID(QStringLiteral("volume:") + name);
        volume.name = name;
        // The listing gives a name with a state or path and no more, so these settings are the
        // same for each listed volume and are not read from the SAN.
        volume.volumeType = QStringLiteral("Xsan");
        volume.ownerMDC = hostName;
        volume.blockSize = 65536;
        volume.allocationStrategy = AllocationStrategy::roundRobin;
        volume.spotlightEnabled = volume.aclsEnabled = volume.caseInsensitive = true;

        // capturedStart is -1 for a group that took no part in the match, which makes it a clear
        // test of which form the line had.
        if (match.capturedStart(2) >= 0) {
            volume.state = VolumeState::stopped;
        } else {
            // A line that gives a state but no path is checked at the usual place: "San1 -
            // started" looks at /Volumes/San1.
            const QString mountPath =
                match.capturedStart(4) >= 0 ? match.captured(4) : QStringLiteral("/Volumes/") + name;
            if (!mountTable)
                mountTable = SystemDiscovery::xsanMountPaths();
            // Started is the cautious answer. The volume becomes online only when it is really
            // mounted and reports a capacity above zero; "started, not mounted" normally stays at
            // started.
            volume.state = VolumeState::started;
            if (isMountPoint(mountPath, *mountTable)) {
                const auto size = SystemDiscovery::volumeCapacity(mountPath);
                volume.capacity = size.total;
                volume.used = size.used;
                volume.free = size.free;
                if (volume.capacity > 0)
                    volume.state = VolumeState::online;
            }
        }
        // A name listed again: one row, which says the listing named it more than once.
        const auto earlier = std::find_if(result.volumes.begin(), result.volumes.end(), [&](const XsanVolume& v) {
            return v.name.compare(volume.name, Qt::CaseInsensitive) == 0;
        });
        if (earlier != result.volumes.end()) {
            // The first row keeps its state and sizes, and the later one is dropped. Names are
            // compared without regard to case, so "san1" after "San1" counts as a repeat.
            earlier->failureReason = UiText("volume.warning.listedTwice", earlier->name);
            continue;
        }
        result.volumes.append(volume);
    }
    return result;
}

// Starts from xsanctl's list, fills in sizes from the volumes found locally, and appends local
// volumes that were not listed. Names must match exactly, including case. The map holds pointers
// into the mounted list, which stays unchanged for the whole call.
QList<XsanVolume> LiveXsanBackend::mergeVolumes(const QList<XsanVolume>& listed, const QList<XsanVolume>& mounted) {
    // A name mounted twice: the first mount counts.
    QHash<QString, const XsanVolume*> byName;
    for (const XsanVolume& v : mounted)
        if (!byName.contains(v.name))
            byName.insert(v.name, &v);

    QList<XsanVolume> result;
    QSet<QString> listedNames;
    for (XsanVolume volume : listed) {
        listedNames.insert(volume.name);
        if (const XsanVolume* found = byName.value(volume.name)) {
            // A known capacity shows that the volume is mounted here, so it counts as online even
            // if the listing called it stopped.
            if (found->capacity > 0) {
                volume.capacity = found->capacity;
                volume.used = found->used;
                volume.free = found->free;
                volume.state = VolumeState::online;
            } else if (found->state == VolumeState::online) {
                volume.state = VolumeState::online;
            }
        }
        result.append(volume);
    }
    for (const XsanVolume& v : mounted)
        if (!listedNames.contains(v.name))
            result.append(v);
    return result;
}

// MARK: - LUN scan

namespace {

// The scan's outcome in the snapshot: its status line and its log entry. Returns the LUNs to show.
QList<XsanLUN> recordLUNScan(SnapshotData& snapshot, const QList<XsanLUN>& luns, const QString& commandText,
                             const UiText& lastError) {
    // Success is judged by the LUNs alone: an error from an earlier form is dropped once a later
    // one has produced devices. With 8 LUNs of which 6 are labelled, the entry is built from 8 and
    // 6.
    if (!luns.isEmpty()) {
        const int count = int(luns.size());
        const int labeled = int(std::count_if(luns.begin(), luns.end(), [](const XsanLUN& l) { return l.isLabeled; }));
        snapshot.lunQueryStatus = LUNQueryStatus::ok(count, commandText);
        snapshot.logs.prepend(lunEntry(QStringLiteral("op:cvlabel-merge:") + unixTimeText(), SANLogSeverity::info,
                                       UiText("log.luns.loaded", count, labeled),
                                       UiText("log.luns.loadedDetail", count, labeled)));
        return luns;
    }
    // A scan that found nothing always shows a message, the general one if no run left an error.
    // The log key uses the hash of the error, so repeated scans with the same failure share a key.
    const UiText message = lastError.isEmpty() ? t("log.luns.noOutput") : lastError;
    snapshot.lunQueryStatus = LUNQueryStatus::failed(message);
    snapshot.logs.prepend(lunEntry(QStringLiteral("op:cvlabel-fail:") + idText(lastError), SANLogSeverity::warning,
                                   t("log.luns.scanFailed"), message));
    return {};
}

} // namespace

QCoro::Task<QList<XsanLUN>> LiveXsanBackend::fetchLUNsFromCvlabel(SnapshotData& snapshot) {
    // The two early exits set a status of their own, so the interface can tell a missing tool and
    // missing sudo from a scan that failed.
    const auto cvlabel = XsanCLI::cvlabelPath();
    if (!cvlabel) {
        snapshot.lunQueryStatus = LUNQueryStatus::toolMissing();
        snapshot.logs.prepend(lunEntry(QStringLiteral("op:cvlabel-missing"), SANLogSeverity::warning,
                                       t("log.luns.toolMissing"), t("log.luns.toolMissingDetail")));
        co_return {};
    }
    if (!m_auth->sudoReady()) {
        snapshot.lunQueryStatus = LUNQueryStatus::sudoRequired();
        snapshot.logs.prepend(lunEntry(QStringLiteral("op:cvlabel-nosudo"), SANLogSeverity::warning,
                                       t("log.luns.needSudo"), t("log.luns.needSudoDetail")));
        co_return {};
    }

    // The forms are tried in this order, and the first that yields at least one LUN ends the loop.
    static const QList<QStringList> forms{
        {QStringLiteral("-L")},
        {QStringLiteral("-l")},
        {QStringLiteral("-j")},
        {QStringLiteral("-L"), QStringLiteral("-a")},
        {QStringLiteral("-l"), QStringLiteral("-s")},
    };
    QElapsedTimer clock;
    clock.start();
    // Each run gets its own limit, cut to what is left of the scan's budget; nothing starts with under a second.
    auto nextLimit = [&clock]() -> std::optional<double> {
        // All runs share one clock. With 3.2 seconds left a run gets at most 3.2, or
        // kScanRunTimeout if that is shorter; with 0.8 left none is started.
        const double left = kScanBudget - double(clock.elapsed()) / 1000.0;
        if (left < 1.0)
            return std::nullopt;
        return std::min(kScanRunTimeout, left);
    };

    QStringList outputs;
    UiText lastError;
    QString command;
    QList<XsanLUN> luns;

    for (const QStringList& form : forms) {
        const auto limit = nextLimit();
        if (!limit)
            break;
        std::optional<PrivilegedRunner::Result> result;
        bool hung = false;
        try {
            result = co_await runAsRoot(*cvlabel, form, *limit);
        } catch (const PrivilegedRunner::RunnerError& error) {
            lastError = error.message();
            hung = error.kind == PrivilegedRunner::RunnerError::Kind::timedOut;
        }
        // A tool that hung once hangs again: no further listing form.
        if (hung)
            break;
        // The runner refused without a time-out; the error is kept and the next form is tried.
        if (!result)
            continue;
        const QString output = combinedOutput(*result);
        const bool json = form == QStringList{QStringLiteral("-j")};
        // A complaint among the devices makes the whole run a failure: the form after it may still work.
        if (const QStringList diagnostics = json ? QStringList() : CvlabelParser::listingDiagnostics(output);
            !diagnostics.isEmpty()) {
            lastError = ToolFailure::describe(prefixCharacters(diagnostics.join(QLatin1Char('\n')), 800));
            continue;
        }
        // Output that yields no LUN is kept as well, because applyVerifyNotes reads all accepted
        // outputs at the end.
        outputs << output;
        // JSON that cannot be parsed counts as an empty list and leads on to the next form. The
        // exit code is not asked here: devices that were read count even if cvlabel ended with an
        // error.
        const QList<XsanLUN> parsed = json ? CvlabelParser::parseJSONList(output).value_or(QList<XsanLUN>())
                                           : CvlabelParser::parseLongOrShortList(output);
        if (!parsed.isEmpty()) {
            luns = parsed;
            command = QStringLiteral("cvlabel ") + form.join(QLatin1Char(' '));
            break;
        }
        if (result->exitCode != 0 && !result->stderrText.isEmpty())
            lastError = ToolFailure::describe(prefixCharacters(result->stderrText, 800));
        else
            lastError = ToolFailure::describe(prefixCharacters(output, 800));
    }
    if (luns.isEmpty())
        command = QStringLiteral("cvlabel");

    CvlabelParser::DeviceMap labelMap;
    QString addition;
    // The template run follows even when LUNs were found, because it supplies labels for them. It
    // also follows a listing form that hung, provided the budget allows it.
    if (const auto limit = nextLimit()) {
        const QStringList templateArguments{QStringLiteral("-c")};
        std::optional<PrivilegedRunner::Result> result;
        try {
            result = co_await runAsRoot(*cvlabel, templateArguments, *limit);
        } catch (const PrivilegedRunner::RunnerError& error) {
            // An error from the listing forms takes precedence; the template's own error is
            // reported only when they left none.
            if (lastError.isEmpty())
                lastError = error.message();
        }
        if (result) {
            const QString output = combinedOutput(*result);
            if (const QStringList diagnostics = CvlabelParser::templateDiagnostics(output); !diagnostics.isEmpty()) {
                if (lastError.isEmpty())
                    lastError = ToolFailure::describe(prefixCharacters(diagnostics.join(QLatin1Char('\n')), 800));
            } else {
                outputs << output;
                labelMap = CvlabelParser::parseTemplateLabelMap(output);
                // If no listing form gave devices, the template itself serves as the source of the
                // LUNs.
                if (luns.isEmpty()) {
                    luns = CvlabelParser::lunsFromTemplate(output);
                    command = QStringLiteral("cvlabel -c");
                }
                addition = QStringLiteral("cvlabel -c");
            }
        }
    }

    if (!labelMap.isEmpty())
        luns = CvlabelParser::applyTemplateLabels(luns, labelMap);
    luns = CvlabelParser::applyVerifyNotes(luns, outputs);

    // The status names both sources, for example "cvlabel -L + cvlabel -c" when the first form
    // gave the devices and the template was read too.
    co_return recordLUNScan(snapshot, luns, addition.isEmpty() ? command : command + QStringLiteral(" + ") + addition,
                            lastError);
}

// MARK: - LUN labelling

QCoro::Task<void> LiveXsanBackend::labelLUNs(QList<LUNLabelAssignment> labels) {
    // The public call overwrites existing labels and treats a verify mismatch as a failure.
    co_await labelLUNs(labels, true, true);
}

// Writes one list file for the whole batch and offers it to cvlabel with fewer and fewer options
// until a run exits with zero. With treatVerifyMismatchAsError, verify failures in that run's
// output still raise an error.
QCoro::Task<void> LiveXsanBackend::labelLUNs(QList<LUNLabelAssignment> labels, bool forceRelabel,
                                             bool treatVerifyMismatchAsError) {
    requireSudo();
    const QString cvlabel = requireTool(XsanCLI::cvlabelPath());
    if (labels.isEmpty())
        co_return;

    // Sector counts from the template; without one every line says "-".
    QHash<QString, quint64> sectors;
    const QStringList templateArguments{QStringLiteral("-c")};
    try {
        const auto r = co_await runAsRoot(cvlabel, templateArguments, kTemplateTimeout);
        // cvlabel's list wants sectors of 512 bytes: a LUN of 1073741824 bytes is entered as
        // 2097152. A size of zero means unknown and is left out, so its line gets "-". A run that
        // fails costs only the counts, not the labelling.
        for (const XsanLUN& lun : CvlabelParser::lunsFromTemplate(combinedOutput(r)))
            if (lun.size != 0)
                sectors.insert(lun.devicePath, lun.size / 512);
    } catch (const PrivilegedRunner::RunnerError&) {
    }

    validateAssignments(labels);
    QStringList lines{QStringLiteral("# Tolvane cvlabel list \u2014 generated ") +
                      QDateTime::currentDateTimeUtc().toString(Qt::ISODate)};
    for (const LUNLabelAssignment& a : labels) {
        const auto count = sectors.constFind(a.devicePath);
        // A finished line reads, for example, "Data1 /dev/rdisk2 2097152 EFI": label, device,
        // sectors and type, separated by single blanks.
        lines << a.label + QLatin1Char(' ') + a.devicePath + QLatin1Char(' ') +
                     (count != sectors.constEnd() ? QString::number(*count) : QStringLiteral("-")) +
                     QStringLiteral(" EFI");
    }
    // The object must outlive every attempt, since each passes the same path to cvlabel. It lives
    // in the coroutine's frame and removes the file on return as well as on an exception.
    const LabelListFile file((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());

    const QString f = QStringLiteral("-f"), r = QStringLiteral("-r"), w = QStringLiteral("-w");
    // Ordered from the most options to the fewest. Without forceRelabel no attempt contains -r.
    const QList<QStringList> attempts =
        forceRelabel ? QList<QStringList>{{f, r, w}, {f, r}, {f, w}, {f}} : QList<QStringList>{{f, w}, {f}};
    for (qsizetype i = 0; i < attempts.size(); ++i) {
        const QStringList arguments = attempts[i] + QStringList{file.path()};
        // Only a nonzero exit code leads to the next attempt. A RunnerError, such as a time-out,
        // is not caught and ends the labelling at once.
        const auto result = co_await runAsRoot(cvlabel, arguments, kLabelAttemptTimeout);
        const QString output = combinedOutput(result);
        if (result.exitCode != 0) {
            if (i + 1 < attempts.size())
                continue;
            // Only the output of the last attempt reaches the user; the earlier failures are
            // dropped.
            throw BackendError::operationFailed(friendlyCvlabelError(output));
        }
        // By the shape of cvlabel's verify lines and its device lines marked unusable, not a word that a label
        // may hold as well.
        if (treatVerifyMismatchAsError && !CvlabelParser::parseVerifyFailures(output).isEmpty())
            throw BackendError::operationFailed(friendlyCvlabelError(output));
        co_return;
    }
}

// Clears the labels device by device, writes them again as one batch, then lists the devices to
// see whether cvlabel still marks one of them unusable.
QCoro::Task<void> LiveXsanBackend::thoroughlyRelabelLUNs(QList<LUNLabelAssignment> labels) {
    requireSudo();
    const QString cvlabel = requireTool(XsanCLI::cvlabelPath());
    if (labels.isEmpty())
        co_return;
    // One bad assignment must not leave the others' labels cleared.
    validateAssignments(labels);

    // A failed clear is passed over: the forced relabel below overwrites the old label anyway.
    for (const LUNLabelAssignment& a : labels) {
        // The devices are cleared one after another, each with its own time limit. The exit code
        // is ignored on purpose.
        const QStringList unlabel{QStringLiteral("-f"), QStringLiteral("-U"), a.devicePath};
        (void)co_await runAsRoot(cvlabel, unlabel, kUnlabelTimeout);
    }

    // Verify mismatches are not treated as errors here, because the fresh listing below decides. A
    // refused write still raises an error and skips that check.
    co_await labelLUNs(labels, true, false);

    const QStringList listArguments{QStringLiteral("-L")};
    const auto recheck = co_await runAsRoot(cvlabel, listArguments, kRecheckTimeout);
    const QString listing = combinedOutput(recheck);
    for (const LUNLabelAssignment& a : labels) {
        // The first device of the batch still marked unusable, under its own name or its
        // rdisk/disk twin, fails the operation. Other devices in the listing do not matter.
        if (listsDeviceUnusable(listing, a.devicePath))
            throw BackendError::operationFailed(UiText("lun.error.stillMismatched"));
    }
}
