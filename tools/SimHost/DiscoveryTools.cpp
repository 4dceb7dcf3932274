// Stand-ins of the probes that need no privileges (scutil, ifconfig, mount, launchctl, system_profiler, ioreg,
// log, ls) and the demo SAN's files that discovery reads: Xsan's configuration, logs, the directory folder and a
// mounted volume whose files carry ACLs.
//
// State files (ROOT/.simhost/state/):
//   hostnames.json   {"HostName": "...", "LocalHostName": "...", "ComputerName": "..."}; a missing key is "not set"
//   interfaces.json  [{"name", "ether", "inet", "netmask", "broadcast"}], in ifconfig's order
//   mounts.json      [{"device", "mountPoint", "type", "options"}], in mount-table order; an Xsan volume is
//                    type "acfs" with its mount point a real folder under ROOT/Volumes
//   launchd.json     {"jobs": {"<label>": {"program": "...", "pid": N}}}; pid 0 is loaded but not running
//   fabric.json      {"fibreChannel": "online" | "hardware" | "none", "iscsiTargets": N}
//   unifiedlog.json  [{"ageSeconds": N, "type": "Df", "process": "fsm[412:2f1c]", "message": "..."}]
//
// ACLs: each file's explicit entries live in its extended attribute "user.simhost.acl" (UTF-8, one entry per
// line, in the order they apply), each line written as the platform's `ls -le` shows an entry after its number:
//   KIND:NAME [inherited ]allow|deny RIGHT[,RIGHT...]
// e.g. "group:editors allow read,write,execute,file_inherit,directory_inherit". Rights use the file words
// (read, write, execute, append, ...); `ls` shows a folder's as list, add_file, search, add_subdirectory, as the
// platform does. Where the file system has no user attributes, the same lines are kept in state/acl.json under
// the file's platform path. The chmod stand-in writes the same attribute.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"
#include "XsanFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace SimHost {

