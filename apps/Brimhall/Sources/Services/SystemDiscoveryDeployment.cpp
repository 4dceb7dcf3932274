#include "Services/SystemDiscoveryDeployment.h"

#include "Platform/SystemRoot.h"
#include "Services/SystemDiscovery.h"
#include "Services/SystemDiscoverySupport.h"
#include "Services/XsanCLI.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace SystemDiscovery {

using namespace detail;

namespace {

const QString kLDAPv3Folder = QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3");

bool hasLDAPURL(const QStringList& urls) {
    return std::any_of(urls.begin(), urls.end(),
                       [](const QString& u) { return u.toLower().contains(QLatin1String("ldap")); });
}

} // namespace

bool launchctlSaysRunning(const QString& output) {
    const QString lower = output.toLower();
    return lower.contains(QLatin1String("state = running")) || lower.contains(QLatin1String("pid ="));
}

bool isXsandRunning() {
    const ProcessTimeout::Result r = runTool(QStringLiteral("/bin/launchctl"),
                                             {QStringLiteral("print"), QStringLiteral("system/com.apple.xsan")}, 2);
    return launchctlSaysRunning(r.stdoutText + r.stderrText);
}

QStringList parseListSanNames(const QString& listing) {
    static const QRegularExpression namePattern(QStringLiteral("^[A-Za-z][A-Za-z0-9._-]*$"));
    QStringList names;
    for (const QString& raw : splitLines(listing)) {
        const QString line = trimSpacesTabs(raw);
        if (line.isEmpty())
            continue;
        const QString lower = line.toLower();
        if (lower.startsWith(QLatin1String("list of")) || lower.startsWith(QLatin1String("no existing")) ||
            lower.contains(QLatin1String("authorization")) || lower.startsWith(QLatin1String("xsanctl:")))
            continue;
        const qsizetype paren = line.indexOf(QLatin1Char('('));
        if (paren > 0) {
            const QString name = trimSpacesTabs(line.left(paren));
            if (!name.isEmpty() && name.size() < 128)
                names << name;
            continue;
        }
        if (namePattern.match(line).hasMatch())
            names << line;
    }
    return names;
}

std::pair<HostDeploymentStatus::ODStatus, UiText> probeODStatus(const std::optional<QString>& privilegedStyle,
                                                                 const QStringList& xsanConfigURLs) {
    using OD = HostDeploymentStatus::ODStatus;
    const bool ldapURL = hasLDAPURL(xsanConfigURLs);
    if (privilegedStyle) {
        const QString style = trimmedText(*privilegedStyle);
        const QString lower = style.toLower();
        if (!style.isEmpty()) {
            if (lower.contains(QLatin1String("master")))
                return {OD::master, UiText::raw(style)};
            if (lower.contains(QLatin1String("replica")))
                return {OD::replica, UiText::raw(style)};
            if (lower.contains(QLatin1String("standalone")) || lower.contains(QLatin1String("not configured")) ||
                lower.contains(QLatin1String("none"))) {
                if (ldapURL)
                    return {OD::master, tr("deploy.odMasterConfigured")};
                return {OD::notDeployed, UiText::raw(style)};
            }
        }
    }
    const bool ldapFolder = QFileInfo::exists(Platform::systemPath(kLDAPv3Folder));
    if (ldapURL && ldapFolder)
        return {OD::master, tr("deploy.odAndSANConfigured")};
    if (ldapURL)
        return {OD::master, tr("deploy.odLinked")};
    if (ldapFolder)
        return {OD::master, tr("deploy.odConfigured")};
    return {OD::notDeployed, tr("deploy.odMissing")};
}

HostDeploymentStatus probeDeployment(const std::optional<QString>& privilegedODStyle,
                                     const std::optional<QString>& listSanOutput) {
    using MDS = HostDeploymentStatus::MDSStatus;
    HostDeploymentStatus status;
    const std::optional<LocalXsanConfig> config = readLocalXsanConfig();
    if (config && !config->sanName.isEmpty())
        status.listedSanName = config->sanName;

    bool evidence = false;
    if (config && (config->role.toUpper().contains(QLatin1String("CONTROLLER")) || !config->sanName.isEmpty())) {
        status.mds = MDS::controller;
        const UiText state = config->state.isEmpty() ? tr("deploy.unknownState") : UiText::raw(config->state);
        status.mdsDetail = UiText("deploy.roleState", config->role, state);
        evidence = true;
    } else if (isXsandRunning()) {
        status.mds = MDS::controller;
        status.mdsDetail = tr("deploy.xsanRunning");
        evidence = true;
    } else {
        status.mds = MDS::unknown;
    }

    if (const std::optional<QString> xsanctl = XsanCLI::xsanctlPath()) {
        QString listing;
        if (listSanOutput) {
            listing = *listSanOutput;
        } else {
            const ProcessTimeout::Result r = runTool(*xsanctl, {QStringLiteral("listSan")}, 5);
            QStringList parts;
            for (const QString& part : {trimmedText(r.stdoutText), trimmedText(r.stderrText)})
                if (!part.isEmpty())
                    parts << part;
            listing = parts.join(QLatin1Char('\n'));
        }
        const QStringList names = parseListSanNames(listing);
        if (!names.isEmpty()) {
            if (!status.listedSanName)
                status.listedSanName = names.first();
            status.mds = MDS::controller;
            if (status.mdsDetail.isEmpty())
                status.mdsDetail = UiText("deploy.registeredSAN", names);
        } else if (!evidence) {
            status.mds = MDS::notDeployed;
            status.mdsDetail = listing.toLower().contains(QLatin1String("no existing san"))
                                   ? UiText::raw(prefixCharacters(listing, 200))
                                   : tr("deploy.noController");
        }
    } else if (!evidence) {
        status.mds = MDS::toolsMissing;
        status.mdsDetail = tr("deploy.noTools");
    }

    const std::optional<LocalXsanConfig> again = readLocalXsanConfig();
    const auto [od, odDetail] = probeODStatus(privilegedODStyle, again ? again->configURLs : QStringList());
    status.od = od;
    status.odDetail = odDetail;
    return status;
}

RoleKind detectLocalRole() {
    const std::optional<LocalXsanConfig> config = readLocalXsanConfig();
    if (config && config->role.toUpper().contains(QLatin1String("CONTROLLER")))
        return RoleKind::primaryMDC;
    return isXsandRunning() ? RoleKind::primaryMDC : RoleKind::undeployed;
}

} // namespace SystemDiscovery
