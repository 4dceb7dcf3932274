/*
 * Stands between the DNS settings pane and the DNS service: it edits the configuration, starts and
 * stops the service and fills a new zone from the SAN's computers. Each edit copies the whole
 * configuration, changes the copy and sets it back; settings stay in memory until they are saved,
 * while record edits save at once. Probing, starting and stopping run as coroutines that nobody
 * waits for, so they hold weak pointers and test them again after each wait that is followed by
 * more work. Their results come back through the service's change signals, which are passed on
 * from here.
 */
#include "Store/DNSActions.h"

#include "Auth/AuthSession.h"
#include "Localization/LanguageManager.h"
#include "Services/DNSService.h"
#include "Services/DNSServiceValidation.h"
#include "Services/Outcome.h"
#include "Store/RadaVuvod.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// The default configuration's sample record as it was made; the only record seeding may drop on its own.
bool isUntouchedSample(const dns::DNSRecord& record) {
    // Built once and kept. front() requires the default configuration to hold at least one record.
    // The identifier is not compared, so a record counts as the sample as long as these four
    // values match, and changing one of them makes it the administrator's own.
    static const dns::DNSRecord sample = dns::DNSServiceConfig::defaultConfig().records.front();
    return record.type == sample.type && record.name == sample.name && record.value == sample.value &&
           record.note == sample.note;
}

// A computer entry that names this Mac: the same host name, or the same first label where one side has only that.
bool isThisHost(const QString& name, const QString& hostName) {
    if (name.isEmpty() || hostName.isEmpty())
        return false;
    if (name.compare(hostName, Qt::CaseInsensitive) == 0)
        return true;
    // Two full names that differ are two hosts, even with the same first label: mdc1.a.com is not
    // mdc1.b.com. Only mdc1 against mdc1.a.com goes on to the comparison of first labels.
    if (name.contains(QLatin1Char('.')) && hostName.contains(QLatin1Char('.')))
        return false;
    return name.section(QLatin1Char('.'), 0, 0)
               .compare(hostName.section(QLatin1Char('.'), 0, 0), Qt::CaseInsensitive) == 0;
}

void dropSaveFailure(DNSService* dns) {
    // The manager has put the failure on the status line; the edit stays in memory for the next save.
    attempt([dns] { dns->saveConfig(); });
}

// The operations below hold the manager and the session weakly: they outlive the pane that started them.
QCoro::Task<> probe(QPointer<DNSService> dns) {
    if (!dns)
        co_return;
    // A probe that cannot run leaves the state last known; the next probe or start says more, and a probe has no
    // status line of its own to say it on.
    co_await settle(dns->refreshStatus());
}

QCoro::Task<> probeThenSeed(QPointer<DNSActions> actions, QPointer<DNSService> dns) {
    co_await probe(dns);
    // Either object may have been destroyed during the probe, so both pointers are tested after
    // it.
    if (actions && dns)
        actions->seedFromSAN(false);
}

// The service's install and start, or its stop, as an operation of the store's path: quitting and signing out wait
// for it, and a failure the manager reports is told in the finishing window too.
QCoro::Task<> startService(QPointer<OperationRunner> runner, QPointer<DNSService> dns) {
    // A busy service is left alone, so a second click neither starts it twice nor registers a
    // second operation.
    if (!runner || !dns || dns->isBusy())
        co_return;
    const QPointer<AuthSession> auth = qobject_cast<AuthSession*>(runner->session());
    // This local lives across the wait until the coroutine ends, so the operation spans the whole
    // start.
    OperationRunner::Operation operation(runner.data(), OperationKind::startDNSService);
    co_await dns->start(auth.data());
    // Success is judged by the state the service is in afterwards. If it is not running and has
    // left a message, that message becomes the operation's failure.
    if (dns && !dns->isRunning() && dns->lastMessage())
        operation.fail(*dns->lastMessage());
}