namespace {

// Both readAclImpl and writeAclImpl go through this one name, so a change here orphans the ACLs
// already stored under a root. On Linux the "user." prefix is the namespace in which an
// unprivileged process may set attributes on its own files and folders.
const char kAclAttribute[] = "user.simhost.acl";

// The predicate the unified-log query must be given, byte for byte.
const QString kLogPredicate =
    QStringLiteral("process CONTAINS[c] \"xsan\" OR process == \"fsm\" OR process CONTAINS[c] \"fsmpm\" OR "
                   "eventMessage CONTAINS[c] \"Xsan\" OR eventMessage CONTAINS[c] \"snfs\"");

// Read from disk at each call, so a changed profile takes effect with the next tool run. The trim
// matters because isBroken compares the whole text: "broken" followed by a line end would not
// match.
QString profileOf(const Call& call) {
    return readTextFile(call.root + QStringLiteral("/.simhost/profile")).trimmed();
}

// The match is exact and case-sensitive. Each probe asks this at its own point, mostly after
// checking its arguments, so that under the broken profile a different command line can still get
// its ordinary answer. ls does not ask at all.
bool isBroken(const Call& call) {
    return profileOf(call) == QLatin1String("broken");
}

// A path the tool was given, under the root (paths already under it are kept).
QString underRoot(const Call& call, const QString& path) {
    // A relative name is taken from the folder the tool runs in, as any tool takes it.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(call.root + QLatin1Char('/')) || path == call.root)
        return path;
    // With the root /tmp/sim, "/Volumes/Media" becomes "/tmp/sim/Volumes/Media". The root already
    // ends without a slash and the path brings its own, so plain joining is enough. The slash
    // added in the test above keeps a sibling such as "/tmp/sim2/x" from passing as a path inside
    // the root.
    const QString mapped = call.root + path;
    // A file in a folder the user picked on the host itself (a backup written outside the root).
    if (path.startsWith(QLatin1Char('/')) && !QFileInfo::exists(mapped) && QFileInfo::exists(path))
        return path;
    // A path that exists in neither place also ends here, so the caller's own lookup then fails on
    // the mapped name and reports it as missing.
    return mapped;
}

// The platform's name of a path under the root.
QString platformPath(const Call& call, const QString& path) {
    // Cutting root.size() characters leaves the leading slash: "/tmp/sim/Volumes/Media" under
    // /tmp/sim gives "/Volumes/Media". The root itself has no slash after it and comes back
    // unchanged, as does a relative path.
    return path.startsWith(call.root + QLatin1Char('/')) ? path.mid(call.root.size()) : path;
}

// Sleeps past any caller's limit; with keepOnTerm the terminate signal is ignored too, so only the
// interrupt that follows ends it.
int hang(bool keepOnTerm) {
    // The signal has to be ignored before the sleep begins, or a terminate request arriving early
    // would still end the process. The setting holds for the whole process and is not put back.
    if (keepOnTerm)
        signal(SIGTERM, SIG_IGN);
    // The sleep is bounded, so a process nobody stops still ends by itself after 30 seconds, with
    // a failure status.
    QThread::sleep(30);
    return 1;
}

// ---- scutil

int scutil(Call& call) {
    // These three names are the only ones either form accepts. Another name, or a wrong number of
    // arguments, falls through to the usage text and status 64.
    static const QStringList keys{QStringLiteral("HostName"), QStringLiteral("LocalHostName"),
                                  QStringLiteral("ComputerName")};
    if (call.args.size() == 2 && call.args[0] == QLatin1String("--get") && keys.contains(call.args[1])) {
        const QString key = call.args[1];
        // Under the broken profile each name fails in its own way: HostName hangs and ignores the
        // terminate signal, LocalHostName succeeds with undecodable bytes, and ComputerName
        // reports an error at once. A caller therefore meets all three cases by asking for the
        // three names.
        if (isBroken(call)) {
            if (key == QLatin1String("HostName"))
                return hang(true);
            if (key == QLatin1String("LocalHostName")) {
                // The bytes 0xff and 0xfe never occur in valid UTF-8. They go out raw through
                // outBytes because a QString would not carry them unchanged, and status 0 leaves
                // the output itself as the only sign of trouble.
                call.outBytes(QByteArray("mdc\xff\xfe-broken\n"));
                return 0;
            }
            call.err(QStringLiteral("SCPreferencesCreate() failed: Permission denied\n"));
            return 1;
        }
        const QJsonObject names = loadState(call, QStringLiteral("hostnames.json")).object();
        const QString value = names.value(key).toString();
        // A missing key, a value that is not a string and an empty string all read as empty here,
        // so each counts as not set. The notice goes to the normal output, which means only status
        // 1 tells it from a real name.
        if (value.isEmpty()) {
            call.out(key + QStringLiteral(": not set\n"));
            return 1;
        }
        call.out(value + QLatin1Char('\n'));
        return 0;
    }
    if (call.args.size() == 3 && call.args[0] == QLatin1String("--set") && keys.contains(call.args[1])) {
        // Only setting needs privileges; reading a name works without them. The check comes before
        // the state is loaded, so a refused call changes nothing.
        if (!call.privileged) {
            call.err(QStringLiteral("SCPreferencesLock() failed: Permission denied\n"));
            return 1;
        }
        // The whole object is loaded, one key replaced and the whole written back, which keeps the
        // other two names. Storing an empty value makes a later --get answer "not set".
        QJsonObject names = loadState(call, QStringLiteral("hostnames.json")).object();
        names.insert(call.args[1], call.args[2]);
        saveState(call, QStringLiteral("hostnames.json"), QJsonDocument(names));
        return 0;
    }
    call.err(QStringLiteral("usage: scutil --get pref | --set pref [newval]\n"));
    return 64;
}

// ---- ifconfig

QString interfaceBlock(const QJsonObject& iface) {
    const QString name = iface.value(QStringLiteral("name")).toString();
    QString out;
    // The loopback block is fixed text. Only the name is taken from the state entry, so editing
    // its inet or netmask in interfaces.json changes nothing in the output.
    if (name == QLatin1String("lo0")) {
        out += QStringLiteral("lo0: flags=8049<UP,LOOPBACK,RUNNING,MULTICAST> mtu 16384\n"
                              "\toptions=1203<RXCSUM,TXCSUM,TXSTATUS,SW_TIMESTAMP>\n"
                              "\tinet 127.0.0.1 netmask 0xff000000\n"
                              "\tinet6 ::1 prefixlen 128 \n"
                              "\tinet6 fe80::1%lo0 prefixlen 64 scopeid 0x1 \n"
                              "\tnd6 options=201<PERFORMNUD,DAD>\n");
        return out;
    }
    out += name + QStringLiteral(": flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n"
                                 "\toptions=50b<RXCSUM,TXCSUM,VLAN_HWTAGGING,AV,CHANNEL_IO>\n");
    // Without a hardware address the ether line is left out rather than printed empty.
    const QString ether = iface.value(QStringLiteral("ether")).toString();
    if (!ether.isEmpty())
        out += QStringLiteral("\tether %1\n").arg(ether);
    const QString inet = iface.value(QStringLiteral("inet")).toString();
    // The link-local address is derived from the hardware address: colons removed, the last eight
    // hex digits kept, a colon put after the fourth. Digits ending in fb123456 give fb12:3456. The
    // single % left between the two place markers becomes the separator before the interface name,
    // as in "%en0".
    out += QStringLiteral("\tinet6 fe80::%1%%2 prefixlen 64 secured scopeid 0x4 \n")
               .arg(QString(ether).remove(QLatin1Char(':')).right(8).insert(4, QLatin1Char(':')), name);
    // An interface with no IPv4 address keeps its block and its inet6 line and loses just this
    // line, so a reader must not expect an inet line in each block.
    if (!inet.isEmpty())
        out += QStringLiteral("\tinet %1 netmask %2 broadcast %3\n")
                   .arg(inet, iface.value(QStringLiteral("netmask")).toString(),
                        iface.value(QStringLiteral("broadcast")).toString());
    out += QStringLiteral("\tnd6 options=201<PERFORMNUD,DAD>\n"
                          "\tmedia: autoselect (10GbaseT <full-duplex>)\n"
                          "\tstatus: active\n");
    return out;
}

int ifconfig(Call& call) {
    // Only the call for exactly en0 hangs, and it can be ended by a terminate signal. The listing
    // forms and other names fail immediately, so both a timeout and a plain error can be provoked.
    if (isBroken(call)) {
        if (call.args == QStringList{QStringLiteral("en0")})
            return hang(false);
        call.err(QStringLiteral("ifconfig: ioctl (SIOCGIFCONF): Device not configured\n"));
        return 1;
    }
    const QJsonArray interfaces = loadState(call, QStringLiteral("interfaces.json")).array();
    // No argument and -a mean the same here. The blocks are joined in state order with nothing
    // between them, so a reader finds a new block by its unindented first line.
    if (call.args.isEmpty() || call.args == QStringList{QStringLiteral("-a")}) {
        QString out;
        for (const QJsonValue& v : interfaces)
            out += interfaceBlock(v.toObject());
        call.out(out);
        return 0;
    }
    if (call.args.size() == 1) {
        // The name must match exactly, and the first match ends the search, so a second entry with
        // the same name shows up only in the full listing.
        for (const QJsonValue& v : interfaces)
            if (v.toObject().value(QStringLiteral("name")).toString() == call.args[0]) {
                call.out(interfaceBlock(v.toObject()));
                return 0;
            }
        call.err(QStringLiteral("ifconfig: interface %1 does not exist\n").arg(call.args[0]));
        return 1;
    }
    call.err(QStringLiteral("usage: ifconfig [-a] [interface]\n"));
    return 1;
}

// ---- mount

int mountTool(Call& call) {
    // Arguments are refused before the profile is looked at, so a call that tries to mount
    // something fails the same way under each profile.
    if (!call.args.isEmpty()) {
        call.err(QStringLiteral("mount: only the listing form is simulated\n"));
        return 1;
    }
    if (isBroken(call)) {
        // The mount point holds bytes that are not valid UTF-8, while the line around it is well
        // formed. The literal is split after \xff because a hex escape takes in all the hex digits
        // that follow, and the "d" of "dia" would become part of it.
        call.outBytes(QByteArray("/dev/disk3s1s1 on / (apfs, sealed, local, read-only, journaled)\n"
                                 "/dev/disk5s1 on /Volumes/M\xe9\xff"
                                 "dia (acfs, local, journaled)\n"));
        return 0;
    }
    QString out;
    for (const QJsonValue& v : loadState(call, QStringLiteral("mounts.json")).array()) {
        const QJsonObject m = v.toObject();
        // Options are stored without a leading comma, and it is added only when there are some:
        // type acfs with "local, journaled" prints "(acfs, local, journaled)", and with no options
        // "(acfs)".
        const QString options = m.value(QStringLiteral("options")).toString();
        out += QStringLiteral("%1 on %2 (%3%4)\n")
                   .arg(m.value(QStringLiteral("device")).toString(), m.value(QStringLiteral("mountPoint")).toString(),
                        m.value(QStringLiteral("type")).toString(),
                        options.isEmpty() ? QString() : QStringLiteral(", ") + options);
    }
    call.out(out);
    return 0;
}

// ---- launchctl

int launchctl(Call& call) {
    // launchctlJobVerb gets the first look at the arguments. A negative result means the verb is
    // not one of its own and the print form below is tried; zero or more is the finished exit
    // status. This happens before the broken profile is checked here.
    if (const int status = launchctlJobVerb(call); status >= 0)
        return status;
    if (call.args.size() == 2 && call.args[0] == QLatin1String("print") &&
        call.args[1].startsWith(QLatin1String("system/"))) {
        if (isBroken(call)) {
            call.err(QStringLiteral("Bad request.\nCould not connect to the bootstrap server (Operation not "
                                    "permitted)\n"));
            return 5;
        }
        // Seven is the length of "system/", so "system/com.apple.xsan" leaves the label
        // "com.apple.xsan".
        const QString label = call.args[1].mid(7);
        const QJsonObject jobs =
            loadState(call, QStringLiteral("launchd.json")).object().value(QStringLiteral("jobs")).toObject();
        // Whether a job is loaded is decided by its key alone, not by its pid. A loaded but idle
        // job therefore gets a full block and status 0, and only an absent label gives 113.
        if (!jobs.contains(label)) {
            call.err(QStringLiteral("Bad request.\nCould not find service \"%1\" in domain for system\n").arg(label));
            return 113;
        }
        const QJsonObject job = jobs.value(label).toObject();
        // A missing pid reads as 0, the same as not running. With pid 412 the block shows active
        // count 1, state running and a pid line; with 0 it shows count 0, "not running" and no pid
        // line.
        const int pid = job.value(QStringLiteral("pid")).toInt();
        QString out = QStringLiteral("system/%1 = {\n"
                                     "\tactive count = %2\n"
                                     "\tpath = /System/Library/LaunchDaemons/%1.plist\n"
                                     "\ttype = LaunchDaemon\n"
                                     "\tstate = %3\n\n"
                                     "\tprogram = %4\n")
                          .arg(label, pid > 0 ? QStringLiteral("1") : QStringLiteral("0"),
                               pid > 0 ? QStringLiteral("running") : QStringLiteral("not running"),
                               job.value(QStringLiteral("program")).toString());
        if (pid > 0)
            out += QStringLiteral("\tpid = %1\n\timmediate reason = speculative\n").arg(pid);
        out += QStringLiteral("\tlast exit code = (never exited)\n}\n");
        call.out(out);
        return 0;
    }
    // A print of a target outside "system/" also lands here and is reported as an unrecognized
    // subcommand. Taking the word with value(0) gives an empty string when there are no arguments,
    // where plain indexing would be out of range.
    call.err(QStringLiteral("Unrecognized subcommand: %1\nUsage: launchctl <subcommand> ... | help "
                            "[subcommand]\n")
                 .arg(call.args.value(0)));
    return 64;
}

// ---- system_profiler and ioreg

int systemProfiler(Call& call) {
    // Other data types, or no argument at all, give empty output and success. Because this test
    // comes first, the broken profile hangs only on the Fibre Channel query.
    if (call.args.value(0) != QLatin1String("SPFCDataType")) {
        call.out(QString());
        return 0;
    }
    if (isBroken(call))
        return hang(false);
    const QString fc =
        loadState(call, QStringLiteral("fabric.json")).object().value(QStringLiteral("fibreChannel")).toString();
    // A host without Fibre Channel hardware is shown as empty output with status 0, not as an
    // error. A missing key in fabric.json counts as none.
    if (fc == QLatin1String("none") || fc.isEmpty())
        return 0;
    QString out = QStringLiteral("Fibre Channel:\n\n"
                                 "    ATTO Celerity FC-162P:\n\n"
                                 "      Vendor: ATTO Technology, Inc.\n"
                                 "      Model: Celerity FC-162P\n"
                                 "      Node WWN: 20:00:00:10:86:a1:b2:c3\n\n"
                                 "        Port 1:\n\n"
                                 "          Port WWN: 21:00:00:10:86:a1:b2:c3\n");
    // Only "online" gives speed and topology. Each other value that got this far, such as
    // "hardware", shows the adapter and its port with no link.
    if (fc == QLatin1String("online"))
        out += QStringLiteral("          Speed: 16 Gigabit\n"
                              "          Status: Online\n"
                              "          Topology: Fabric\n\n");
    else
        out += QStringLiteral("          Status: No Link\n\n");
    call.out(out);
    return 0;
}

// The id sets both the unit number and the end of the registry id: id 1 gives 0xa10 + 1, written
// as a11, so the entry reads 0x1000a11. The extra text is placed inside the braces right after
// another property, so it must bring its own leading comma.
QString ioregTarget(int id, const QString& interconnect, const QString& extra) {
    return QStringLiteral("+-o IOSCSITargetDevice  <class IOSCSITargetDevice, id 0x1000%1, registered, matched, "
                          "active, busy 0 (2 ms), retain 9>\n"
                          "    {\n"
                          "      \"IOUnit\" = %2\n"
                          "      \"Protocol Characteristics\" = {\"Physical Interconnect\"=\"%3\",\"Physical "
                          "Interconnect Location\"=\"External\"%4}\n"
                          "      \"SCSITaskDeviceCategory\" = \"SCSITaskUserClientDevice\"\n"
                          "    }\n\n")
        .arg(QString::number(0xa10 + id, 16), QString::number(id), interconnect, extra);
}

int ioreg(Call& call) {
    const QStringList expected{QStringLiteral("-r"), QStringLiteral("-c"), QStringLiteral("IOSCSITargetDevice"),
                               QStringLiteral("-d"), QStringLiteral("1")};
    if (call.args != expected) {
        call.out(QString());
        return 0;
    }
    if (isBroken(call)) {
        call.err(QStringLiteral("ioreg: could not open the I/O Registry (kIOReturnNotPermitted)\n"));
        return 1;
    }
    const QJsonObject fabric = loadState(call, QStringLiteral("fabric.json")).object();
    QString out;
    // One counter runs through both loops, so units stay distinct when both kinds are present:
    // with Fibre Channel online and two iSCSI targets, the first kind takes 0 and 1 and the second
    // 2 and 3.
    int id = 0;
    // Hardware without a link gives no targets; only "online" does, and then a fixed two whose
    // port names differ in the last digit.
    if (fabric.value(QStringLiteral("fibreChannel")).toString() == QLatin1String("online"))
        for (int i = 0; i < 2; ++i)
            out += ioregTarget(id++, QStringLiteral("Fibre Channel"),
                               QStringLiteral(",\"Port World Wide Name\"=<2100001086a1b2c%1>").arg(i));
    // A missing count reads as 0 and the loop adds nothing. With no targets of either kind the
    // output is empty and the status is still 0.
    const int iscsi = fabric.value(QStringLiteral("iscsiTargets")).toInt();
    for (int i = 0; i < iscsi; ++i)
        out += ioregTarget(id++, QStringLiteral("iSCSI"),
                           QStringLiteral(",\"iSCSI Target Name\"=\"iqn.2004-04.com.qnap:ts-873:iscsi.lun%1\"").arg(i));
    call.out(out);
    return 0;
}

// ---- log

int logTool(Call& call) {
    // The predicate is a single argument, inner quotes included. A caller that changes a space,
    // the order of options or the time span gets status 64, so this list and the caller's query
    // have to be changed together.
    const QStringList expected{QStringLiteral("show"),   QStringLiteral("--predicate"), kLogPredicate,
                               QStringLiteral("--last"), QStringLiteral("30m"),         QStringLiteral("--style"),
                               QStringLiteral("compact")};
    if (call.args != expected) {
        call.err(QStringLiteral("log: Invalid predicate or arguments; expected the Xsan query of the last 30m\n"));
        return 64;
    }
    if (isBroken(call))
        return hang(false);
    // Taken once before the loop, so all ages count back from the same moment and the gaps between
    // entries are exactly those in the state file.
    const QDateTime now = QDateTime::currentDateTime();
    QString out;
    for (const QJsonValue& v : loadState(call, QStringLiteral("unifiedlog.json")).array()) {
        const QJsonObject line = v.toObject();
        // An age of 1500 seconds gives a stamp 25 minutes before now. Entries are printed in file
        // order and none is dropped for its age, so the state should list them oldest first and
        // below 1800 seconds to fit the 30 minutes asked for.
        const QDateTime at = now.addSecs(-line.value(QStringLiteral("ageSeconds")).toInt());
        // The type is padded to two characters, so "E" takes the same width as "Df" and the
        // columns line up. All four values are filled in by one arg call, which leaves a percent
        // sign inside a message untouched.
        out += QStringLiteral("%1 %2 %3 %4\n")
                   .arg(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                        line.value(QStringLiteral("type")).toString().leftJustified(2),
                        line.value(QStringLiteral("process")).toString(),
                        line.value(QStringLiteral("message")).toString());
    }
    call.out(out);
    return 0;
}

// ---- ACL store and ls

QString aclSidecar(const QString& root) {
    // One JSON object serves the whole root: each key is a file's platform path, each value the
    // array of its entries.
    return root + QStringLiteral("/.simhost/state/acl.json");
}

// The attribute is asked first, and the side file only when that call fails. Failure includes a
// file that simply has no such attribute, so an entry in acl.json also counts where attributes
// work. A file found in neither place gives an empty list, the same as an empty ACL.
QStringList readAclImpl(const QString& root, const QString& file) {
    // This is the largest attribute value that can be read. A longer one makes getxattr fail, and
    // the side file is then asked instead.
    char buf[16384];
    const QByteArray native = QFile::encodeName(file);
    const ssize_t n = getxattr(native.constData(), kAclAttribute, buf, sizeof buf);
    // Zero bytes is a valid answer: the ACL was written empty, and the side file is not consulted.
    // The value has no terminating zero, so the text is built from the returned length.
    if (n >= 0)
        return QString::fromUtf8(buf, int(n)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QFile f(aclSidecar(root));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // The file must start with the root, whose length is simply cut off. The key has to be formed
    // here just as writeAclImpl forms it, or entries written would not be found again.
    const QString key = file.mid(root.size());
    QStringList lines;
    for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object().value(key).toArray())
        lines << v.toString();
    return lines;
}

// The given lines replace the file's whole ACL; nothing is merged, so a caller changing one entry
// must pass the others along too. True means one of the two stores took the list.
bool writeAclImpl(const QString& root, const QString& file, const QStringList& lines) {
    const QByteArray native = QFile::encodeName(file);
    const QByteArray value = lines.join(QLatin1Char('\n')).toUtf8();
    // Flag 0 creates the attribute or replaces an existing one. After success the side file is
    // left alone, which does no harm because reading prefers the attribute.
    if (setxattr(native.constData(), kAclAttribute, value.constData(), size_t(value.size()), 0) == 0)
        return true;
    QFile f(aclSidecar(root));
    // Starts empty, so a side file that does not exist yet is simply begun. When there is one, it
    // is loaded before the write because the file is rewritten as a whole, and the entries of
    // other files would be lost otherwise.
    QJsonObject all;
    if (f.open(QIODevice::ReadOnly)) {
        all = QJsonDocument::fromJson(f.readAll()).object();
        f.close();
    }
    // Inserting replaces the file's earlier entry. An empty list is kept as an empty array, which
    // reads back the same as no entry.
    all.insert(file.mid(root.size()), QJsonArray::fromStringList(lines));
    return writeTextFile(aclSidecar(root), QJsonDocument(all).toJson());
}

// A stored entry as `ls -le` shows it: a folder's rights under their folder names.
QString displayedEntry(const QString& stored, bool isDirectory) {
    if (!isDirectory)
        return stored;
    // The rights are the last word of an entry, after the name, an optional "inherited" and allow
    // or deny. For a folder, "group:clients allow read,execute" becomes "group:clients allow
    // list,search".
    QStringList words = stored.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return stored;
    QStringList rights = words.takeLast().split(QLatin1Char(','));
    // Only these four rights have a folder name. The lookup falls back to the word itself, so
    // delete, readattr and file_inherit pass through unchanged.
    static const QHash<QString, QString> folderWords{{QStringLiteral("read"), QStringLiteral("list")},
                                                     {QStringLiteral("write"), QStringLiteral("add_file")},
                                                     {QStringLiteral("execute"), QStringLiteral("search")},
                                                     {QStringLiteral("append"), QStringLiteral("add_subdirectory")}};
    for (QString& r : rights)
        r = folderWords.value(r, r);
    words << rights.join(QLatin1Char(','));
    return words.join(QLatin1Char(' '));
}

// The result has eleven characters in both cases, as a space stands where the plus of an ACL would
// be, and the columns after it keep their place. A folder with mode 0775 and an ACL gives
// "drwxrwxr-x+".
QString modeText(const struct stat& st, bool hasAcl) {
    QString mode;
    mode += S_ISDIR(st.st_mode) ? QLatin1Char('d') : S_ISLNK(st.st_mode) ? QLatin1Char('l') : QLatin1Char('-');
    const char* letters = "rwxrwxrwx";
    // Shifting 0400 right by i walks from the owner's read bit to the others' execute bit, 0001 at
    // i = 8, in step with the letters. Special bits such as setuid and sticky are not shown.
    for (int i = 0; i < 9; ++i)
        mode += (st.st_mode & (0400 >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    mode += hasAcl ? QLatin1Char('+') : QLatin1Char(' ');
    return mode;
}

QString longLine(const QString& shownPath, const QString& file, const struct stat& st, bool hasAcl) {
    // Both lookups return null when the id has no entry on the host, and the number is then
    // printed in place of the name.
    const passwd* pw = getpwuid(st.st_uid);
    const group* gr = getgrgid(st.st_gid);
    const QString owner = pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(st.st_uid);
    const QString grp = gr ? QString::fromLocal8Bit(gr->gr_name) : QString::number(st.st_gid);
    const QDateTime mtime = QFileInfo(file).lastModified();
    // The C locale keeps month names English whatever language the host uses. "Jun 2 09:12" has 11
    // characters and is padded to 12, so days of one and two digits line up. All values go in with
    // one arg call, so a file name containing "%1" is printed as it is.
    return QStringLiteral("%1 %2 %3  %4  %5 %6 %7\n")
        .arg(modeText(st, hasAcl), QString::number(st.st_nlink).rightJustified(2), owner, grp,
             QString::number(qlonglong(st.st_size)).rightJustified(5),
             QLocale::c().toString(mtime, QStringLiteral("MMM d HH:mm")).rightJustified(12), shownPath);
}

int ls(Call& call) {
    // The ACL option shows entries only together with the long form, and only for a path listed
    // itself. In a folder's listing an ACL shows just as the plus after the mode.
    bool longForm = false, withAcl = false, itself = false, all = false;
    QStringList paths;
    for (const QString& a : call.args) {
        // Options count only before the first path; after it, a word such as "-l" is taken as a
        // file name. A lone "-" is a path as well. Letters may be joined, as in "-led", and
        // unknown ones are ignored without an error.
        if (a.startsWith(QLatin1Char('-')) && a.size() > 1 && paths.isEmpty()) {
            for (QChar c : a.mid(1)) {
                if (c == QLatin1Char('l'))
                    longForm = true;
                else if (c == QLatin1Char('e'))
                    withAcl = true;
                else if (c == QLatin1Char('d'))
                    itself = true;
                else if (c == QLatin1Char('a'))
                    all = true;
            }
        } else {
            paths << a;
        }
    }
    if (paths.isEmpty())
        paths << QStringLiteral(".");
    int status = 0;
    for (const QString& shown : paths) {
        // Two forms of the path are kept: the mapped one for reaching the disk, and the one as
        // typed for messages, so an error does not reveal the root.
        const QString file = underRoot(call, shown);
        struct stat st;
        // lstat does not follow links, so a link whose target is gone is still found and listed. A
        // missing path sets status 1 but the remaining paths are still handled.
        if (lstat(QFile::encodeName(file).constData(), &st) != 0) {
            call.err(QStringLiteral("ls: %1: No such file or directory\n").arg(shown));
            status = 1;
            continue;
        }
        if (S_ISDIR(st.st_mode) && !itself) {
            // The System filter is needed for links with a missing target and for special files,
            // which Qt leaves out otherwise.
            QDir::Filters filters = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System;
            // Names starting with a dot appear only with -a. The entries "." and ".." stay out
            // even then, unlike on the platform.
            if (all)
                filters |= QDir::Hidden;
            QString out;
            for (const QString& name : QDir(file).entryList(filters, QDir::Name)) {
                const QString child = file + QLatin1Char('/') + name;
                // An entry that vanishes between listing and lstat is still printed, by its name
                // alone, instead of failing the whole listing.
                struct stat cst;
                if (longForm && lstat(QFile::encodeName(child).constData(), &cst) == 0)
                    out += longLine(name, child, cst, !readAclImpl(call.root, child).isEmpty());
                else
                    out += name + QLatin1Char('\n');
            }
            call.out(out);
            continue;
        }
        if (!longForm) {
            call.out(shown + QLatin1Char('\n'));
            continue;
        }
        // Like the platform's ls, a link is listed itself, never its target: the simulated host keeps no ACL on a
        // link, and its name is followed by where it points.
        const bool link = S_ISLNK(st.st_mode);
        const QStringList acl = link ? QStringList() : readAclImpl(call.root, file);
        QString out = longLine(platformPath(call, shown), file, st, !acl.isEmpty());
        if (link) {
            // longLine ends its text with a line end; it is taken off so the link's target can
            // follow on the same line, and is added again after it.
            out.chop(1);
            char target[4096];
            // readlink does not terminate the text and returns its length, which is why the bytes
            // are taken by count. A failure returns -1, which qMax turns into 0, and the target is
            // then shown empty.
            const ssize_t n = ::readlink(QFile::encodeName(file).constData(), target, sizeof target);
            out += QStringLiteral(" -> ") + QFile::decodeName(QByteArray(target, int(qMax<ssize_t>(n, 0)))) +
                   QLatin1Char('\n');
        }
        // Entries are numbered from 0 in stored order, which is the order they apply. The
        // Deliveries folder of the demo volume prints " 0: group:clients allow list,search".
        if (withAcl)
            for (int i = 0; i < acl.size(); ++i)
                out += QStringLiteral(" %1: %2\n").arg(i).arg(displayedEntry(acl[i], S_ISDIR(st.st_mode)));
        call.out(out);
    }
    return status;
}

ToolSpec tool(const char* name, QStringList paths, std::function<int(Call&)> run) {
    ToolSpec spec;
    spec.name = QString::fromLatin1(name);
    spec.paths = std::move(paths);
    spec.run = std::move(run);
    return spec;
}

// ---- layout

void writeState(const LayoutContext& ctx, const QString& name, const QJsonDocument& doc) {
    ctx.write(QStringLiteral("/.simhost/state/") + name, doc.toJson(QJsonDocument::Indented));
}

// The keys must stay the ones interfaceBlock and ifconfig read; a renamed key would give empty
// text there without an error.
QJsonObject iface(const char* name, const char* ether, const char* inet, const char* netmask, const char* broadcast) {
    return {{QStringLiteral("name"), QString::fromLatin1(name)},
            {QStringLiteral("ether"), QString::fromLatin1(ether)},
            {QStringLiteral("inet"), QString::fromLatin1(inet)},
            {QStringLiteral("netmask"), QString::fromLatin1(netmask)},
            {QStringLiteral("broadcast"), QString::fromLatin1(broadcast)}};
}

// The options are written as the listing shows them after the type, without a leading comma, which
// mountTool adds.
QJsonObject mountEntry(const char* device, const char* mountPoint, const char* type, const char* options) {
    return {{QStringLiteral("device"), QString::fromLatin1(device)},
            {QStringLiteral("mountPoint"), QString::fromLatin1(mountPoint)},
            {QStringLiteral("type"), QString::fromLatin1(type)},
            {QStringLiteral("options"), QString::fromLatin1(options)}};
}

// Each profile starts from this list. None of its entries has type acfs, so a host without the
// demo volume shows no Xsan mount.
QJsonArray systemMounts() {
    return {mountEntry("/dev/disk3s1s1", "/", "apfs", "sealed, local, read-only, journaled"),
            mountEntry("devfs", "/dev", "devfs", "local, nobrowse"),
            mountEntry("/dev/disk3s6", "/System/Volumes/VM", "apfs", "local, noexec, journaled, noatime, nobrowse"),
            mountEntry("/dev/disk3s2", "/System/Volumes/Preboot", "apfs", "local, journaled, nobrowse"),
            mountEntry("/dev/disk3s5", "/System/Volumes/Data", "apfs", "local, journaled, nobrowse, protect"),
            mountEntry("map auto_home", "/System/Volumes/Data/home", "autofs", "automounted, nobrowse")};
}

// Media.cfgp: metadata and journal on Media_MD, data striped over Media_D1 and Media_D2. Numbers and flags
// are typed values here; Archive.cfgp writes the same kind of values as texts, as hand-edited files do.
QByteArray mediaConfig() {
    using P = PlistXml;
    // The arguments are the volume's own values, its flags, its disk types, and its stripe groups,
    // each with its settings and its disks. A disk names its type by typeName. Sizes come from
    // sectors times sector size: 1953125000 x 512 is 1 TB for the metadata disk, and 2929687500 x
    // 4096 is 12 TB for each data disk.
    return volumeConfigDocument(
        {{"name", P::text("Media")}, {"fsBlockSize", P::integer(16384)}},
        {{"enforceAcls", P::flag(true)}, {"caseInsensitive", P::flag(true)}, {"enableSpotlight", P::flag(true)}},
        {{{"typeName", P::text("MetadataDisk")}, {"sectors", P::integer(1953125000)}, {"sectorSize", P::integer(512)}},
         {{"typeName", P::text("DataDisk")}, {"sectors", P::integer(2929687500)}, {"sectorSize", P::integer(4096)}}},
        {{{{"name", P::text("MetadataAndJournal")},
           {"metadata", P::flag(true)},
           {"journal", P::flag(true)},
           {"userdata", P::flag(false)},
           {"stripeBreadth", P::integer(16)}},
          {{"Media_MD", "MetadataDisk"}}},
         {{{"name", P::text("Data")},
           {"metadata", P::flag(false)},
           {"journal", P::flag(false)},
           {"userdata", P::flag(true)},
           {"stripeBreadth", P::integer(64)}},
          {{"Media_D1", "DataDisk"}, {"Media_D2", "DataDisk"}}}});
}

// The values are mixed on purpose of variety: switches appear as "yes", "no", "true" and the
// integer 0, numbers as text and as integers. Keys are also left out, such as the sector size of
// the metadata disk and some of the group switches, so a reader has to cope with absence too.
QByteArray archiveConfig() {
    using P = PlistXml;
    return volumeConfigDocument(
        {{"name", P::text("Archive")}, {"fsBlockSize", P::text("4096")}},
        {{"enforceAcls", P::text("yes")}, {"caseInsensitive", P::text("no")}, {"enableSpotlight", P::integer(0)}},
        {{{"typeName", P::text("MetadataDisk")}, {"sectors", P::text("1953125000")}},
         {{"typeName", P::text("ArchiveDisk")}, {"sectors", P::text("3906250000")}, {"sectorSize", P::integer(4096)}}},
        {{{{"name", P::text("MetadataAndJournal")},
           {"metadata", P::text("true")},
           {"journal", P::text("true")},
           {"stripeBreadth", P::text("16")}},
          {{"Archive_MD", "MetadataDisk"}}},
         {{{"name", P::text("Data")}, {"userdata", P::text("yes")}, {"stripeBreadth", P::integer(128)}},
          {{"Archive_D1", "ArchiveDisk"}}}});
}

void layoutDemoXsan(const LayoutContext& ctx) {
    // The controller named here is the host name layoutDiscovery writes for the demo, so the
    // simulated host is itself the SAN's first controller. Change the two together.
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/config.plist"),
              controllerConfigDocument(QStringLiteral("DemoSAN"), QStringLiteral("ldaps://mdc1.demo.lan")));
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/Media.cfgp"), mediaConfig());
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/Archive.cfgp"), archiveConfig());
    // The clients as Xsan's computer list names them; the controllers in the file system's own list.
    const auto computer = [](const char* name, const char* address) {
        return PlistXml::dict({{"Name", PlistXml::text(name)}, {"Address", PlistXml::text(address)}});
    };
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/computers.plist"),
              PlistXml::dict({{"Computers", PlistXml::array({computer("edit01.demo.lan", "10.0.1.21"),
                                                             computer("edit02.demo.lan", "10.0.1.22")})}})
                  .document());
    // One client is listed here as well as in computers.plist, under another address, so a reader
    // that joins the lists meets the same machine twice. The first controller's address is the one
    // layoutDiscovery gives en1.
    ctx.write(QStringLiteral("/Library/Filesystems/Xsan/config/fsnameservers.cfg"),
              "# Xsan metadata controllers of DemoSAN (name, role, metadata address)\n"
              "mdc1.demo.lan mdc 10.0.10.10\n"
              "mdc2.demo.lan mdc 10.0.10.11\n"
              "# clients are listed in /Library/Preferences/Xsan/computers.plist\n"
              "edit01.demo.lan client 10.0.10.21\n");

    // Logs: one file of each kind, entries of every severity, all stamped so their order is fixed.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/debug/mount-debug"),
              "[20250602 09:12:06 512] mount_acfs: Media mounted on /Volumes/Media\n"
              "[20250602 09:12:07 513] D [mount] retry count 0 for Media\n"
              "[20250602 09:40:00 514] mount_acfs: Archive mount failed: volume not started here\n");
    // The newer entry comes first, so the order of lines in this file is not the order of time;
    // only the stamps give it.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/debug/fsmpm.log"),
              "(I) [20250602 10:05:00] fsmpm: standby controller mdc2.demo.lan connected\n"
              "(E) [20250602 10:02:17] fsmpm: portmapper lost contact with fsm 'Archive', restarting\n");
    // The text of the entry says the file is not to be read, so if its line turns up in a result,
    // the reader has picked up one file too many.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/debug/nssdbg.out"),
              "[20250602 10:06:00 1] NSS: ERROR this file is never read\n");
    // This log writes its stamp as month/day/two-digit year and names no severity, unlike the
    // bracketed stamps of the other logs, so it needs parsing rules of its own.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/ras/raslog"),
              "06/02/25 07:00:00 mdc1.demo.lan Quota limits refreshed for group editors\n"
              "06/02/25 09:30:12 mdc1.demo.lan SL_EVT_LUN_CHANGE [Media] path count of Media_D2 changed from 2 to 1\n"
              "06/02/25 09:31:55 mdc1.demo.lan SL_EVT_IO_ERR [Media] I/O error on /dev/disk6 (Media_D2)\n");
    // Each volume has its own log under data/<volume>/log. The disk and stripe group names match
    // those in mediaConfig, so entries can be tied to the configuration.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/data/Media/log/cvlog"),
              "[20250602 09:12:03.417 4711] 0x70000f3b9000 (Info) Server Revision 7.0.0 Build 653 for Mac OS X\n"
              "[20250602 09:12:04.002 4711] 0x70000f3b9000 (Info) Volume 'Media' activated on mdc1.demo.lan\n"
              "[20250602 09:12:04.250 4711] 0x70000f3b9000 (Debug) Journal replay scan started\n"
              "[20250602 09:12:05.118 4711] 0x70000f3b9000 (Info) Journal replay complete, 0 transactions\n"
              "[20250602 09:14:41.733 4711] 0x70000f3c1000 (Warning) Stripe group 'Data' is 91% full\n"
              "[20250602 09:20:10.009 4711] 0x70000f3c1000 (Error) I/O error on disk Media_D2, retrying\n");
    // The missing disk is the data disk of archiveConfig. This agrees with the failed Archive
    // mount in mount-debug and with the mount table, which has no Archive entry.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/data/Archive/log/cvlog"),
              "[20250602 08:55:00.100 4712] 0x70000f3b9000 (Info) Volume 'Archive' activated on mdc1.demo.lan\n"
              "[20250602 08:55:02.540 4712] 0x70000f3b9000 (Warning) Disk label 'Archive_D1' not found; stripe "
              "group 'Data' degraded\n");
}

