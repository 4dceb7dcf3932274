// The "large" profile: the demo SAN grown to a site's size (thousands of accounts, a thousand LUNs, tens of
// thousands of log lines, a deep folder tree). Everything is derived from indexes, so every layout is the same.
#include "Layout.h"
#include "SimHost.h"
#include "Tools.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <fcntl.h>
#include <unistd.h>

namespace SimHost {

namespace {

// Used when --users leaves the count at 0.
constexpr int kUsers = 5000;
constexpr int kGroups = 300;
constexpr int kExtraVolumes = 18;      // besides the demo's Media and Archive
// With the metadata LUN a volume takes 50, so the 18 volumes add 900 LUNs; spares and blanks bring
// the total to 992.
constexpr int kDataLUNsPerVolume = 49; // and one metadata LUN
constexpr int kLabelledSpares = 60;
constexpr int kBlankLUNs = 32;
// Stay at 230 or below: layoutLargeComputers repeats its last address number after 230 clients, so
// client 231 would get the address of client 1.
constexpr int kClients = 198; // besides the two controllers
constexpr int kTreeFolders = 20;
constexpr int kTreeSubfolders = 20;
constexpr int kTreeFiles = 24;

const char* const kFirstNames[] = {"Ada",   "Ben",  "Chloe", "David", "Elena", "Felix", "Grace", "Hugo",  "Iris",
                                   "Jonas", "Kira", "Liam",  "Maya",  "Nico",  "Olga",  "Paul",  "Quinn", "Rosa",
                                   "Sven",  "Tara", "Umar",  "Vera",  "Wen",   "Xavi",  "Yuki",  "Zoe"};
const char* const kLastNames[] = {"Adams",  "Brandt", "Costa",  "Dubois",   "Eriksen", "Fischer", "Garcia",
                                  "Horvat", "Ito",    "Jansen", "Kowalski", "Larsen",  "Moreau",  "Nakamura",
                                  "Olsen",  "Petrov", "Rossi",  "Schmidt",  "Tanaka",  "Weber"};
// These are UTF-8 and need fromUtf8, unlike the Latin-1 tables around them. They appear in real
// names only, never in account names.
const char* const kChineseNames[] = {"王芳", "李娜", "张伟", "刘洋", "陈静", "杨磊", "赵敏", "黄强"};
const char* const kTeams[] = {"Editorial", "Color",    "Sound",  "VFX",     "Archive",
                              "Delivery",  "Graphics", "Review", "Conform", "Ingest"};

// A stable pseudo-random number of an index and a salt (no state, so layouts never drift).
quint32 mix(quint32 index, quint32 salt) {
    // Unsigned arithmetic wraps, which is well defined. Each step can be undone (odd multipliers,
    // xor with a shifted self), so two indexes with the same salt never give the same number;
    // repeats come only from the modulo the callers apply. Changing a constant changes every name
    // and log line derived from it.
    quint32 x = index * 0x9E3779B1u ^ (salt + 0x7F4A7C15u);
    x ^= x >> 16;
    x *= 0x85EBCA6Bu;
    x ^= x >> 13;
    x *= 0xC2B2AE35u;
    x ^= x >> 16;
    return x;
}

// MD5 yields exactly the 16 bytes that fromRfc4122 takes, so a seed gives the same identifier in
// every layout. The version bits are not set, so this is a UUID in form only.
QString stableUuid(const QString& seed) {
    return QUuid::fromRfc4122(QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Md5))
        .toString(QUuid::WithoutBraces)
        .toUpper();
}

// Builds one directory entry, with each attribute value held in an array. The four attributes set
// here replace any of the same name passed in. The identifier is seeded with type and name
// together, so a user and a group of one name still get different ones.
QJsonObject record(const QString& type, const QString& name, const QString& nodeName, QJsonObject attributes) {
    const auto one = [](const QString& v) { return QJsonArray{v}; };
    attributes.insert(QStringLiteral("RecordName"), one(name));
    attributes.insert(QStringLiteral("RecordType"), one(QStringLiteral("dsRecTypeStandard:") + type));
    attributes.insert(QStringLiteral("GeneratedUID"), one(stableUuid(type + QLatin1Char(':') + name)));
    attributes.insert(QStringLiteral("AppleMetaNodeLocation"), one(QStringLiteral("/LDAPv3/") + nodeName));
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("attributes"), attributes}};
}

