/*
 * Works out this Mac's part in the SAN by weighing several sources against each other.
 * probeDeployment takes Xsan's local configuration first, then launchd's job state, then the SAN
 * listing from xsanctl, and tracks in one flag whether the first two already proved a controller.
 * The Open Directory status is decided separately by probeODStatus, from a style text if one was
 * handed in, else from the configured URLs and the LDAPv3 folder. Tool output is matched against
 * whole-line patterns, so unfamiliar text becomes a diagnostic instead of a guess.
 */
#include "Services/SystemDiscoveryDeployment.h"

#include "Platform/SystemRoot.h"
#include "Runner/ToolFailure.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"
#include "Services/XsanCLI.h"

#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace SystemDiscovery {

using namespace detail;
using TextRules::readByShape;
using TextRules::ShapedLines;

namespace {

const QString kLDAPv3Folder = QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3");

bool hasLDAPURL(const QStringList& urls) {
    return std::any_of(urls.begin(), urls.end(),
                       [](const QString& u) { return u.toLower().contains(QLatin1String("ldap")); });
}

// The configuration's role and state are words of state, not names: a known one reads in the interface language,
// any other as the file has it.
UiText configurationWord(const QString& word) {
    // Keys are upper case because the lookup trims and upper-cases the word first: " running "
    // finds "RUNNING", while a word outside the table falls through to UiText::raw unchanged.
    static const QHash<QString, const char*> words = {
        {QStringLiteral("CONTROLLER"), "deploy.word.controller"}, {QStringLiteral("CLIENT"), "deploy.word.client"},
        {QStringLiteral("RUNNING"), "deploy.word.running"},       {QStringLiteral("STOPPED"), "deploy.word.stopped"},
        {QStringLiteral("STARTING"), "deploy.word.starting"},     {QStringLiteral("STOPPING"), "deploy.word.stopping"},
    };
    if (const auto key = words.constFind(word.trimmed().toUpper()); key != words.constEnd())
        return tr(key.value());
    return UiText::raw(word);
}

} // namespace

