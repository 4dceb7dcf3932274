// The simulated Open Directory: LDAPv3 nodes with user and group records behind dscl, and the demo directory.
#include "Layout.h"
#include "PlistXml.h"
#include "SimHost.h"
#include "Tools.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace SimHost {

// State: directory.json = {"ldapNodes": [names "localhost -list /LDAPv3" prints], "readsNeedRoot": bool,
// "nodes": [{"name", "aliases": [...], "admins": [...], "users": [record], "groups": [record]}]};
// record = {"name", "attributes": {attribute: [values]}, "passwordSalt", "passwordHash"}.
namespace {

// The bare name is what loadState and saveState receive, while layoutDirectory writes the same
// file by its full path under /.simhost/state/; a new name must suit both.
const QString kStateFile = QStringLiteral("directory.json");

// The salt goes in front of the password and the pair is hashed as UTF-8. Changing the order, the
// encoding or the hash makes every stored passwordHash stop matching, since passwordMatches
// recomputes it here.
QString hashPassword(const QString& salt, const QString& password) {
    return QString::fromLatin1(
        QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The result has two hex digits for each byte, so randomHex(8) gives 16 characters.
QString randomHex(int bytes) {
    QByteArray b(bytes, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(b.toHex());
}

// Each call draws a new salt, so setting the same password twice stores two different hashes. Salt
// and hash must be replaced together. The record is changed in memory only; the caller puts it
// back into its array.
void setPassword(QJsonObject& record, const QString& password) {
    const QString salt = randomHex(8);
    record.insert(QStringLiteral("passwordSalt"), salt);
    record.insert(QStringLiteral("passwordHash"), hashPassword(salt, password));
}

bool passwordMatches(const QJsonObject& record, const QString& password) {
    // A record without a hash matches no password, not even an empty one. That is the state of a
    // user made by "-create" until "-passwd" is run on it.
    if (!record.contains(QStringLiteral("passwordHash")))
        return false;
    return hashPassword(record.value(QStringLiteral("passwordSalt")).toString(), password) ==
           record.value(QStringLiteral("passwordHash")).toString();
}

// An attribute the record lacks and one with an empty list both come back as an empty list, so
// callers test isEmpty() to learn whether an attribute is there.
QStringList values(const QJsonObject& record, const QString& attribute) {
    QStringList out;
    for (const QJsonValue& v : record.value(QStringLiteral("attributes")).toObject().value(attribute).toArray())
        out << v.toString();
    return out;
}

// An empty list removes the attribute, so a stored attribute has at least one value, which may be
// an empty string. The nested object is a copy, hence the insert back into the record at the end.
void setValues(QJsonObject& record, const QString& attribute, const QStringList& list) {
    QJsonObject attributes = record.value(QStringLiteral("attributes")).toObject();
    if (list.isEmpty())
        attributes.remove(attribute);
    else
        attributes.insert(attribute, QJsonArray::fromStringList(list));
    record.insert(QStringLiteral("attributes"), attributes);
}

// The mark may stand in any of the authority values and in any letter case, as in the
// ";DisabledUser;" that demoUser adds. The other authorities can stay beside it.
bool isDisabled(const QJsonObject& record) {
    for (const QString& v : values(record, QStringLiteral("AuthenticationAuthority")))
        if (v.contains(QLatin1String("DisabledUser"), Qt::CaseInsensitive))
            return true;
    return false;
}

// An Open Directory password server authority: its key part holds blanks, so dscl prints it on its own line.
QString passwordServerAuthority(const QString& host) {
    // The arguments are filled in by one arg() call, so a percent sign inside one of them is not
    // taken for a placeholder. The number bounded() draws has nine digits.
    return QStringLiteral(";ApplePasswordServer;0x%1,1024 65537 %2 root@%3:10.0.1.10")
        .arg(randomHex(16), QString::number(QRandomGenerator::system()->bounded(100000000, 999999999)), host);
}

QString kerberosAuthority(const QString& user, const QString& host) {
    const QString realm = host.toUpper();
    return QStringLiteral(";Kerberosv5;;%1@%2;%2;").arg(user, realm);
}

// Builds the attributes users and groups share, with no password, number or authority; demoUser
// and demoGroup, or later commands, add those. The name is kept twice: findRecord looks at the
// "name" key, while RecordName is an ordinary attribute, so rewriting RecordName does not change
// the path a record is found under.
QJsonObject newRecord(const QString& type, const QString& name, const QString& nodeName) {
    QJsonObject record{{QStringLiteral("name"), name}};
    const bool user = type == QLatin1String("Users");
    setValues(record, QStringLiteral("RecordName"), {name});
    setValues(record, QStringLiteral("RecordType"), {QStringLiteral("dsRecTypeStandard:") + type});
    setValues(record, QStringLiteral("GeneratedUID"), {QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()});
    setValues(record, QStringLiteral("AppleMetaNodeLocation"), {QStringLiteral("/LDAPv3/") + nodeName});
    setValues(record, QStringLiteral("dsAttrTypeNative:objectClass"),
              user ? QStringList{QStringLiteral("inetOrgPerson"), QStringLiteral("posixAccount"),
                                 QStringLiteral("shadowAccount"), QStringLiteral("apple-user"),
                                 QStringLiteral("extensibleObject"), QStringLiteral("organizationalPerson"),
                                 QStringLiteral("top"), QStringLiteral("person")}
                   : QStringList{QStringLiteral("posixGroup"), QStringLiteral("apple-group"),
                                 QStringLiteral("extensibleObject"), QStringLiteral("top")});
    return record;
}

// dscl's printing of one attribute: values on the name's line, or each on its own line when one holds a blank.
QString attributeText(const QString& attribute, const QStringList& list) {
    // ASCII white space only; checked by hand, as a site's directory prints hundreds of thousands of values.
    const auto blank = [](QChar c) {
        // The range from tab to carriage return is five adjacent codes: tab, line feed, vertical
        // tab, form feed and carriage return.
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    };
    const bool ownLines = std::any_of(list.begin(), list.end(), [&](const QString& v) {
        // An empty value counts as blank too, since joined on the name's line it could not be
        // seen.
        return v.isEmpty() || std::any_of(v.begin(), v.end(), blank);
    });
    if (!ownLines)
        return attribute + QStringLiteral(": ") + list.join(QLatin1Char(' ')) + QLatin1Char('\n');
    QString out = attribute + QStringLiteral(":\n");
    // The leading blank on each line tells a value from the next attribute's name, which starts in
    // the first column.
    for (const QString& v : list)
        out += QLatin1Char(' ') + v + QLatin1Char('\n');
    return out;
}

// Declared ahead because recordText uses it before its definition.
QStringList printedAttributes(const QJsonObject& record);

QString recordText(const QJsonObject& record) {
    QString out;
    for (const QString& name : printedAttributes(record))
        out += attributeText(name, values(record, name));
    return out;
}

// The attributes a record prints, native ones first, as dscl prints them.
QStringList printedAttributes(const QJsonObject& record) {
    // QJsonObject hands out its keys in sorted order. The stable sort only moves the names that
    // start with "dsAttr" to the front, so both halves stay alphabetical.
    QStringList names = record.value(QStringLiteral("attributes")).toObject().keys();
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.startsWith(QLatin1String("dsAttr")) && !b.startsWith(QLatin1String("dsAttr"));
    });
    return names;
}

// One record in "-plist" form: each attribute under its full name, its values a list of texts.
PlistXml recordPlist(const QJsonObject& record, const QStringList& asked) {
    PlistXml::Entries entries;
    // Without asked attributes the whole record is given; otherwise the order asked is kept.
    // Attributes the record lacks are left out silently, and readRecords reports them itself for
    // "-read".
    for (const QString& attribute : asked.isEmpty() ? printedAttributes(record) : asked) {
        const QStringList list = values(record, attribute);
        if (list.isEmpty())
            continue;
        QList<PlistXml> items;
        for (const QString& v : list)
            items << PlistXml::text(v);
        // Native names are stored with their "dsAttrTypeNative:" prefix and pass unchanged, while
        // standard ones are stored short: RealName becomes "dsAttrTypeStandard:RealName".
        const QString key = attribute.startsWith(QLatin1String("dsAttr"))
                                ? attribute
                                : QStringLiteral("dsAttrTypeStandard:") + attribute;
        entries.append({key, PlistXml::array(items)});
    }
    return PlistXml::dict(entries);
}

bool isNumericAttribute(const QString& attribute) {
    return attribute == QLatin1String("UniqueID") || attribute == QLatin1String("PrimaryGroupID");
}

bool allNumeric(const QStringList& list) {
    // The pattern is compiled once and must match the whole value: "20" and "-2" pass, "20a" and
    // an empty text do not. An empty list passes, as there is nothing in it to refuse.
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+")));
    return std::all_of(list.begin(), list.end(), [](const QString& v) { return number.match(v).hasMatch(); });
}

// The DS code appears only in the error text; the return value is 1 for any code, and callers
// return it directly as the command's result. The prefix is joined on after the placeholders are
// filled, so its own text is not searched for them.
int dsError(Call& call, int code, const QString& name, const QString& prefix = {}) {
    call.err(prefix + QStringLiteral("<dscl_cmd> DS Error: %1 (%2)\n").arg(code).arg(name));
    return 1;
}

// The code and name are printed twice, once in the line about the node and once in the DS Error
// line. The defaults stand for a plain refusal; authOnly passes others to tell an unknown or
// disabled account apart.
int authFailed(Call& call, const QString& node, int code = -14090,
               const QString& name = QStringLiteral("eDSAuthFailed")) {
    return dsError(call, code, name,
                   QStringLiteral("Authentication for node %1 failed. (%2, %3)\n").arg(node).arg(code).arg(name));
}

int permissionError(Call& call) {
    return dsError(call, -14120, QStringLiteral("eDSPermissionError"),
                   QStringLiteral("<main> attribute status: eDSPermissionError\n"));
}

struct RecordPath {
    QString type; // "Users" or "Groups"
    QString name; // empty for the type itself
};

// The leading slash is optional. "/Users/alice" gives type and name, "/Users" the type alone;
// "/Users/", "/Users/a/b", another type or an empty path give nullopt. The type is compared with
// its exact letter case.
std::optional<RecordPath> parseRecordPath(QString path) {
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    const QStringList parts = path.split(QLatin1Char('/'));
    if (parts.isEmpty() || (parts[0] != QLatin1String("Users") && parts[0] != QLatin1String("Groups")) ||
        parts.size() > 2)
        return std::nullopt;
    // An empty name therefore always means that the path named only the type, because a trailing
    // slash is refused just below.
    RecordPath p{parts[0], parts.size() == 2 ? parts[1] : QString()};
    if (parts.size() == 2 && p.name.isEmpty())
        return std::nullopt;
    return p;
}

// Returns the index rather than the record because QJsonArray elements are read as copies, and a
// changed record has to be stored back at its place. The match is exact, and the first one wins.
int findRecord(const QJsonArray& records, const QString& name) {
    for (int i = 0; i < records.size(); ++i)
        if (records[i].toObject().value(QStringLiteral("name")).toString() == name)
            return i;
    return -1;
}

// A node answers to its name or any of its aliases. Nodes are tried in array order, so when two
// share an alias such as "localhost", the earlier one is taken.
int findNode(const QJsonArray& nodes, const QString& host) {
    for (int i = 0; i < nodes.size(); ++i) {
        const QJsonObject n = nodes[i].toObject();
        if (n.value(QStringLiteral("name")).toString() == host)
            return i;
        for (const QJsonValue& a : n.value(QStringLiteral("aliases")).toArray())
            if (a.toString() == host)
                return i;
    }
    return -1;
}

int listNames(Call& call, const QJsonArray& records, const QStringList& attributes) {
    QString out;
    if (attributes.isEmpty()) {
        for (const QJsonValue& r : records)
            out += r.toObject().value(QStringLiteral("name")).toString() + QLatin1Char('\n');
        call.out(out);
        return 0;
    }
    // The first pass finds the longest name, so that the values line up eight blanks beyond it:
    // with a longest name of 5 characters they start after column 13.
    qsizetype width = 0;
    for (const QJsonValue& r : records)
        width = std::max(width, r.toObject().value(QStringLiteral("name")).toString().size());
    for (const QJsonValue& r : records) {
        const QJsonObject record = r.toObject();
        QString line = record.value(QStringLiteral("name")).toString().leftJustified(width + 8);
        QStringList found;
        // The values of all asked attributes run together on one line, with nothing to show which
        // attribute each came from.
        for (const QString& a : attributes)
            found << values(record, a);
        // Trimming removes the padding behind a record that has none of the asked attributes, so
        // its line is the name alone.
        out += (line + found.join(QLatin1Char(' '))).trimmed() + QLatin1Char('\n');
    }
    call.out(out);
    return 0;
}

// "localhost -list /LDAPv3": the configured LDAP nodes.
int listLocalNodes(Call& call, const QJsonObject& state, const QString& cmd, const QStringList& args) {
    // This is the one request "localhost" answers. A missing argument reads as an empty string and
    // ends in the same error.
    if (cmd != QLatin1String("-list") || args.value(0) != QLatin1String("/LDAPv3"))
        return dsError(call, -14009, QStringLiteral("eDSUnknownNodeName"), QStringLiteral("Invalid Path\n"));
    QString out;
    for (const QJsonValue& v : state.value(QStringLiteral("ldapNodes")).toArray())
        out += v.toString() + QLatin1Char('\n');
    call.out(out);
    return 0;
}

// Checks the account given as arguments, apart from any "-u" sign-in. The order decides the error:
// an unknown user gives -14136, a disabled one -14167 even with the right password, and only then
// does a wrong password give -14090.
int authOnly(Call& call, const QString& node, const QJsonArray& users, const QStringList& args) {
    if (args.size() != 2)
        return dsError(call, -14101, QStringLiteral("eDSInvalidBuffFormat"),
                       QStringLiteral("Usage: dscl NODE -authonly USER PASSWORD\n"));
    const int ui = findRecord(users, args[0]);
    if (ui < 0)
        return authFailed(call, node, -14136, QStringLiteral("eDSRecordNotFound"));
    if (isDisabled(users[ui].toObject()))
        return authFailed(call, node, -14167, QStringLiteral("eDSAuthAccountDisabled"));
    if (!passwordMatches(users[ui].toObject(), args[1]))
        return authFailed(call, node);
    return 0;
}

// -readall PATH [ATTR...]: every record of the type, a line of "-" between two records; a record prints only the
// asked attributes it holds, in the order asked (all of them when none is asked).
// With "-plist", a list of the records' dictionaries (an empty list for none).
int readAllRecords(Call& call, const RecordPath& path, const QJsonArray& records, const QStringList& asked,
                   bool plist) {
    // A path with a record name is refused here; "-read" is the command for a single record.
    if (!path.name.isEmpty())
        return dsError(call, -14009, QStringLiteral("eDSUnknownNodeName"), QStringLiteral("Invalid Path\n"));
    if (plist) {
        QList<PlistXml> items;
        items.reserve(records.size());
        // Each record adds a dictionary even when it holds none of the asked attributes, so the
        // list has as many items as there are records.
        for (const QJsonValue& record : records)
            items << recordPlist(record.toObject(), asked);
        call.outBytes(PlistXml::array(items).document());
        return 0;
    }
    QString out;
    // A rough size to save repeated growth of the text; the output does not depend on it.
    out.reserve(records.size() * 256);
    for (qsizetype i = 0; i < records.size(); ++i) {
        // The separator goes before every record but the first, also around a record that prints
        // nothing, so a reader can still count records by the "-" lines.
        if (i > 0)
            out += QStringLiteral("-\n");
        const QJsonObject record = records[i].toObject();
        if (asked.isEmpty()) {
            out += recordText(record);
            continue;
        }
        for (const QString& attribute : asked)
            if (const QStringList list = values(record, attribute); !list.isEmpty())
                out += attributeText(attribute, list);
    }
    call.out(out);
    return 0;
}

// -list PATH [ATTR...], -read PATH [ATTR...] or -readall PATH [ATTR...]; "-read" and "-readall" print property
// lists with "-plist".
int readRecords(Call& call, const QString& cmd, const RecordPath& path, const QJsonArray& records, int ri,
                const QStringList& rest, bool plist) {
    if (cmd == QLatin1String("-readall"))
        return readAllRecords(call, path, records, rest, plist);
    if (cmd == QLatin1String("-list"))
        return path.name.isEmpty()
                   ? listNames(call, records, rest)
                   : dsError(call, -14009, QStringLiteral("eDSUnknownNodeName"), QStringLiteral("Invalid Path\n"));
    if (ri < 0)
        return dsError(call, -14136, QStringLiteral("eDSRecordNotFound"));
    const QJsonObject record = records[ri].toObject();
    if (plist) {
        // The attributes asked that the record lacks are reported beside the dictionary of those it has.
        bool missing = false;
        for (const QString& attribute : rest)
            if (values(record, attribute).isEmpty()) {
                // The message goes to the error stream so that the property list on the output
                // stays a well-formed document. The text form below prints the same message among
                // the values instead.
                call.err(QStringLiteral("No such key: %1\n").arg(attribute));
                missing = true;
            }
        call.outBytes(recordPlist(record, rest).document());
        // The result is 1 when any asked attribute is missing, although those found have been
        // printed. With no attribute asked, nothing can be missing and the result is 0.
        return missing ? 1 : 0;
    }
    if (rest.isEmpty()) {
        call.out(recordText(record));
        return 0;
    }
    QString out;
    bool missing = false;
    for (const QString& attribute : rest) {
        const QStringList list = values(record, attribute);
        if (list.isEmpty()) {
            out += QStringLiteral("No such key: %1\n").arg(attribute);
            missing = true;
        } else {
            out += attributeText(attribute, list);
        }
    }
    call.out(out);
    return missing ? 1 : 0;
}

// Has three depths: without an attribute the whole record goes, with an attribute alone all its
// values go, and with values only those go.
int deleteValues(Call& call, QJsonArray& records, int ri, const QString& attribute, const QStringList& given) {
    if (attribute.isEmpty()) {
        records.removeAt(ri);
        return 0;
    }
    QJsonObject record = records[ri].toObject();
    QStringList list = values(record, attribute);
    if (list.isEmpty())
        return dsError(call, -14134, QStringLiteral("eDSAttributeNotFound"));
    if (given.isEmpty()) {
        list.clear();
    } else {
        // Each given value removes one occurrence: deleting "a" from "a", "a", "b" leaves "a",
        // "b". The work is done on a copy, so when a later value is not found the record keeps
        // even the values already matched.
        for (const QString& v : given)
            if (!list.removeOne(v))
                return dsError(call, -14135, QStringLiteral("eDSAttributeValueNotFound"));
    }
    // When no value is left, setValues drops the attribute altogether, and a later read reports it
    // as missing.
    setValues(record, attribute, list);
    records[ri] = record;
    return 0;
}

// -passwd PATH [OLD] NEW: a first password also gives the record the server's authorities.
int setRecordPassword(Call& call, const RecordPath& path, QJsonArray& records, int ri, const QStringList& rest,
                      const QString& nodeName) {
    // Group records have no password, and one or two arguments are accepted. The last one is the
    // password that gets set.
    if (path.type != QLatin1String("Users") || rest.isEmpty() || rest.size() > 2)
        return dsError(call, -14101, QStringLiteral("eDSInvalidBuffFormat"));
    QJsonObject record = records[ri].toObject();
    setPassword(record, rest.last());
    QStringList authorities = values(record, QStringLiteral("AuthenticationAuthority"));
    const bool hasServer = std::any_of(authorities.begin(), authorities.end(), [](const QString& v) {
        return v.contains(QLatin1String("ApplePasswordServer"));
    });
    // The authorities are added once, so later password changes do not pile up copies. Existing
    // values are kept, so a disabled user stays disabled after a new password.
    if (!hasServer) {
        authorities << passwordServerAuthority(nodeName) << kerberosAuthority(path.name, nodeName);
        setValues(record, QStringLiteral("AuthenticationAuthority"), authorities);
    }
    records[ri] = record;
    return 0;
}

// -create, -append, -delete or -passwd on the records in memory; the caller saves on 0.
int writeRecords(Call& call, const QString& cmd, const RecordPath& path, QJsonArray& records, int ri,
                 const QStringList& rest, const QString& nodeName) {
    const QString attribute = rest.value(0);
    const QStringList given = rest.mid(1);
    // The check is limited to the two commands that store values. For "-passwd" the first argument
    // is a password, not an attribute name, and "-delete" has to match values as they stand.
    if (isNumericAttribute(attribute) && !allNumeric(given) &&
        (cmd == QLatin1String("-create") || cmd == QLatin1String("-append")))
        return dsError(call, -14227, QStringLiteral("eDSSchemaError"),
                       QStringLiteral("<main> attribute status: eDSSchemaError\n"));
    if (cmd == QLatin1String("-create")) {
        // An existing record is kept and only the named attribute is replaced, whole. Without an
        // attribute, "-create" on an existing record changes nothing and still succeeds.
        QJsonObject record = ri < 0 ? newRecord(path.type, path.name, nodeName) : records[ri].toObject();
        if (!attribute.isEmpty())
            setValues(record, attribute, given.isEmpty() ? QStringList{QString()} : given);
        if (ri < 0)
            records.append(record);
        else
            records[ri] = record;
        return 0;
    }
    // "-create" is the only command that may meet a missing record; from here on ri is a valid
    // index.
    if (ri < 0)
        return dsError(call, -14136, QStringLiteral("eDSRecordNotFound"));
    if (cmd == QLatin1String("-append")) {
        if (attribute.isEmpty() || given.isEmpty())
            return dsError(call, -14101, QStringLiteral("eDSInvalidBuffFormat"));
        QJsonObject record = records[ri].toObject();
        // Values are added at the end without a check for duplicates, so appending a member twice
        // lists it twice, and each "-delete" of that value takes one away.
        setValues(record, attribute, values(record, attribute) + given);
        records[ri] = record;
        return 0;
    }
    if (cmd == QLatin1String("-delete"))
        return deleteValues(call, records, ri, attribute, given);
    // The caller lets only four write commands through, so what remains here is "-passwd". A
    // command added to its list needs a branch above this line.
    return setRecordPassword(call, path, records, ri, rest, nodeName);
}

} // namespace

// A command on an "/LDAPv3/<host>" node, or "localhost -list /LDAPv3". authUser is empty without "-u"; `plist`
// is dscl's "-plist".
int runDirectoryCommand(Call& call, const QString& authUser, const QString& authPassword, const QString& node,
                        const QString& command, const QStringList& args, bool plist) {
    // The state is loaded anew for each command and nothing is kept in memory between calls, so a
    // change lasts only if it reaches saveState at the end.
    QJsonObject state = loadState(call, kStateFile).object();
    const QString cmd = command.toLower();
    // Answered before any sign-in, since this list belongs to the machine and not to a directory
    // node.
    if (node == QLatin1String("localhost"))
        return listLocalNodes(call, state, cmd, args);

    QJsonArray nodes = state.value(QStringLiteral("nodes")).toArray();
    // The prefix is cut off before it is checked; the index found counts only together with the
    // startsWith test below, which refuses any node outside "/LDAPv3/".
    const int ni = findNode(nodes, node.mid(QStringLiteral("/LDAPv3/").size()));
    if (!node.startsWith(QLatin1String("/LDAPv3/")) || ni < 0)
        return dsError(call, -14009, QStringLiteral("eDSUnknownNodeName"),
                       QStringLiteral("Data source (%1) is not valid.\n").arg(node));
    QJsonObject n = nodes[ni].toObject();
    const QString nodeName = n.value(QStringLiteral("name")).toString();
    QJsonArray users = n.value(QStringLiteral("users")).toArray();
    QJsonArray groups = n.value(QStringLiteral("groups")).toArray();

    bool isAdmin = false;
    // Credentials are checked for every command that carries them, so a wrong password fails even
    // a read that would work without "-u". Unknown, disabled and wrong-password accounts all give
    // the same error here.
    if (!authUser.isEmpty()) {
        const int ui = findRecord(users, authUser);
        if (ui < 0 || isDisabled(users[ui].toObject()) || !passwordMatches(users[ui].toObject(), authPassword))
            return authFailed(call, node);
        isAdmin = n.value(QStringLiteral("admins")).toArray().contains(QJsonValue(authUser));
    }
    if (cmd == QLatin1String("-auth")) // the interactive form's sign-in: checked above, kept by the caller
        return authUser.isEmpty() ? authFailed(call, node) : 0;
    if (cmd == QLatin1String("-authonly"))
        return authOnly(call, node, users, args);

    // Parsed only now because the arguments of "-authonly" are a user and a password, not a path.
    const std::optional<RecordPath> path = parseRecordPath(args.value(0));
    if (!path)
        return dsError(call, -14009, QStringLiteral("eDSUnknownNodeName"), QStringLiteral("Invalid Path\n"));
    // A reference, so that writeRecords changes the local users or groups array itself, which is
    // then put back into the node below.
    QJsonArray& records = path->type == QLatin1String("Users") ? users : groups;
    const int ri = path->name.isEmpty() ? -1 : findRecord(records, path->name);
    const QStringList rest = args.mid(1);

    if (cmd == QLatin1String("-list") || cmd == QLatin1String("-read") || cmd == QLatin1String("-readall")) {
        // The flag concerns reads only and asks for a privileged caller; a directory sign-in does
        // not replace it. A state without the flag reads as false.
        if (state.value(QStringLiteral("readsNeedRoot")).toBool() && !call.privileged)
            return permissionError(call);
        return readRecords(call, cmd, *path, records, ri, rest, plist);
    }

    static const QStringList writes{QStringLiteral("-create"), QStringLiteral("-append"), QStringLiteral("-delete"),
                                    QStringLiteral("-passwd")};
    // Tested before the rights, so an unknown command is reported as such to everyone. The message
    // shows the command as typed, while the comparison uses its lower-case form.
    if (!writes.contains(cmd))
        return dsError(call, -14100, QStringLiteral("eDSInvalidCommand"),
                       QStringLiteral("Unknown command: %1\n").arg(command));
    // Writing depends on a "-u" account listed in the node's admins; a privileged caller without
    // such a sign-in is refused as well.
    if (!isAdmin)
        return permissionError(call);
    // Writes need a record name, which keeps a path like "/Users" from creating a record with an
    // empty name.
    if (path->name.isEmpty())
        return dsError(call, -14009, QStringLiteral("eDSUnknownNodeName"), QStringLiteral("Invalid Path\n"));
    // A failed write returns before anything is put back, so the saved state stays as it was.
    if (const int failed = writeRecords(call, cmd, *path, records, ri, rest, nodeName))
        return failed;
    // The JSON values are copies, so the change is carried outwards step by step: arrays into the
    // node, node into the list, list into the state. Leaving out one step would lose the write
    // without an error.
    n.insert(QStringLiteral("users"), users);
    n.insert(QStringLiteral("groups"), groups);
    nodes[ni] = n;
    state.insert(QStringLiteral("nodes"), nodes);
    if (!saveState(call, kStateFile, QJsonDocument(state)))
        return dsError(call, -14000, QStringLiteral("eDSWriteFailed"));
    return 0;
}

namespace {

// Names are UTF-8 bytes and must be read with fromUtf8, as some hold Chinese characters or
// umlauts.
struct DemoUser {
    const char* name;
    const char* realName;
    int uid;
    bool disabled;
};

// Eleven people besides the directory administrator; gustavo's account is disabled.
const DemoUser kDemoUsers[] = {
    {"alice", "Alice Chen", 1025, false},     {"bob", "Bob Martin", 1026, false},
    {"chen.wei", "陈伟", 1027, false},        {"dana", "Dana Scully", 1028, false},
    {"emil", "Emil Novak", 1029, false},      {"farah", "Farah Khan", 1030, false},
    {"gustavo", "Gustavo Reyes", 1031, true}, {"hana", "Hana Sato", 1032, false},
    {"ivan", "Ivan Petrov", 1033, false},     {"jun", "李军", 1034, false},
    {"kai", "Kai Müller", 1035, false},
};

// Gives a complete account with both server authorities in place, so a later "-passwd" finds them
// and adds none.
QJsonObject demoUser(const QString& name, const QString& realName, int uid, const QString& password, bool disabled,
                     const QString& nodeName) {
    QJsonObject record = newRecord(QStringLiteral("Users"), name, nodeName);
    setValues(record, QStringLiteral("RealName"), {realName});
    setValues(record, QStringLiteral("UniqueID"), {QString::number(uid)});
    // Group 20 is the number layoutDirectory gives "staff". Users belong to it through this
    // attribute, not through the group's member list.
    setValues(record, QStringLiteral("PrimaryGroupID"), {QStringLiteral("20")});
    setValues(record, QStringLiteral("UserShell"), {QStringLiteral("/bin/zsh")});
    setValues(record, QStringLiteral("NFSHomeDirectory"), {QStringLiteral("/Users/") + name});
    QStringList authorities{passwordServerAuthority(nodeName), kerberosAuthority(name, nodeName)};
    // The mark isDisabled looks for. The account still gets a password, but sign-in fails before
    // the password is compared.
    if (disabled)
        authorities << QStringLiteral(";DisabledUser;");
    setValues(record, QStringLiteral("AuthenticationAuthority"), authorities);
    setPassword(record, password);
    return record;
}

// An empty member list leaves GroupMembership out of the record, as with "staff", so reading that
// attribute there reports a missing key.
QJsonObject demoGroup(const QString& name, const QString& realName, int gid, const QStringList& members,
                      const QString& nodeName) {
    QJsonObject record = newRecord(QStringLiteral("Groups"), name, nodeName);
    setValues(record, QStringLiteral("RealName"), {realName});
    setValues(record, QStringLiteral("PrimaryGroupID"), {QString::number(gid)});
    setValues(record, QStringLiteral("GroupMembership"), members);
    return record;
}

QJsonObject masterNode(const QString& host, const QJsonArray& users, const QJsonArray& groups,
                       const QString& administrator) {
    return QJsonObject{
        {QStringLiteral("name"), host},
        {QStringLiteral("aliases"),
         QJsonArray{QStringLiteral("127.0.0.1"), QStringLiteral("localhost"), host.section(QLatin1Char('.'), 0, 0)}},
        {QStringLiteral("admins"), QJsonArray{administrator}},
        {QStringLiteral("users"), users},
        {QStringLiteral("groups"), groups},
    };
}

} // namespace

// Makes a fresh node with one administrator, who is also the only member of its "admin" group. The
// caller learns from the result whether the state was saved.
bool createDirectoryMaster(const Call& call, const QString& host, const QString& account, const QString& realName,
                           int uid, const QString& password) {
    QJsonObject state = loadState(call, kStateFile).object();
    QJsonArray nodes;
    // A node of the same name is dropped with all its users and groups, so repeating the call
    // starts that directory again. Other nodes are kept and stay ahead of the new one.
    for (const QJsonValue& n : state.value(QStringLiteral("nodes")).toArray())
        if (n.toObject().value(QStringLiteral("name")).toString() != host)
            nodes << n;
    const QJsonArray users{demoUser(account, realName, uid, password, false, host)};
    const QJsonArray groups{demoGroup(QStringLiteral("admin"), QStringLiteral("Administrators"), 80, {account}, host)};
    nodes << masterNode(host, users, groups, account);
    QJsonArray listed = state.value(QStringLiteral("ldapNodes")).toArray();
    // Only missing names are added, so a repeated call does not list a node twice. Other keys of
    // the state, such as readsNeedRoot, are carried over unchanged.
    for (const QString& name : {QStringLiteral("127.0.0.1"), host})
        if (!listed.contains(QJsonValue(name)))
            listed << name;
    state.insert(QStringLiteral("nodes"), nodes);
    state.insert(QStringLiteral("ldapNodes"), listed);
    return saveState(call, kStateFile, QJsonDocument(state));
}

void layoutDirectory(const LayoutContext& ctx) {
    if (!ctx.demo())
        return;
    const QString nodeName = QStringLiteral("mdc1.demo.lan");
    // Six random bytes make a 12-digit password, new on each layout. It is the only demo password
    // that is kept; those of the other accounts are drawn in place and survive only as hashes.
    const QString adminPassword = randomHex(6);

    QJsonArray users;
    users << demoUser(QStringLiteral("diradmin"), QStringLiteral("Directory Administrator"), 1000, adminPassword, false,
                      nodeName);
    // The replication account an Open Directory master keeps: a system account the application hides.
    users << demoUser(QStringLiteral("_ldap_replicator"), QStringLiteral("LDAP Replicator"), 92, randomHex(8), false,
                      nodeName);
    for (const DemoUser& u : kDemoUsers)
        users << demoUser(QString::fromUtf8(u.name), QString::fromUtf8(u.realName), u.uid, randomHex(8), u.disabled,
                          nodeName);

    QJsonArray groups;
    groups << demoGroup(QStringLiteral("admin"), QStringLiteral("Administrators"), 80, {QStringLiteral("diradmin")},
                        nodeName);
    groups << demoGroup(QStringLiteral("staff"), QStringLiteral("Staff"), 20, {}, nodeName);
    groups << demoGroup(QStringLiteral("com.apple.access_ssh"), QStringLiteral("SSH Access"), 399,
                        {QStringLiteral("diradmin"), QStringLiteral("alice")}, nodeName);
    // "contractor01" belongs to another directory: a member without a record here.
    groups << demoGroup(QStringLiteral("editors"), QStringLiteral("Editors"), 1025,
                        {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("chen.wei"),
                         QStringLiteral("dana"), QStringLiteral("contractor01")},
                        nodeName);
    groups << demoGroup(QStringLiteral("colorists"), QStringLiteral("Color Grading"), 1026,
                        {QStringLiteral("emil"), QStringLiteral("farah")}, nodeName);
    groups << demoGroup(QStringLiteral("producers"), QStringLiteral("Producers"), 1027,
                        {QStringLiteral("hana"), QStringLiteral("ivan"), QStringLiteral("jun")}, nodeName);
    groups << demoGroup(QStringLiteral("archive_ops"), QStringLiteral("Archive Operators"), 1028,
                        {QStringLiteral("kai"), QStringLiteral("_ldap_replicator")}, nodeName);

    QJsonObject node = masterNode(nodeName, users, groups, QStringLiteral("diradmin"));
    QJsonArray aliases = node.value(QStringLiteral("aliases")).toArray();
    aliases << QStringLiteral("10.0.1.10") << QStringLiteral("10.0.10.10");
    node.insert(QStringLiteral("aliases"), aliases);
    const QJsonObject state{
        {QStringLiteral("ldapNodes"), QJsonArray{QStringLiteral("127.0.0.1"), nodeName}},
        {QStringLiteral("readsNeedRoot"), false},
        {QStringLiteral("nodes"), QJsonArray{node}},
    };
    // Writes the whole state afresh, in the same shape runDirectoryCommand reads.
    ctx.write(QStringLiteral("/.simhost/state/") + kStateFile, QJsonDocument(state).toJson(QJsonDocument::Indented));
    const QJsonObject admin{{QStringLiteral("account"), QStringLiteral("diradmin")},
                            {QStringLiteral("password"), adminPassword}};
    // The directory state holds only salt and hash, so the clear password is written separately
    // here; it could not be recovered from directory.json.
    ctx.write(QStringLiteral("/.simhost/state/diradmin.json"), QJsonDocument(admin).toJson());
    printf("diradmin password: %s\n", qPrintable(adminPassword));
}

} // namespace SimHost