// The index at the end keeps names unique, since 26 first and 20 last names make only 520 pairs.
// Salts 1 and 2 must match those in realName, or an account and its real name would disagree.
QString userName(int i) {
    const char* first = kFirstNames[mix(i, 1) % std::size(kFirstNames)];
    const char* last = kLastNames[mix(i, 2) % std::size(kLastNames)];
    return QStringLiteral("%1.%2%3")
        .arg(QString::fromLatin1(first).toLower(), QString::fromLatin1(last).toLower())
        .arg(i);
}

QString realName(int i) {
    // Accounts 17, 34, 51 and so on get a Chinese real name with the index behind it, while their
    // account name stays Latin.
    if (i % 17 == 0)
        return QString::fromUtf8(kChineseNames[mix(i, 3) % std::size(kChineseNames)]) + QString::number(i);
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(kFirstNames[mix(i, 1) % std::size(kFirstNames)]),
                                       QString::fromLatin1(kLastNames[mix(i, 2) % std::size(kLastNames)]));
}

// Grows the first node of the directory state that an earlier step wrote, keeping the users and
// groups already in it. Without a node there is nothing to grow, and the file is left as it is.
void layoutLargeDirectory(const LayoutContext& ctx) {
    const QString file = ctx.path(QStringLiteral("/.simhost/state/directory.json"));
    QJsonObject state = QJsonDocument::fromJson(readTextFile(file).toUtf8()).object();
    QJsonArray nodes = state.value(QStringLiteral("nodes")).toArray();
    if (nodes.isEmpty())
        return;
    QJsonObject node = nodes.first().toObject();
    const QString nodeName = node.value(QStringLiteral("name")).toString();
    const QString realm = nodeName.toUpper();
    QJsonArray users = node.value(QStringLiteral("users")).toArray();
    QJsonArray groups = node.value(QStringLiteral("groups")).toArray();

    const int userCount = ctx.directoryUsers > 0 ? ctx.directoryUsers : kUsers;
    // One list per group, filled while the users are made and read when the groups are, so the
    // users must come first.
    QList<QStringList> members(kGroups);
    for (int i = 1; i <= userCount; ++i) {
        const QString name = userName(i);
        QJsonArray authorities{QStringLiteral(";Kerberosv5;;%1@%2;%2;").arg(name, realm)};
        // Accounts 41, 82 and so on are disabled: 121 of the default 5,000.
        if (i % 41 == 0)
            authorities << QStringLiteral(";DisabledUser;");
        // User IDs start at 2001 and reach 7000 with the default count.
        users << record(QStringLiteral("Users"), name, nodeName,
                        {{QStringLiteral("RealName"), QJsonArray{realName(i)}},
                         {QStringLiteral("UniqueID"), QJsonArray{QString::number(2000 + i)}},
                         {QStringLiteral("PrimaryGroupID"), QJsonArray{QStringLiteral("20")}},
                         {QStringLiteral("UserShell"), QJsonArray{QStringLiteral("/bin/zsh")}},
                         {QStringLiteral("NFSHomeDirectory"), QJsonArray{QStringLiteral("/Users/") + name}},
                         {QStringLiteral("AuthenticationAuthority"), authorities}});
        // Two groups each, a third for every third account.
        members[i % kGroups] << name;
        // Account 3 joins the lists 3, 24 (3 * 7 + 3) and 50 (3 * 13 + 11). With 300 groups these
        // formulas never give one account the same list twice; other factors or another group
        // count might.
        members[(i * 7 + 3) % kGroups] << name;
        if (i % 3 == 0)
            members[(i * 13 + 11) % kGroups] << name;
    }
    for (int g = 0; g < kGroups; ++g) {
        // List 0 belongs to team001 and list 299 to team300. The real name cycles through the ten
        // teams, so team001 is "Editorial 1" and team011 is "Editorial 11".
        const QString name = QStringLiteral("team%1").arg(g + 1, 3, 10, QLatin1Char('0'));
        members[g].removeDuplicates();
        groups << record(
            QStringLiteral("Groups"), name, nodeName,
            {{QStringLiteral("RealName"),
              QJsonArray{QStringLiteral("%1 %2").arg(QString::fromLatin1(kTeams[g % std::size(kTeams)])).arg(g + 1)}},
             {QStringLiteral("PrimaryGroupID"), QJsonArray{QString::number(3000 + g)}},
             {QStringLiteral("GroupMembership"), QJsonArray::fromStringList(members[g])}});
    }
    // Qt's JSON values are copies, so the changes must be put back from the inside out: arrays
    // into the node, node into the list, list into the state. Leaving out one step would lose them
    // all.
    node.insert(QStringLiteral("users"), users);
    node.insert(QStringLiteral("groups"), groups);
    nodes.replace(0, node);
    state.insert(QStringLiteral("nodes"), nodes);
    // Compact: every dscl call reads the whole file.
    writeTextFile(file, QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// The sector count is a double because 7814037168 does not fit a 32-bit int, and a double holds
// whole numbers of this size exactly. The serial carries the disk number, so disk 10 gets
// 4953L0000010 and serials differ as long as numbers do.
QJsonObject disk(int number, const QString& label, double sectors, int sectorSize, const QString& configLabel) {
    return {{QStringLiteral("disk"), number},
            {QStringLiteral("label"), label},
            {QStringLiteral("sectors"), sectors},
            {QStringLiteral("sectorSize"), sectorSize},
            {QStringLiteral("vendor"), QStringLiteral("Promise")},
            {QStringLiteral("product"), QStringLiteral("VTrak E5800f")},
            {QStringLiteral("revision"), QStringLiteral("1112")},
            {QStringLiteral("serial"), QStringLiteral("4953L%1").arg(number, 7, 10, QLatin1Char('0'))},
            {QStringLiteral("configLabel"), configLabel}};
}

QString volumeName(int v) {
    return QStringLiteral("Stage%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Adds volumes and LUNs to the state the earlier Xsan step wrote. Each volume must agree in three
// places: its LUNs in cvlabel.json, its .cfgp configuration file and its entry in
// xsanvolumes.json.
void layoutLargeXsan(const LayoutContext& ctx) {
    const QString cvlabel = ctx.path(QStringLiteral("/.simhost/state/cvlabel.json"));
    QJsonArray luns =
        QJsonDocument::fromJson(readTextFile(cvlabel).toUtf8()).object().value(QStringLiteral("luns")).toArray();
    // Counts on through the whole function, so no number is given twice: volumes take 10 to 909,
    // spares 910 to 969 and blank LUNs 970 to 1001.
    int number = 10; // after the demo's disks
    const QString volumesFile = ctx.path(QStringLiteral("/.simhost/state/xsanvolumes.json"));
    QJsonObject started = QJsonDocument::fromJson(readTextFile(volumesFile).toUtf8()).object();
    for (int v = 1; v <= kExtraVolumes; ++v) {
        const QString name = volumeName(v);
        // The map sorts by label, so a volume's LUNs are appended with _D01 to _D49 first and _MD
        // last, although _MD has the lowest disk number.
        QMap<QString, QJsonObject> disks;
        LaidOutPool meta{QStringLiteral("MetadataAndJournal"), true, {}};
        LaidOutPool dataA{QStringLiteral("Data"), false, {}};
        LaidOutPool dataB{QStringLiteral("Data2"), false, {}};
        const QString mdLabel = name + QStringLiteral("_MD");
        // 1953125000 sectors of 512 bytes make 1 TB; the data LUNs below have 2929687500 of 4096
        // bytes, which is 12 TB.
        disks.insert(mdLabel, disk(number++, mdLabel, 1953125000, 512, mdLabel));
        meta.luns << mdLabel;
        for (int d = 1; d <= kDataLUNsPerVolume; ++d) {
            const QString label = QStringLiteral("%1_D%2").arg(name).arg(d, 2, 10, QLatin1Char('0'));
            // Half of 49 rounds down to 24, so D01 to D24 go to the pool Data and D25 to D49 to
            // Data2.
            disks.insert(label, disk(number++, label, 2929687500, 4096, label));
            (d <= kDataLUNsPerVolume / 2 ? dataA : dataB).luns << label;
        }
        for (const QJsonObject& d : std::as_const(disks))
            luns << d;
        ctx.write(QStringLiteral("/Library/Preferences/Xsan/") + name + QStringLiteral(".cfgp"),
                  volumeConfigFile(name, {meta, dataA, dataB}, disks));
        // Stage09 and Stage18 are left stopped, so both states occur.
        started.insert(name, QJsonObject{{QStringLiteral("started"), v % 9 != 0}});
    }
    // The labels run from Spare_02 to Spare_61. The empty last argument marks a labelled LUN
    // without a configuration label.
    for (int s = 1; s <= kLabelledSpares; ++s)
        luns << disk(number++, QStringLiteral("Spare_%1").arg(s + 1, 2, 10, QLatin1Char('0')), 2929687500, 4096, {});
    // Blank LUNs have neither label, and 7814037168 sectors of 512 bytes make about 4 TB.
    for (int b = 1; b <= kBlankLUNs; ++b)
        luns << disk(number++, {}, 7814037168, 512, {});
    // The LUN file is written anew with luns as its one key, whereas the volumes file keeps the
    // entries it had.
    writeTextFile(cvlabel, QJsonDocument(QJsonObject{{QStringLiteral("luns"), luns}}).toJson(QJsonDocument::Compact));
    writeTextFile(volumesFile, QJsonDocument(started).toJson());
}

void layoutLargeComputers(const LayoutContext& ctx) {
    QByteArray list;
    for (int c = 1; c <= kClients; ++c)
        list += QStringLiteral("\t\t<dict>\n\t\t\t<key>Name</key>\n\t\t\t<string>edit%1.demo.lan</string>\n"
                               "\t\t\t<key>Address</key>\n\t\t\t<string>10.0.%2.%3</string>\n\t\t</dict>\n")
                    .arg(c, 3, 10, QLatin1Char('0'))
                    .arg(1 + c / 250)
                    .arg(20 + c % 230)
                    .toUtf8();
    // Replaces the whole file, so computers listed there by an earlier step do not remain.
    ctx.write(QStringLiteral("/Library/Preferences/Xsan/computers.plist"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
              "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n"
              "\t<key>Computers</key>\n\t<array>\n" +
                  list + "\t</array>\n</dict>\n</plist>\n");
}

// 50,000 lines over the log files discovery reads, every line stamped a second after the one before.
void layoutLargeLogs(const LayoutContext& ctx) {
    // A fixed start in UTC instead of the current time keeps the logs equal from run to run and on
    // hosts in other time zones.
    const QDateTime start(QDate(2025, 5, 1), QTime(0, 0), Qt::UTC);
    const auto cvlogLines = [&](const QString& volume, int count, int offset) {
        // Info fills three of the six places, so about half the lines carry it.
        static const char* const levels[] = {"Info", "Info", "Info", "Debug", "Warning", "Error"};
        QByteArray out;
        out.reserve(count * 110);
        for (int i = 0; i < count; ++i) {
            // Lines of one volume are 7 seconds apart, and the offset, the volume's index, shifts
            // its log by as many seconds. The last of 2,000 lines falls 13,993 seconds after the
            // first, still on the same day.
            const QDateTime at = start.addSecs(offset + i * 7);
            const char* level = levels[mix(i, offset) % std::size(levels)];
            // The first arg call fills %1 to %3 in one pass; each later call fills the lowest
            // number left, so the order of the calls must follow the placeholders.
            out +=
                QStringLiteral("[%1 4711] 0x70000f3b9000 (%2) %3: stripe group 'Data' I/O sample %4, latency %5 ms\n")
                    .arg(at.toString(QStringLiteral("yyyyMMdd HH:mm:ss.zzz")), QString::fromLatin1(level), volume)
                    .arg(i)
                    .arg(mix(i, 9) % 40)
                    .toUtf8();
        }
        return out;
    };
    // Media and Archive come first, so they have the indexes 0 and 1, and Stage01 has 2.
    QStringList volumes{QStringLiteral("Media"), QStringLiteral("Archive")};
    for (int v = 1; v <= kExtraVolumes; ++v)
        volumes << volumeName(v);
    for (int v = 0; v < volumes.size(); ++v)
        ctx.write(QStringLiteral("/Library/Logs/Xsan/data/") + volumes[v] + QStringLiteral("/log/cvlog"),
                  cvlogLines(volumes[v], 2000, v));
    QByteArray ras;
    for (int i = 0; i < 5000; ++i)
        ras +=
            QStringLiteral("%1 mdc1.demo.lan SL_EVT_LUN_CHANGE [%2] path count of %2_D%3 changed\n")
                .arg(start.addSecs(i * 60).toString(QStringLiteral("MM/dd/yy HH:mm:ss")), volumes[i % volumes.size()])
                .arg(1 + i % kDataLUNsPerVolume, 2, 10, QLatin1Char('0'))
                .toUtf8();
    ctx.write(QStringLiteral("/Library/Logs/Xsan/ras/raslog"), ras);
    QByteArray fsmpm;
    // Every fiftieth heartbeat is marked E, 60 of the 3,000.
    for (int i = 0; i < 3000; ++i)
        fsmpm += QStringLiteral("(%1) [%2] fsmpm: heartbeat %3 from mdc2.demo.lan\n")
                     .arg(i % 50 == 0 ? QStringLiteral("E") : QStringLiteral("I"),
                          start.addSecs(i * 30).toString(QStringLiteral("yyyyMMdd HH:mm:ss")))
                     .arg(i)
                     .toUtf8();
    ctx.write(QStringLiteral("/Library/Logs/Xsan/debug/fsmpm.log"), fsmpm);
    QByteArray mount;
    // With 20 volumes in turn, each is mounted 100 times, under a new process number every time.
    for (int i = 0; i < 2000; ++i)
        mount += QStringLiteral("[%1 %2] mount_acfs: %3 mounted on /Volumes/%3\n")
                     .arg(start.addSecs(i * 90).toString(QStringLiteral("yyyyMMdd HH:mm:ss")))
                     .arg(500 + i)
                     .arg(volumes[i % volumes.size()])
                     .toUtf8();
    ctx.write(QStringLiteral("/Library/Logs/Xsan/debug/mount-debug"), mount);
}

// /Volumes/Media/Library: 20 folders of 20 folders of 24 files (10,020 items), an inheritable ACL at the top.
void layoutLargeTree(const LayoutContext& ctx) {
    const QString top = QStringLiteral("/Volumes/Media/Library");
    ctx.mkdir(top);
    // The ACL is recorded for the top folder alone; nothing here copies it to the folders made
    // below.
    writeAclLines(ctx.root, ctx.path(top),
                  {QStringLiteral("group:editors allow read,write,execute,delete,append,readattr,writeattr,readextattr,"
                                  "writeextattr,readsecurity,file_inherit,directory_inherit")});
    for (int f = 1; f <= kTreeFolders; ++f) {
        const QString folder = top + QStringLiteral("/Show_%1").arg(f, 2, 10, QLatin1Char('0'));
        for (int s = 1; s <= kTreeSubfolders; ++s) {
            const QString sub = folder + QStringLiteral("/Reel_%1").arg(s, 2, 10, QLatin1Char('0'));
            // Creates the Show folder too, since mkdir makes missing parents. It has to come
            // before the files, because open does not create folders.
            ctx.mkdir(sub);
            for (int i = 1; i <= kTreeFiles; ++i) {
                const QByteArray path =
                    QFile::encodeName(ctx.path(sub + QStringLiteral("/shot_%1.mov").arg(i, 3, 10, QLatin1Char('0'))));
                // Makes an empty file and empties one left by an earlier layout. A file that can't
                // be opened is skipped and the rest of the tree is still made.
                const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
    }
}

} // namespace

// The first two steps read state and write it back grown, so the demo's state must be in place
// before this runs.
void layoutLarge(const LayoutContext& ctx) {
    layoutLargeDirectory(ctx);
    layoutLargeXsan(ctx);
    layoutLargeComputers(ctx);
    layoutLargeLogs(ctx);
    layoutLargeTree(ctx);
}

} // namespace SimHost