QCoro::Task<> stopService(QPointer<OperationRunner> runner, QPointer<DNSService> dns) {
    if (!runner || !dns || dns->isBusy())
        co_return;
    const QPointer<AuthSession> auth = qobject_cast<AuthSession*>(runner->session());
    OperationRunner::Operation operation(runner.data(), OperationKind::stopDNSService);
    co_await dns->stop(auth.data());
    // The mirror of the start: a service still running after the stop, with a message, is a
    // failure.
    if (dns && dns->isRunning() && dns->lastMessage())
        operation.fail(*dns->lastMessage());
}

QCoro::Task<> restartService(QPointer<OperationRunner> runner, QPointer<DNSService> dns) {
    if (!dns)
        co_return;
    // The stop is awaited before the start, because startService does nothing while the service is
    // busy. A service that is not running goes straight to the start.
    if (dns->isRunning())
        co_await stopService(runner, dns);
    co_await startService(runner, dns);
}

} // namespace

DNSActions::DNSActions(const RadaVuvod& store, OperationRunner& runner, DNSService& dns, LanguageManager& lang,
                       QObject* parent)
    : QObject(parent), m_store(store), m_runner(&runner), m_dns(dns), m_lang(lang) {
    // A configuration change has its own signal, while running, busy and message changes share
    // stateChanged, so a listener to that one has to read all three again.
    connect(&dns, &DNSService::configChanged, this, &DNSActions::configChanged);
    connect(&dns, &DNSService::isRunningChanged, this, &DNSActions::stateChanged);
    connect(&dns, &DNSService::isBusyChanged, this, &DNSActions::stateChanged);
    connect(&dns, &DNSService::lastMessageChanged, this, &DNSActions::stateChanged);
}

bool DNSActions::isRunning() const {
    return m_dns.isRunning();
}

bool DNSActions::isBusy() const {
    return m_dns.isBusy();
}

std::optional<UiText> DNSActions::lastMessage() const {
    return m_dns.lastMessage();
}

const dns::DNSServiceConfig& DNSActions::config() const {
    return m_dns.config();
}

void DNSActions::appear() {
    // The task is not awaited: it runs up to its first real wait inside this call and carries on
    // after the call has returned.
    probeThenSeed(this, &m_dns);
}

void DNSActions::refreshStatus() {
    probe(&m_dns);
}

void DNSActions::start() {
    startService(m_runner, &m_dns);
}

void DNSActions::stop() {
    stopService(m_runner, &m_dns);
}

void DNSActions::restart() {
    restartService(m_runner, &m_dns);
}

void DNSActions::save() {
    dropSaveFailure(&m_dns);
}

void DNSActions::writeConfig(const std::function<void(dns::DNSServiceConfig&)>& change) {
    // The change is applied to a copy and set in one go, so the service never sees an edit half
    // made. Nothing is written to disk here.
    dns::DNSServiceConfig c = m_dns.config();
    change(c);
    m_dns.setConfig(c);
}

// MARK: settings

void DNSActions::setDomain(const QString& text) {
    writeConfig([&](dns::DNSServiceConfig& c) { c.domain = text.toStdString(); });
}

void DNSActions::setListenAddress(const QString& text) {
    writeConfig([&](dns::DNSServiceConfig& c) { c.listenAddress = text.toStdString(); });
}

// Accepts ASCII digits with one optional sign in front, and nothing else: "+53" gives 53 and "-0"
// gives 0, while "-5", "5 3", a lone sign and an empty text give nothing.
std::optional<quint64> DNSActions::parseDecimal(const QString& text, quint64 max) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + quint64(c.unicode() - '0');
        // Tested after every digit, so the value is at most max before it is multiplied again and
        // cannot overflow with the limits used here. With max 65535, "65536" passes 6553 and is
        // refused at its last digit.
        if (value > max)
            return std::nullopt;
    }
    if (negative && value != 0)
        return std::nullopt;
    return value;
}

QString DNSActions::forwardersText() const {
    QStringList entries;
    for (const std::string& forwarder : m_dns.config().forwarders)
        entries.append(qText(forwarder));
    // setForwardersText splits at the comma and trims the space, so this text reads back as the
    // same list for entries without commas or outer spaces.
    return entries.join(QStringLiteral(", "));
}