bool launchctlSaysRunning(const QString& output) {
    // Anchored at both ends, so "state = running" and "pid = 412" match but "state = not running"
    // does not. The lines are trimmed before matching, as indentation would otherwise defeat the
    // anchors.
    static const QRegularExpression running(QStringLiteral("^(?:state = running|pid = \\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = splitLines(output);
    return std::any_of(lines.begin(), lines.end(),
                       [](const QString& line) { return running.match(trimSpacesTabs(line)).hasMatch(); });
}

bool isXsandRunning(const ToolRunner& run) {
    const ProcessTimeout::Result r =
        run(QStringLiteral("/bin/launchctl"), {QStringLiteral("print"), QStringLiteral("system/com.apple.xsan")}, 2);
    // A timeout or a non-zero exit counts as not running, whatever was printed.
    return !r.timedOut && r.exitCode == 0 && launchctlSaysRunning(r.stdoutText);
}

SanListing parseListSanNames(const QString& listing) {
    // A header, the line of a Mac in no SAN, and "NAME" or "NAME (this computer is a …)"; nothing else.
    static const QRegularExpression header(QStringLiteral("^list of sans:?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression noSAN(QStringLiteral("^no existing san( found)?( on this computer)?\\.?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    // One letter, then up to 126 more characters without spaces, then an optional note in
    // brackets: "Media (this computer is a client)" yields "Media". The header and the no-SAN
    // sentence hold spaces outside brackets, so neither can be taken for a name.
    static const QRegularExpression sanLine(QStringLiteral("^([A-Za-z][A-Za-z0-9._-]{0,126})(?:[ \t]*\\([^()]*\\))?$"));
    SanListing result;
    const ShapedLines read = readByShape(listing, [](const QString& line) {
        return header.match(line).hasMatch() || noSAN.match(line).hasMatch() || sanLine.match(line).hasMatch();
    });
    for (const QString& line : read.lines) {
        if (const QRegularExpressionMatch m = sanLine.match(line); m.hasMatch())
            result.names << m.captured(1);
        else if (noSAN.match(line).hasMatch())
            result.saysNoSAN = true;
    }
    result.diagnostics = read.diagnostics;
    // Blank output sets this flag, which lets readListSan tell silence from a listing that holds
    // only the header.
    result.unanswered = read.lines.isEmpty() && read.diagnostics.isEmpty();
    return result;
}

SanListing readListSan(const ProcessTimeout::Result& listSanRun) {
    const bool clean = !listSanRun.timedOut && listSanRun.exitCode == 0;
    SanListing listing = clean ? parseListSanNames(listSanRun.stdoutText) : SanListing();
    // A clean run with blank standard output lands here too, so that whatever it wrote to standard
    // error becomes the reason shown. The listing has no diagnostics yet in either case, so no
    // line is added twice.
    if (!clean || listing.unanswered) {
        listing.unanswered = true;
        for (const QString& text : {listSanRun.stdoutText, listSanRun.stderrText})
            for (const QString& line : splitLines(text))
                if (const QString trimmed = trimmedText(line); !trimmed.isEmpty())
                    listing.diagnostics << trimmed;
    }
    return listing;
}

std::pair<HostDeploymentStatus::ODStatus, UiText> probeODStatus(const std::optional<QString>& privilegedStyle,
                                                                const QStringList& xsanConfigURLs) {
    using OD = HostDeploymentStatus::ODStatus;
    const bool ldapURL = hasLDAPURL(xsanConfigURLs);
    if (privilegedStyle) {
        // slapconfig prints one style line; "Unable to contact the master" is no master.
        static const QRegularExpression styleLine(
            QStringLiteral("^(?:open directory[ \t]+)?(master|replica|standalone|none|not configured)\\.?$"),
            QRegularExpression::CaseInsensitiveOption);
        const ShapedLines read =
            readByShape(*privilegedStyle, [](const QString& line) { return styleLine.match(line).hasMatch(); });
        // Two lines are refused even if each is a known style: "master" followed by "replica"
        // gives unknown, since neither can be preferred. The detail is cut to 200 characters.
        if (!read.diagnostics.isEmpty() || read.lines.size() > 1)
            return {OD::unknown, ToolFailure::describe(
                                     prefixCharacters((read.lines + read.diagnostics).join(QLatin1Char('\n')), 200),
                                     tr("deploy.od.unknown"))};
        // Blank style text decides nothing and falls through to the folder and URL checks, as if
        // no query had been made.
        if (!read.lines.isEmpty()) {
            const QString style = read.lines.first();
            const QString kind = styleLine.match(style).captured(1).toLower();
            // The style line was read by its shape; what it says is shown in the interface language.
            if (kind == QLatin1String("master"))
                return {OD::master, tr("wiz.san.section.odMaster")};
            if (kind == QLatin1String("replica"))
                return {OD::replica, tr("wiz.san.section.odReplica")};
            // Here the style is standalone, none or not configured. An LDAP URL in Xsan's
            // configuration still outweighs it; the LDAPv3 folder is not consulted on this path.
            if (ldapURL)
                return {OD::master, tr("deploy.odMasterConfigured")};
            return {OD::notDeployed, tr("deploy.odMissing")};
        }
    }
    const bool ldapFolder = QFileInfo::exists(Platform::systemPath(kLDAPv3Folder));
    // All three positive combinations give the same status and differ only in the detail, so the
    // case with both signs must be tested first.
    if (ldapURL && ldapFolder)
        return {OD::master, tr("deploy.odAndSANConfigured")};
    if (ldapURL)
        return {OD::master, tr("deploy.odLinked")};
    if (ldapFolder)
        return {OD::master, tr("deploy.odConfigured")};
    return {OD::notDeployed, tr("deploy.odMissing")};
}

HostDeploymentStatus probeDeployment(const std::optional<QString>& privilegedODStyle,
                                     const std::optional<ProcessTimeout::Result>& listSanRun, const ToolRunner& run) {
    using MDS = HostDeploymentStatus::MDSStatus;
    HostDeploymentStatus status;
    const std::optional<LocalXsanConfig> config = readLocalXsanConfig();
    if (config && !config->sanName.isEmpty())
        status.listedSanName = config->sanName;

    bool evidence = false;
    // Either a controller role or a SAN name is enough, and launchd is then not asked at all.
    if (config && (config->role.toUpper().contains(QLatin1String("CONTROLLER")) || !config->sanName.isEmpty())) {
        status.mds = MDS::controller;
        const UiText state = config->state.isEmpty() ? tr("deploy.unknownState") : configurationWord(config->state);
        status.mdsDetail = UiText("deploy.roleState", configurationWord(config->role), state);
        evidence = true;
    } else if (isXsandRunning(run)) {
        status.mds = MDS::controller;
        status.mdsDetail = tr("deploy.xsanRunning");
        evidence = true;
    } else {
        // Provisional: without evidence, each branch of the xsanctl step below sets the status
        // again.
        status.mds = MDS::unknown;
    }

    if (const std::optional<QString> xsanctl = XsanCLI::xsanctlPath()) {
        // A run handed in by the caller spares a second one, but it is used only when xsanctl is
        // found on this Mac.
        const ProcessTimeout::Result listing = listSanRun ? *listSanRun : run(*xsanctl, {QStringLiteral("listSan")}, 5);
        const SanListing listed = readListSan(listing);
        if (listed.failed()) {
            // A listing that failed says nothing either way: what the files showed stands, else nothing is known.
            if (!evidence) {
                status.mds = MDS::unknown;
                status.mdsDetail = ToolFailure::describe(
                    prefixCharacters(listed.diagnostics.join(QLatin1Char('\n')), 200), tr("deploy.mds.unknown"));
            }
        } else if (!listed.names.isEmpty()) {
            // The name from the configuration wins; the listing supplies its first name only when
            // the configuration gave none.
            if (!status.listedSanName)
                status.listedSanName = listed.names.first();
            status.mds = MDS::controller;
            // Detail from the configuration or launchd is kept; the registered names fill in only
            // when neither said anything.
            if (status.mdsDetail.isEmpty())
                status.mdsDetail = UiText("deploy.registeredSAN", listed.names);
        } else if (!evidence) {
            // The listing was understood and named no SAN. With earlier evidence this branch is
            // skipped, so an empty listing does not overturn the configuration or a running job.
            status.mds = MDS::notDeployed;
            status.mdsDetail = listed.saysNoSAN ? tr("deploy.noSAN") : tr("deploy.noController");
        }
    } else if (!evidence) {
        status.mds = MDS::toolsMissing;
        status.mdsDetail = tr("deploy.noTools");
    }

    // Read afresh because the tool runs above take time; the URLs thus reflect the file as it is
    // now, not as it was when the role was read.
    const std::optional<LocalXsanConfig> again = readLocalXsanConfig();
    const auto [od, odDetail] = probeODStatus(privilegedODStyle, again ? again->configURLs : QStringList());
    status.od = od;
    status.odDetail = odDetail;
    return status;
}

// Narrower than probeDeployment: a SAN name without a controller role is not enough here, and
// xsanctl is not asked, so the two can answer differently for the same Mac.
RoleKind detectLocalRole(const ToolRunner& run) {
    const std::optional<LocalXsanConfig> config = readLocalXsanConfig();
    if (config && config->role.toUpper().contains(QLatin1String("CONTROLLER")))
        return RoleKind::primaryMDC;
    return isXsandRunning(run) ? RoleKind::primaryMDC : RoleKind::undeployed;
}

} // namespace SystemDiscovery