void layoutDemoDirectory(const LayoutContext& ctx) {
    // The directory node is the same controller that config.plist names, so the two have to be
    // kept in step.
    ctx.write(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/LDAPv3/mdc1.demo.lan.plist"),
              ldapNodeConfigDocument(QStringLiteral("mdc1.demo.lan")));
    ctx.write(QStringLiteral("/Library/Preferences/OpenDirectory/Configurations/Search.plist"),
              PlistXml::dict({{"search policy", PlistXml::integer(3)}}).document());
}

// /Volumes/Media: a few folders and files, some carrying ACLs (see the header for the store).
void layoutDemoVolume(const LayoutContext& ctx) {
    // Paths are platform paths, and the entries use the stored form with file words, even for
    // folders; displayedEntry translates them for ls.
    struct Item {
        const char* path;
        bool folder;
        int mode;
        QStringList acl;
    };
    // Starts with a comma because it is joined to the end of a list of rights.
    const QString inherit = QStringLiteral(",file_inherit,directory_inherit");
    // Folders stand before their contents. Promo_2025 holds its parent's editors entry marked as
    // inherited, while the deny entry for guest has no inherit rights and so is not repeated
    // below. The two names starting with a dot show up in ls only with -a.
    const QList<Item> items{
        {"/Volumes/Media", true, 0775, {QStringLiteral("group:editors allow read,execute,readattr,readextattr")}},
        {"/Volumes/Media/.fseventsd", true, 0700, {}},
        {"/Volumes/Media/.DS_Store", false, 0644, {}},
        {"/Volumes/Media/Projects",
         true,
         0775,
         {QStringLiteral("group:editors allow read,write,execute,delete,append,readattr,writeattr,readextattr,"
                         "writeextattr,readsecurity") +
              inherit,
          QStringLiteral("user:guest deny delete")}},
        {"/Volumes/Media/Projects/Promo_2025",
         true,
         0775,
         {QStringLiteral("group:editors inherited allow read,write,execute,delete,append,readattr,writeattr,"
                         "readextattr,writeextattr,readsecurity") +
          inherit}},
        {"/Volumes/Media/Projects/Promo_2025/edit_notes.txt", false, 0664, {}},
        {"/Volumes/Media/Projects/Feature_Film", true, 0770, {}},
        {"/Volumes/Media/Projects/brief.pdf", false, 0644, {QStringLiteral("user:producer allow read,readattr")}},
        {"/Volumes/Media/Deliveries", true, 0755, {QStringLiteral("group:clients allow read,execute")}},
        {"/Volumes/Media/Deliveries/Final_Cut_v3.mov", false, 0644, {}},
        {"/Volumes/Media/Shared", true, 0777, {}},
        {"/Volumes/Media/Shared/README.txt", false, 0640, {}},
    };
    // Everything is created in this first pass, before the second sets any mode, so a mode that
    // denies writing could not block the creation of something deeper in the tree.
    for (const Item& item : items) {
        const QString at = QString::fromLatin1(item.path);
        if (item.folder)
            ctx.mkdir(at);
        else
            ctx.write(at, QByteArray("Demo content of ") + item.path + '\n');
    }
    // chmod is called explicitly because modes given at creation are cut by the process's umask:
    // under 022 a wanted 0775 would end as 0755. Items without entries get no attribute at all,
    // and ls shows them without a plus.
    for (const Item& item : items) {
        const QString file = ctx.path(QString::fromLatin1(item.path));
        ::chmod(QFile::encodeName(file).constData(), mode_t(item.mode));
        if (!item.acl.isEmpty())
            writeAclImpl(ctx.root, file, item.acl);
    }
}