void DNSActions::setForwardersText(const QString& text) {
    std::vector<std::string> forwarders;
    for (const QString& piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QByteArray utf8 = piece.toUtf8();
        // The view points into utf8, so it is valid only within this pass of the loop;
        // emplace_back copies the text out before that ends.
        const std::string_view trimmed =
            dns::trimmedWhitespace(std::string_view(utf8.constData(), size_t(utf8.size())));
        // Splitting has dropped the empty pieces, but one made of spaces becomes empty only after
        // trimming: "a, ,b" gives a and b.
        if (!trimmed.empty())
            forwarders.emplace_back(trimmed);
    }
    writeConfig([&](dns::DNSServiceConfig& c) { c.forwarders = std::move(forwarders); });
}

QString DNSActions::portText() const {
    return QString::number(m_dns.config().listenPort);
}

void DNSActions::setPortText(const QString& text) {
    // Text that is no number up to 65535 leaves the stored port as it was. That limit is the
    // largest 16-bit value, so the cast loses nothing. Zero is stored, and settingsProblem reports
    // it.
    if (const auto value = parseDecimal(text, 65535))
        writeConfig([&](dns::DNSServiceConfig& c) { c.listenPort = std::uint16_t(*value); });
}

QString DNSActions::ttlText() const {
    return QString::number(m_dns.config().ttl);
}

void DNSActions::setTtlText(const QString& text) {
    // The limit is the largest 32-bit value, so the cast keeps the number whole; other text leaves
    // the stored value alone.
    if (const auto value = parseDecimal(text, 4294967295ULL))
        writeConfig([&](dns::DNSServiceConfig& c) { c.ttl = std::uint32_t(*value); });
}

std::optional<QString> DNSActions::settingsProblem(const QString& portFieldText) const {
    if (const std::optional<QString> problem = DNSServiceValidation::settingsProblem(m_dns.config()))
        return problem;
    // The field's text is checked as well as the configuration, because setPortText ignores what
    // it cannot read: with 53 stored and "99999" typed, the configuration still says 53 and only
    // the text shows the problem.
    const std::optional<quint64> port = parseDecimal(portFieldText, 65535);
    if (!port || *port == 0)
        return QStringLiteral("dns.invalid.port");
    return std::nullopt;
}

// MARK: records

std::optional<dns::DNSRecord> DNSActions::record(const dns::Uuid& id) const {
    for (const dns::DNSRecord& record : m_dns.config().records)
        if (record.id == id)
            return record;
    return std::nullopt;
}

void DNSActions::addRecord(const dns::DNSRecord& record) {
    // The record's identifier should be new to the list: replaceRecord changes the first match
    // only, while deleteRecord removes every match.
    writeConfig([&](dns::DNSServiceConfig& c) { c.records.push_back(record); });
    save();
}

void DNSActions::replaceRecord(const dns::DNSRecord& record) {
    writeConfig([&](dns::DNSServiceConfig& c) {
        for (dns::DNSRecord& existing : c.records) {
            // If no record has this identifier the list stays as it is; nothing is added, though
            // the configuration is still saved.
            if (existing.id == record.id) {
                existing = record;
                break;
            }
        }
    });
    save();
}

void DNSActions::deleteRecord(const dns::Uuid& id) {
    writeConfig([&](dns::DNSServiceConfig& c) {
        std::erase_if(c.records, [&](const dns::DNSRecord& record) { return record.id == id; });
    });
    save();
}

qsizetype DNSActions::ownRecordCount() const {
    const std::vector<dns::DNSRecord>& records = m_dns.config().records;
    // With the sample and two added records this gives 2, while recordCount gives 3.
    return std::count_if(records.begin(), records.end(),
                         [](const dns::DNSRecord& record) { return !isUntouchedSample(record); });
}

qsizetype DNSActions::recordCount() const {
    return qsizetype(m_dns.config().records.size());
}

// MARK: seeding

