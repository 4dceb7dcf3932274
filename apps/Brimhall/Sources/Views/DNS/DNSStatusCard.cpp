/*
 * Shows whether the DNS service runs, where it listens and what it last reported, and offers the
 * buttons that control it. Clicks go straight to the DNS actions, and nothing on the card changes
 * until updateStatus reads the state back from them. updateStatus also checks the typed port
 * through the supplied function, so it must run after edits as well as after changes of the
 * service. The card follows no signals itself: its owner calls retranslate and updateStatus, and a
 * language change needs both, since the state texts are written by updateStatus.
 */
#include "Views/DNS/DNSStatusCard.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Store/DNSActions.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/DetailsMessage.h"
#include "Views/DNS/DNSControlButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

using namespace DNSCardParts;

namespace {

// What the manager reports when all went as asked; every other word of it (a refusal, a failed or undone start, a
// stop that did not take) reads as an error.
bool isFailure(const UiText& message) {
    // Matching is by message key, not by translated text, so the answer is the same in every
    // language. A new success key has to be added here, or its message takes the error colour; an
    // empty message does not count as a failure.
    static const QStringList succeeded = {QStringLiteral("dns.status.saved"), QStringLiteral("dns.status.started"),
                                          QStringLiteral("dns.status.stopped")};
    return !message.isEmpty() && !succeeded.contains(message.key());
}

} // namespace

// The constructor does not call portFieldText, so the field behind it may be built later, but it
// must hold a function that can be called by the first updateStatus.
DNSStatusCard::DNSStatusCard(DNSActions* actions, LanguageManager* lang, std::function<QString()> portFieldText,
                             QWidget* parent)
    : Card(parent), m_actions(actions), m_lang(lang), m_portFieldText(std::move(portFieldText)) {
    setObjectName(QStringLiteral("dnsStatusCard"));
    QWidget* card = this;
    auto* column = cardColumn(card, 14);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_dot = new Dot(card);
    m_dot->setObjectName(QStringLiteral("dnsStatusDot"));
    m_stateText = headline(card, QStringLiteral("dnsStatusText"));
    auto* spinner = new BusySpinner(16, card);
    spinner->setObjectName(QStringLiteral("dnsBusy"));
    m_spinner = spinner;
    m_refresh = new QToolButton(card);
    m_refresh->setObjectName(QStringLiteral("dnsRefresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setFixedSize(28, 28);
    m_refresh->setIcon(SymbolIcons::tintedIcon(QStringLiteral("arrow.clockwise"), 12, SystemColors::secondaryLabel()));
    m_refresh->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 14px; background: %1; }")
                                 .arg(SystemColors::withOpacity(SystemColors::label(), 0.06).name(QColor::HexArgb)));
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_actions->refreshStatus(); });
    row->addWidget(m_dot, 0, Qt::AlignVCenter);
    row->addWidget(m_stateText, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(m_refresh, 0, Qt::AlignVCenter);
    column->addLayout(row);

    m_listening = new QLabel(card);
    m_listening->setObjectName(QStringLiteral("dnsListening"));
    m_listening->setFont(TextStyles::font(TextStyles::Style::caption));
    m_listening->setStyleSheet(secondaryStyle());
    m_listening->setWordWrap(true);
    column->addWidget(m_listening);

    m_message = new DetailsMessage(QStringLiteral("dnsLastMessage"), card);
    m_message->label()->setFont(TextStyles::font(TextStyles::Style::caption));
    // The message's line is kept while there is none, so the card keeps its height when a start reports.
    m_message->label()->setText(QStringLiteral("X"));
    // The height is measured from a sample letter after the font is set, since it depends on the
    // font; the sample is cleared again at once.
    m_message->label()->setMinimumHeight(m_message->label()->heightForWidth(400));
    m_message->label()->clear();
    QSizePolicy messagePolicy = m_message->sizePolicy();
    // A layout normally gives a hidden widget no room, so the minimum height alone would not hold
    // the line while the message is hidden.
    messagePolicy.setRetainSizeWhenHidden(true);
    m_message->setSizePolicy(messagePolicy);
    column->addWidget(m_message);

    m_settingsProblem = new QLabel(card);
    m_settingsProblem->setObjectName(QStringLiteral("dnsSettingsProblem"));
    m_settingsProblem->setFont(TextStyles::font(TextStyles::Style::caption));
    m_settingsProblem->setStyleSheet(
        QStringLiteral("color: %1;").arg(SystemColors::readable(XsanTheme::statusOffline()).name(QColor::HexArgb)));
    m_settingsProblem->setWordWrap(true);
    // Unlike the message above, this label gives up its space while hidden, so the card grows when
    // a problem appears.
    m_settingsProblem->hide();
    column->addWidget(m_settingsProblem);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    using Style = DNSControlButton::Style;
    const QString restartSymbol = QStringLiteral("arrow.triangle.2.circlepath");
    m_stop = new DNSControlButton({}, QStringLiteral("stop.fill"), Style::stop, card);
    m_stop->setObjectName(QStringLiteral("dnsStop"));
    m_restart = new DNSControlButton({}, restartSymbol, Style::accent, card);
    m_restart->setObjectName(QStringLiteral("dnsApplyRestart"));
    m_start = new DNSControlButton({}, QStringLiteral("play.fill"), Style::start, card);
    m_start->setObjectName(QStringLiteral("dnsStart"));
    m_applyStart = new DNSControlButton({}, restartSymbol, Style::accent, card);
    m_applyStart->setObjectName(QStringLiteral("dnsApplyStart"));
    m_save = new DNSControlButton({}, QStringLiteral("square.and.arrow.down"), Style::neutral, card);
    m_save->setObjectName(QStringLiteral("dnsSaveConfig"));
    // The order here is the order from left to right. Stop and restart are visible while the
    // service runs, start and apply-start while it does not, so each pair takes the other's place
    // and save stays at the end.
    for (QWidget* button :
         {static_cast<QWidget*>(m_stop), static_cast<QWidget*>(m_restart), static_cast<QWidget*>(m_start),
          static_cast<QWidget*>(m_applyStart), static_cast<QWidget*>(m_save)})
        buttons->addWidget(button);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_actions->stop(); });
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_actions->start(); });
    connect(m_restart, &QAbstractButton::clicked, this, [this] { m_actions->restart(); });
    // Both apply buttons call restart, whether or not the service is running; plain start is the
    // one that calls start.
    connect(m_applyStart, &QAbstractButton::clicked, this, [this] { m_actions->restart(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_actions->save(); });
}