// Each file is damaged in a different way, so a reader meets cut-off XML, a binary list without a
// body, bytes that are not text, an empty log and a folder without its log.
void layoutBroken(const LayoutContext& ctx) {
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/config.plist"),
              "<?xml version=\"1.0\"?>\n<plist><dict><key>san");
    // The length of 10 takes the eight characters of the binary property list signature and two
    // bytes more, so the format is recognised but there is nothing complete behind it.
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/Media.cfgp"), QByteArray("bplist00\xd1\x01\x02", 10));
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/computers.plist"), QByteArray("mdc \xff\xfe client\n"));
    // The severity and the stamp are well formed and only the message holds invalid UTF-8, so the
    // entry can still be placed in time.
    ctx.write(QStringLiteral("/Library/Logs/Xsan/debug/fsmpm.log"),
              QByteArray("(E) [20250602 10:02:17] fsmpm: \xff\xfe lost contact\n"));
    ctx.write(QStringLiteral("/Library/Logs/Xsan/ras/raslog"), QByteArray());
    // The volume's log folder exists but no cvlog is put in it, which is a different case from a
    // missing folder.
    ctx.mkdir(QStringLiteral("/Library/Logs/Xsan/data/Media/log"));
}

} // namespace

// The way to the store for code outside the unnamed namespace. The file is the real path under the
// root, not the platform path, and the lines come back in the order they apply.
QStringList readAclLines(const QString& root, const QString& file) {
    return readAclImpl(root, file);
}