void DNSActions::seedFromSAN(bool force) {
    DNSService* dns = &m_dns;
    const RadaVuvod& store = m_store;
    LanguageManager& lang = m_lang;
    const std::string defaultDomain = dns::DNSServiceConfig::defaultConfig().domain;
    // Taken before any change: it decides whether to seed at all, supplies the records to keep,
    // and shows at the end whether there is something to save.
    const dns::DNSServiceConfig before = dns->config();
    // Unasked, only a zone still on the default domain is filled, and nothing the administrator made is touched.
    if (!force && before.domain != defaultDomain)
        return;
    const QString host = store.hostName();
    std::string zone;
    // The zone is whatever follows the first dot: mdc1.example.com gives the zone example.com and
    // the short name mdc1. A host name without a dot keeps a domain that was already changed from
    // the default, and otherwise gives "local".
    if (const qsizetype dot = host.indexOf(QLatin1Char('.')); dot >= 0)
        zone = host.mid(dot + 1).toStdString();
    else
        zone = dns->config().domain != defaultDomain ? dns->config().domain : std::string("local");
    const QStringList parts = host.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // An empty host name has no parts, so a fixed short name is used.
    const std::string shortName = parts.isEmpty() ? std::string("mds") : parts.first().toStdString();
    const std::string address = guessMetadataIP(host, store.computers()).toStdString();

    dns::DNSServiceConfig withDomain = dns->config();
    withDomain.domain = zone;
    dns->setConfig(withDomain);

    // The notes are stored as plain text in the language in use now, so a later change of language
    // does not alter them.
    const auto note = [&lang](const char* key) { return lang.t(QString::fromLatin1(key)).toStdString(); };
    using Type = dns::DNSRecordType;
    // All three address records carry the same address: the zone itself, this host's short name,
    // and ns1, which the NS record names and which therefore needs an address in the zone.
    const std::vector<dns::DNSRecord> seeded = {
        {dns::Uuid::random(), Type::a, "@", address, note("dns.note.apex")},
        {dns::Uuid::random(), Type::a, shortName, address, note("dns.note.mds")},
        {dns::Uuid::random(), Type::ns, "@", "ns1", note("dns.note.ns")},
        {dns::Uuid::random(), Type::a, "ns1", address, note("dns.note.nsHost")},
    };
    std::vector<dns::DNSRecord> records;
    // When forced, the seeded records replace the whole list, the administrator's own included.
    if (force) {
        records = seeded;
    } else {
        // Only the untouched sample gives way; a list that held nothing else takes the seeded records, and one
        // the administrator emptied stays empty.
        for (const dns::DNSRecord& record : before.records)
            if (!isUntouchedSample(record))
                records.push_back(record);
        // A list holding only the sample becomes the seeded one, the sample with record X becomes
        // X alone, and an empty list stays empty.
        if (records.empty() && !before.records.empty())
            records = seeded;
    }

    // Read again after the domain was set, so that this second write keeps the new domain.
    dns::DNSServiceConfig withRecords = dns->config();
    withRecords.records = std::move(records);
    dns->setConfig(withRecords);
    // An unasked run that changed nothing does not write the file.
    if (force || dns->config() != before)
        dropSaveFailure(dns);
}

QString DNSActions::guessMetadataIP(const QString& hostName, const QList<XsanComputer>& computers) {
    const auto addressOf = [](const XsanComputer& computer) {
        // A dash in the metadata address means no value, just as an empty text does, and the
        // general address is used instead.
        if (!computer.metadataAddress.isEmpty() && computer.metadataAddress != QStringLiteral("—"))
            return computer.metadataAddress;
        return computer.address;
    };
    // This Mac's own address first: the zone is served from here. Then the other controllers, in the store's order.
    for (const XsanComputer& computer : computers)
        if (isThisHost(computer.name, hostName) && !addressOf(computer).isEmpty())
            return addressOf(computer);
    for (const XsanComputer& computer : computers)
        if ((computer.role == RoleKind::primaryMDC || computer.role == RoleKind::standbyMDC) &&
            !addressOf(computer).isEmpty())
            return addressOf(computer);
    // With no usable address among the computers, the records point at the loopback address.
    return QStringLiteral("127.0.0.1");
}
