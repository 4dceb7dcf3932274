#include "Views/DNS/DNSView.h"

#include "Localization/LanguageManager.h"
#include "Store/DNSActions.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/TextStyles.h"
#include "Views/Components/Divider.h"
#include "Views/DNS/DNSCardParts.h"
#include "Views/DNS/DNSRecordsCard.h"
#include "Views/DNS/DNSSettingsCard.h"
#include "Views/DNS/DNSStatusCard.h"

#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

DNSView::DNSView(DNSActions* actions, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_lang(lang), m_actions(actions) {
    setObjectName(QStringLiteral("dnsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new SectionHeaderBar(lang->t(QStringLiteral("dns.title")), lang->t(QStringLiteral("dns.subtitle")),
                                        QStringLiteral("network"), QColor::fromRgbF(0.22f, 0.55f, 0.72f), this);
    header->setObjectName(QStringLiteral("dnsHeader"));
    m_header = header;
    column->addWidget(header);
    column->addWidget(Divider::horizontal(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dnsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget(scroll);
    auto* cards = new QVBoxLayout(content);
    cards->setContentsMargins(18, 18, 18, 18);
    cards->setSpacing(18);
    m_settings = new DNSSettingsCard(m_actions, lang, [this] { m_status->updateStatus(); }, this);
    m_status = new DNSStatusCard(m_actions, lang, [this] { return m_settings->portFieldText(); }, this);
    m_records = new DNSRecordsCard(m_actions, lang, this);
    cards->addWidget(m_status);
    cards->addWidget(m_settings);
    cards->addWidget(m_records);
    cards->addWidget(buildHintCard());
    cards->addStretch(1);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    m_settings->updateFields();
    retranslate();
    m_records->updateRecords();

    connect(lang, &LanguageManager::languageChanged, this, &DNSView::retranslate);
    connect(m_actions, &DNSActions::configChanged, this, [this] {
        m_settings->updateFields();
        m_records->updateRecords();
        m_status->updateStatus();
    });
    connect(m_actions, &DNSActions::stateChanged, m_status, &DNSStatusCard::updateStatus);
}

QWidget* DNSView::buildHintCard() {
    auto* card = new DNSCardParts::Card(this);
    card->setObjectName(QStringLiteral("dnsHintCard"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = DNSCardParts::cardColumn(card, 8);
    // Not left-aligned: a wrapped line takes the card's whole width instead of its shortest width, which left the
    // hints squeezed into a narrow, clipped column.
    column->setAlignment(Qt::AlignTop);
    m_usageTitle = DNSCardParts::headline(card, QStringLiteral("dnsUsageTitle"));
    column->addWidget(m_usageTitle);
    for (int i = 1; i <= 4; ++i) {
        auto* hint = new QLabel(card);
        hint->setObjectName(QStringLiteral("dnsHint%1").arg(i));
        // A size up from the caption: four lines of guidance to read, not a footnote.
        hint->setFont(TextStyles::font(TextStyles::Style::callout));
        hint->setStyleSheet(DNSCardParts::secondaryStyle());
        hint->setWordWrap(true);
        hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_hints.append(hint);
        column->addWidget(hint);
    }
    return card;
}

void DNSView::retranslate() {
    auto* header = static_cast<SectionHeaderBar*>(m_header);
    header->titleLabel()->setText(m_lang->t(QStringLiteral("dns.title")));
    if (header->subtitleLabel())
        header->subtitleLabel()->setText(m_lang->t(QStringLiteral("dns.subtitle")));
    m_usageTitle->setText(m_lang->t(QStringLiteral("dns.usage")));
    for (int i = 0; i < m_hints.size(); ++i)
        m_hints[i]->setText(m_lang->t(QStringLiteral("dns.hint%1").arg(i + 1)));
    m_status->retranslate();
    m_settings->retranslate();
    m_records->retranslate();
    m_status->updateStatus();
}

void DNSView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_actions->appear();
}
