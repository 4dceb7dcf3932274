/*
 * Finds the Xsan command-line tools on disk by trying fixed candidate paths in order. Each tool
 * has a constant list, built on first use, and a path function that hands it to firstExisting,
 * which maps a candidate under the system root and tests it there. The availability check and the
 * description are built on those path functions, so two calls can differ if a tool is installed or
 * removed in between.
 */
#include "Services/XsanCLI.h"

#include "Platform/SystemRoot.h"

#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace XsanCLI {

namespace {

// Returns the mapped path, not the candidate, so the caller runs the same file that was tested.
// The isFile test is needed because execute permission on a directory only means it may be
// searched.
std::optional<QString> firstExisting(const QStringList& candidates) {
    for (const QString& candidate : candidates) {
        const QString path = Platform::systemPath(candidate);
        // A file (links followed) that this user may execute.
        if (QFileInfo(path).isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

} // namespace

const QStringList& xsanctlCandidates() {
    static const QStringList list{QStringLiteral("/usr/sbin/xsanctl"),
                                  QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/xsanctl"),
                                  QStringLiteral("/usr/local/bin/xsanctl")};
    return list;
}

const QStringList& cvadminCandidates() {
    static const QStringList list{QStringLiteral("/usr/bin/cvadmin"),
                                  QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvadmin"),
                                  QStringLiteral("/usr/local/bin/cvadmin")};
    return list;
}

// Unlike the other three lists, this one begins with the acfs.fs bundle, so its copy wins over one
// under /usr.
const QStringList& cvlabelCandidates() {
    static const QStringList list{QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/cvlabel"),
                                  QStringLiteral("/usr/sbin/cvlabel"), QStringLiteral("/usr/bin/cvlabel"),
                                  QStringLiteral("/usr/local/bin/cvlabel")};
    return list;
}

const QStringList& snquotaCandidates() {
    static const QStringList list{QStringLiteral("/usr/sbin/snquota"),
                                  QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/snquota"),
                                  QStringLiteral("/usr/local/bin/snquota")};
    return list;
}

std::optional<QString> xsanctlPath() {
    return firstExisting(xsanctlCandidates());
}
std::optional<QString> cvadminPath() {
    return firstExisting(cvadminCandidates());
}
std::optional<QString> cvlabelPath() {
    return firstExisting(cvlabelCandidates());
}
std::optional<QString> snquotaPath() {
    return firstExisting(snquotaCandidates());
}

// One tool is enough for true, and the search stops at the first found; code that needs a certain
// tool must still test that tool's own path.
bool isToolchainAvailable() {
    return xsanctlPath() || cvadminPath() || cvlabelPath() || snquotaPath();
}

UiText describeToolchain() {
    QList<UiText> labels;
    if (xsanctlPath())
        labels << UiText("toolchain.sanManagement");
    if (cvadminPath())
        labels << UiText("toolchain.volumeControl");
    if (cvlabelPath())
        labels << UiText("toolchain.storageLabels");
    if (snquotaPath())
        labels << UiText("toolchain.quotas");
    if (labels.isEmpty())
        return UiText("toolchain.none");
    return UiText("toolchain.ready", labels);
}

} // namespace XsanCLI