// Replaces the whole list, so a caller adding one entry reads the lines first and passes them all
// back.
bool writeAclLines(const QString& root, const QString& file, const QStringList& lines) {
    return writeAclImpl(root, file, lines);
}

// Adds to whatever the list already holds. A new probe needs its entry here as well as its
// function.
void appendDiscoveryTools(QList<ToolSpec>& list) {
    list << tool("scutil", {QStringLiteral("/usr/sbin/scutil")}, scutil)
         << tool("ifconfig", {QStringLiteral("/sbin/ifconfig")}, ifconfig)
         << tool("mount", {QStringLiteral("/sbin/mount")}, mountTool)
         << tool("launchctl", {QStringLiteral("/bin/launchctl")}, launchctl)
         << tool("system_profiler", {QStringLiteral("/usr/sbin/system_profiler")}, systemProfiler)
         << tool("ioreg", {QStringLiteral("/usr/sbin/ioreg")}, ioreg)
         << tool("log", {QStringLiteral("/usr/bin/log")}, logTool) << tool("ls", {QStringLiteral("/bin/ls")}, ls);
}

// The state files are written for each profile, before the check for Xsan, so the probes find
// their data on a host without it too. The files of the SAN itself follow only after that check.
void layoutDiscovery(const LayoutContext& ctx) {
    const QString profile = ctx.profile;
    const bool demo = ctx.demo();

    // Only the demo sets HostName. In the other profiles the key is absent, and asking scutil for
    // it gives "HostName: not set" with status 1, except in the broken one, where the call hangs.
    QJsonObject names;
    if (demo) {
        names = {{QStringLiteral("HostName"), QStringLiteral("mdc1.demo.lan")},
                 {QStringLiteral("LocalHostName"), QStringLiteral("mdc1")},
                 {QStringLiteral("ComputerName"), QStringLiteral("MDC-1")}};
    } else if (profile == QLatin1String("no-xsan")) {
        names = {{QStringLiteral("LocalHostName"), QStringLiteral("Studio-Mac")},
                 {QStringLiteral("ComputerName"), QStringLiteral("Studio Mac")}};
    } else {
        names = {{QStringLiteral("LocalHostName"), QStringLiteral("Mac-mini")},
                 {QStringLiteral("ComputerName"), QStringLiteral("Mac mini")}};
    }
    writeState(ctx, QStringLiteral("hostnames.json"), QJsonDocument(names));

    // For lo0 only the name matters, as interfaceBlock prints a fixed block for it.
    QJsonArray interfaces{iface("lo0", "", "127.0.0.1", "0xff000000", "")};
    if (demo) {
        // The demo host sits on two networks: en0 shares one with the clients' addresses in
        // computers.plist, en1 the one used in fsnameservers.cfg.
        interfaces << iface("en0", "3c:22:fb:12:34:56", "10.0.1.10", "0xffffff00", "10.0.1.255")
                   << iface("en1", "3c:22:fb:12:34:57", "10.0.10.10", "0xffffff00", "10.0.10.255");
    } else {
        interfaces << iface("en0", "a4:83:e7:0b:5c:21", "192.168.1.20", "0xffffff00", "192.168.1.255");
    }
    writeState(ctx, QStringLiteral("interfaces.json"), QJsonDocument(interfaces));

    QJsonArray mounts = systemMounts();
    // Media's mount point is the real folder layoutDemoVolume fills. The second volume has Xsan in
    // its name and a space in its path but is of type hfs, so a reader must go by the type and
    // must not split the path at spaces.
    if (demo) {
        mounts << mountEntry("/dev/disk5s1", "/Volumes/Media", "acfs", "local, journaled")
               << mountEntry("/dev/disk7s1", "/Volumes/Xsan Tools", "hfs",
                             "local, nodev, nosuid, read-only, noowners, quarantine, mounted by admin");
    }
    writeState(ctx, QStringLiteral("mounts.json"), QJsonDocument(mounts));

    // Outside the demo this stays empty but is still written under "jobs", and launchctl print
    // then answers 113 for the service.
    QJsonObject jobs;
    if (demo)
        jobs.insert(QStringLiteral("com.apple.xsan"),
                    QJsonObject{{QStringLiteral("program"),
                                 QStringLiteral("/System/Library/Filesystems/acfs.fs/Contents/bin/xsand")},
                                {QStringLiteral("pid"), 412}});
    writeState(ctx, QStringLiteral("launchd.json"), QJsonDocument(QJsonObject{{QStringLiteral("jobs"), jobs}}));

    // The demo has a working Fibre Channel link and so two targets in ioreg. The bare profile has
    // no Fibre Channel but two iSCSI targets, numbered 0 and 1. The remaining profiles have
    // neither.
    QJsonObject fabric{{QStringLiteral("fibreChannel"), demo ? QStringLiteral("online") : QStringLiteral("none")},
                       {QStringLiteral("iscsiTargets"), profile == QLatin1String("bare") ? 2 : 0}};
    writeState(ctx, QStringLiteral("fabric.json"), QJsonDocument(fabric));

    QJsonArray unified;
    if (demo) {
        // The ages passed below fall from 1500 to 300 seconds, which puts the oldest entry first
        // and keeps them all inside the 30 minutes logTool is asked for.
        auto line = [](int age, const char* type, const char* process, const char* message) {
            return QJsonObject{{QStringLiteral("ageSeconds"), age},
                               {QStringLiteral("type"), QString::fromLatin1(type)},
                               {QStringLiteral("process"), QString::fromLatin1(process)},
                               {QStringLiteral("message"), QString::fromLatin1(message)}};
        };
        unified << line(1500, "Df", "fsmpm[398:1c07]",
                        "[com.apple.xsan:fsmpm] Heartbeat from standby mdc2.demo.lan received")
                << line(900, "Df", "fsm[412:2f1c]",
                        "[com.apple.xsan:fsm] Media: WARNING stripe group Data above 90% of capacity")
                << line(300, "E", "xsand[120:0a11]",
                        "[com.apple.xsan:xsand] Failed to contact fsnameserver 10.0.10.11: error 60");
    }
    writeState(ctx, QStringLiteral("unifiedlog.json"), QJsonDocument(unified));

    if (!ctx.hasXsan())
        return;
    // A profile that has Xsan but is neither the demo nor the broken one gets just this folder,
    // with no configuration in it.
    ctx.mkdir(QStringLiteral("/Library/Preferences/Xsan"));
    if (demo) {
        layoutDemoXsan(ctx);
        layoutDemoDirectory(ctx);
        layoutDemoVolume(ctx);
    } else if (profile == QLatin1String("broken")) {
        layoutBroken(ctx);
    }
}

} // namespace SimHost