void DNSStatusCard::retranslate() {
    m_refresh->setToolTip(m_lang->t(QStringLiteral("dns.refreshHelp")));
    const std::pair<DNSControlButton*, const char*> buttons[] = {{m_stop, "dns.stop"},
                                                                 {m_restart, "dns.applyRestart"},
                                                                 {m_start, "dns.start"},
                                                                 {m_applyStart, "dns.applyStart"},
                                                                 {m_save, "dns.saveConfig"}};
    for (const auto& [button, key] : buttons) {
        ControlText::set(button, m_lang->t(QString::fromLatin1(key)));
        // The buttons are built without text, so the layout must be told that their size hints
        // have changed, here and after each change of language.
        button->updateGeometry();
    }
}

void DNSStatusCard::updateStatus() {
    const bool running = m_actions->isRunning();
    const bool busy = m_actions->isBusy();
    m_dot->setColor(running ? XsanTheme::statusOnline() : XsanTheme::statusOffline());
    m_stateText->setText(m_lang->t(running ? QStringLiteral("dns.running") : QStringLiteral("dns.stopped")));
    m_spinner->setVisible(busy);
    m_refresh->setEnabled(!busy);
    if (running) {
        const dns::DNSServiceConfig& c = m_actions->config();
        // Address, port and domain come from the configuration, not from the text in the fields,
        // so a port that does not parse leaves the last valid one on show.
        m_listening->setText(L10nFormat::format(m_lang->t(QStringLiteral("dns.listening")), qText(c.listenAddress),
                                                int(c.listenPort), qText(c.normalizedDomain())));
    } else {
        m_listening->setText(m_lang->t(QStringLiteral("dns.notListening")));
    }
    // Settings the service cannot run with are neither saved nor started.
    const std::optional<QString> problem = m_actions->settingsProblem(m_portFieldText());
    // There are three cases: no message, an empty one, and one with text. The first hides the
    // widget, the second shows a blank line, and the third shows its text, coloured by isFailure.
    const std::optional<UiText> message = m_actions->lastMessage();
    // The manager's last word (such as that the configuration was saved) does not stand above a refusal of what the
    // fields now hold, nor, while a start or stop runs, above the outcome still to come. An empty message still keeps
    // its line.
    m_message->setVisible(message.has_value() && !problem && !busy);
    m_message->setMessage(message && !message->isEmpty() ? message : std::nullopt);
    // The blank is written after setMessage, so that call cannot replace it.
    if (message && message->isEmpty())
        m_message->label()->setText(QStringLiteral(" "));
    const bool failed = message && isFailure(*message);
    m_message->label()->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg((failed ? SystemColors::readable(XsanTheme::statusOffline()) : SystemColors::secondaryLabel())
                     .name(QColor::HexArgb)));
    m_stop->setVisible(running);
    m_restart->setVisible(running);
    m_start->setVisible(!running);
    m_applyStart->setVisible(!running);
    // The problem is a translation key, so it is looked up again on each update and follows the
    // language; without a problem the label is emptied as well as hidden.
    m_settingsProblem->setVisible(problem.has_value());
    m_settingsProblem->setText(problem ? m_lang->t(*problem) : QString());
    // Stop ignores the settings problem: a running service can still be stopped while the fields
    // hold values that it could not start with.
    m_stop->setEnabled(!busy);
    // Save, restart and both start buttons need valid settings and no operation in progress. With
    // a bad port and an idle service, these four are disabled and refresh stays enabled.
    for (DNSControlButton* button : {m_restart, m_start, m_applyStart, m_save})
        button->setEnabled(!busy && !problem);
}
