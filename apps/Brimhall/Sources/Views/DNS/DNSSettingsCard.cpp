/*
 * Builds the form for a zone's domain, listening address, port, TTL and forwarders, and keeps it
 * in step with the DNS actions in both directions. Typing goes from a field through its setter
 * into the actions and then calls the edited callback; updateFields brings values back the other
 * way. The constructor leaves labels and values empty and follows no signals itself, so the owner
 * has to call retranslate and updateFields, first after construction and again when the language
 * or the configuration changes.
 */
#include "Views/DNS/DNSSettingsCard.h"

#include "Localization/LanguageManager.h"
#include "Store/DNSActions.h"
#include "Views/Components/FormStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QVBoxLayout>

#include <utility>

using namespace DNSCardParts;

namespace {

constexpr int kFieldMaximumWidth = 420;

const QString kExampleDomain = QStringLiteral("xsan.local");

} // namespace

// The edited callback is called without a check after each keystroke, so it must hold a function,
// and actions must stay valid as long as the fields can be typed in.
DNSSettingsCard::DNSSettingsCard(DNSActions* actions, LanguageManager* lang, std::function<void()> edited,
                                 QWidget* parent)
    : Card(parent), m_actions(actions), m_lang(lang), m_edited(std::move(edited)) {
    setObjectName(QStringLiteral("dnsSettingsCard"));
    QWidget* card = this;
    auto* column = cardColumn(card, 12);
    m_settingsTitle = headline(card, QStringLiteral("dnsSettingsTitle"));
    column->addWidget(m_settingsTitle);

    const dns::DNSServiceConfig defaults = dns::DNSServiceConfig::defaultConfig();
    QStringList defaultForwarders;
    // The built-in forwarders are joined with a comma and a space for the forwarders field below,
    // so two entries a and b read "a, b".
    for (const std::string& forwarder : defaults.forwarders)
        defaultForwarders.append(qText(forwarder));

    m_domainLabel = new QLabel(card);
    m_listenLabel = new QLabel(card);
    m_portLabel = new QLabel(card);
    m_ttlLabel = new QLabel(card);
    m_forwardersLabel = new QLabel(card);
    m_domain = FormStyle::textField(card, QStringLiteral("dnsDomain"), kExampleDomain);
    m_listen = FormStyle::textField(card, QStringLiteral("dnsListenAddress"), QStringLiteral("0.0.0.0"));
    m_port = FormStyle::textField(card, QStringLiteral("dnsPort"), QStringLiteral("53"));
    m_ttl = FormStyle::textField(card, QStringLiteral("dnsTTL"), QStringLiteral("300"));
    m_forwarders =
        FormStyle::textField(card, QStringLiteral("dnsForwarders"), defaultForwarders.join(QStringLiteral(", ")));
    m_port->setFixedWidth(90);
    m_ttl->setFixedWidth(90);
    // A domain, an address or a few forwarders need no more than this; a field across a wide window reads poorly.
    for (QLineEdit* wide : {m_domain, m_listen, m_forwarders})
        wide->setMaximumWidth(kFieldMaximumWidth);

    // Two rows, the zone and its address, then the numbers and the forwarders, so the records below keep the
    // height and Edit and Delete show without scrolling.
    auto* rows = new QVBoxLayout;
    rows->setSpacing(10);
    auto* zone = new QHBoxLayout;
    zone->setSpacing(16);
    // Both boxes grow at the same rate until they reach the maximum width. In a row 1000 pixels
    // wide they stop at 420 each, and the stretch after them takes what is left.
    for (auto [label, field] : {std::pair{m_domainLabel, m_domain}, std::pair{m_listenLabel, m_listen}}) {
        QWidget* box = labeledField(card, label, field);
        box->setMaximumWidth(kFieldMaximumWidth);
        zone->addWidget(box, 1);
    }
    zone->addStretch(0);
    rows->addLayout(zone);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(16);
    numbers->addWidget(labeledField(card, m_portLabel, m_port), 0, Qt::AlignVCenter);
    numbers->addWidget(labeledField(card, m_ttlLabel, m_ttl), 0, Qt::AlignVCenter);
    // Port and TTL keep their fixed width, so the forwarders box takes the rest of the row.
    numbers->addWidget(labeledField(card, m_forwardersLabel, m_forwarders), 1, Qt::AlignVCenter);
    rows->addLayout(numbers);
    column->addLayout(rows);

    // Each keystroke writes through; the field being typed in is not rewritten by its own write.
    const auto bind = [this](QLineEdit* edit, std::function<void(const QString&)> setter) {
        // textEdited fires for typing but not for setText, so updateFields cannot set off the
        // setters again. The lambda holds copies of edit and setter because the parameters of bind
        // are gone by the time it runs.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, setter](const QString& text) {
            m_fieldBeingEdited = edit;
            setter(text);
            // The mark is needed just for the duration of the setter, where a configuration change
            // may call updateFields; clearing it lets later updates reach this field too.
            m_fieldBeingEdited = nullptr;
            m_edited(); // a port text that does not parse changes no value, yet disables saving
        });
    };
    bind(m_domain, [this](const QString& text) { m_actions->setDomain(text); });
    bind(m_listen, [this](const QString& text) { m_actions->setListenAddress(text); });
    bind(m_port, [this](const QString& text) { m_actions->setPortText(text); });
    bind(m_ttl, [this](const QString& text) { m_actions->setTtlText(text); });
    bind(m_forwarders, [this](const QString& text) { m_actions->setForwardersText(text); });
}

void DNSSettingsCard::retranslate() {
    m_settingsTitle->setText(m_lang->t(QStringLiteral("dns.settings")));
    m_domainLabel->setText(m_lang->t(QStringLiteral("dns.domain")));
    m_listenLabel->setText(m_lang->t(QStringLiteral("dns.listen")));
    m_listen->setToolTip(m_lang->t(QStringLiteral("dns.listenHelp")));
    m_portLabel->setText(m_lang->t(QStringLiteral("dns.port")));
    m_ttlLabel->setText(m_lang->t(QStringLiteral("dns.ttl")));
    m_forwardersLabel->setText(m_lang->t(QStringLiteral("dns.forwarders")));
    m_forwarders->setToolTip(m_lang->t(QStringLiteral("dns.forwardersHelp")));
}

// Gives the text as typed, which can differ from the port in the configuration while it does not
// parse.
QString DNSSettingsCard::portFieldText() const {
    return m_port->text();
}

void DNSSettingsCard::updateFields() {
    const dns::DNSServiceConfig& c = m_actions->config();
    const std::pair<QLineEdit*, QString> values[] = {{m_domain, qText(c.domain)},
                                                     {m_listen, qText(c.listenAddress)},
                                                     {m_port, m_actions->portText()},
                                                     {m_ttl, m_actions->ttlText()},
                                                     {m_forwarders, m_actions->forwardersText()}};
    // Equal texts are skipped because setText moves the cursor to the end and clears the undo
    // history.
    for (const auto& [edit, text] : values)
        if (edit != m_fieldBeingEdited && edit->text() != text)
            edit->setText(text);
}
