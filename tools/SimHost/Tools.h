// Factories of the stand-ins, one per area; ToolTable.cpp collects them.
#pragma once

#include "SimHost.h"

#include <QJsonObject>
#include <QMap>

namespace SimHost {

void appendFoundationTools(QList<ToolSpec>& list); // sudo, id, dscl (-authonly)
void appendDiscoveryTools(QList<ToolSpec>& list); // scutil, ifconfig, mount, launchctl, system_profiler, ioreg, log, ls
void appendXsanctlTool(QList<ToolSpec>& list);    // xsanctl and its verbs
// A file's explicit ACL entries (format: DiscoveryTools.cpp), for ls and chmod; `file` is under `root`.
QStringList readAclLines(const QString& root, const QString& file);
bool writeAclLines(const QString& root, const QString& file, const QStringList& lines);
void appendXsanTools(QList<ToolSpec>& list);                         // cvlabel, slapconfig
void appendXsanWriteTools(QList<ToolSpec>& list);                    // cvadmin, ditto, chmod, chown, mv
const QMap<QString, std::function<int(Call&)>>& xsanctlWriteVerbs(); // XsanctlWriteVerbs.cpp
void maskPasswordOptions(QStringList& argv);                         // values of xsanctl's --pass and --controller-pass
void appendServicesTools(QList<ToolSpec>& list);                     // snquota, lsof
// LaunchdTools.cpp: bootstrap, bootout, load, unload, list, print of loaded jobs; -1 for other verbs.
int launchctlJobVerb(Call& call);
int superviseMain(const QString& root, const QString& label); // `simhost supervise ROOT LABEL`: runs one job
int shutdownMain(const QString& root); // `simhost shutdown ROOT`: stops every job the root's launchctl started
// DirectoryTools.cpp: makes `host` an Open Directory master node with one directory administrator (for slapconfig).
bool createDirectoryMaster(const Call& call, const QString& host, const QString& account, const QString& realName,
                           int uid, const QString& password);
// A volume configuration file in the shape xsanctl writes: a metadata-and-journal pool or a data pool each.
struct LaidOutPool {
    QString name;
    bool metadata = false;
    QStringList luns; // disk labels; `disks` maps each to its cvlabel state entry
};
QByteArray volumeConfigFile(const QString& name, const QList<LaidOutPool>& pools,
                            const QMap<QString, QJsonObject>& disks);

} // namespace SimHost
