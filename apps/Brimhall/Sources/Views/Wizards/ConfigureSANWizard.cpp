#include "Views/Wizards/ConfigureSANWizard.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/LocalizedError.h"
#include "Platform/UserAccount.h"
#include "Services/CreateSanMasterSpec.h"
#include "Services/JoinSanReplicaSpec.h"
#include "Services/SystemDiscoveryHost.h"
#include "Store/RadaVuvod.h"
#include "Theme/Drawing.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/Dash.h"
#include "Views/Components/Divider.h"
#include "Views/Components/TolvaneLogo.h"
#include "Views/Sheets/GroupedFormSection.h"
#include "Views/Sheets/SheetFrame.h"
#include "Views/Sheets/SheetStyle.h"

#include <QAbstractButton>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

using TextStyles::Style;

namespace {

// The radio mark of a mode card: a ring, filled with a centre dot when selected.
class RadioMark : public QWidget {
public:
    RadioMark(bool selected, QWidget* parent) : QWidget(parent), m_selected(selected) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
        const QColor color = m_selected ? XsanTheme::accent() : SystemColors::secondaryLabel();
        p.setPen(QPen(color, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(ring);
        if (m_selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawEllipse(ring.center(), ring.width() * 0.28, ring.height() * 0.28);
        }
    }

private:
    bool m_selected;
};

// One mode choice on the introduction page: radio mark, title and detail in a rounded card whose border turns to
// the accent when selected.
class ModeCard : public QAbstractButton {
public:
    ModeCard(const QString& title, const QString& detail, bool selected, QWidget* parent)
        : QAbstractButton(parent), m_selected(selected) {
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        auto* markColumn = new QVBoxLayout;
        markColumn->setContentsMargins(0, 2, 0, 0);
        auto* mark = new RadioMark(selected, this);
        mark->setObjectName(QStringLiteral("modeCardMark"));
        markColumn->addWidget(mark);
        markColumn->addStretch(1);
        row->addLayout(markColumn);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* titleLabel = new ThemedLabel(
            title, TextStyles::font(Style::headline), [] { return SystemColors::label(); }, this);
        auto* detailLabel = new ThemedLabel(
            detail, TextStyles::font(Style::callout), [] { return SystemColors::secondaryLabel(); }, this);
        detailLabel->setWordWrap(true);
        for (QLabel* l : {static_cast<QLabel*>(titleLabel), static_cast<QLabel*>(detailLabel)}) {
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            // Inside a button a label would otherwise draw in the button's text colour.
            l->setForegroundRole(QPalette::WindowText);
            texts->addWidget(l);
        }
        row->addLayout(texts, 1);
    }

    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return layout()->totalSizeHint(); }
    QSize minimumSizeHint() const override { return layout()->totalMinimumSize(); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(Drawing::roundedRect(r, 10), SystemColors::controlBackground());
        if (m_selected)
            Drawing::strokeInside(p, r, 10, XsanTheme::accent(), 2.0);
        else
            Drawing::strokeInside(p, r, 10, SystemColors::separator(), 1.0);
    }

private:
    bool m_selected;
};

// A page's grouped form: sections stacked with the standard margin.
QVBoxLayout* formColumn(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(14);
    return column;
}

QLabel* secondaryText(const QString& text, Style style, QWidget* parent) {
    auto* label = new ThemedLabel(
        text, TextStyles::font(style), [] { return SystemColors::secondaryLabel(); }, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

ConfigureSANWizard::ConfigureSANWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang), m_outer(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("configureSANWizard"));
    setMinimumSize(720, 560);
    m_frame = new SheetFrame(this);
    connect(m_frame, &SheetFrame::workingChanged, this, &ConfigureSANWizard::updateControls);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    rebuildAll();
    connect(lang, &LanguageManager::languageChanged, this, &ConfigureSANWizard::rebuildAll);
    // The prerequisites page shows the SAN's metadata network as it is now.
    connect(store, &RadaVuvod::sanChanged, this, [this] {
        // In place: a rebuilt page would take the keyboard's place away.
        if (m_hostRow)
            m_hostRow->setText(hostNameHint());
    });
}

QString ConfigureSANWizard::t(const QString& key) const {
    return m_lang->t(key);
}

QString ConfigureSANWizard::stepTitle(Step step, Mode mode) {
    const LanguageManager& lang = LanguageManager::shared();
    switch (step) {
    case Step::introduction:
        return lang.t(QStringLiteral("wiz.san.step.intro"));
    case Step::settings:
        return lang.t(mode == Mode::createNew ? QStringLiteral("wiz.san.step.settingsCreate")
                                              : QStringLiteral("wiz.san.step.settingsJoin"));
    case Step::prerequisites:
        return lang.t(QStringLiteral("wiz.san.step.prereq"));
    case Step::summary:
        return lang.t(QStringLiteral("wiz.san.step.summary"));
    }
    return {};
}

// --- Opening ------------------------------------------------------------------------------------------------

void ConfigureSANWizard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    if (!m_opened) {
        m_opened = true;
        fillDefaults();
        rebuildPage();
        updateControls();
    }
}

void ConfigureSANWizard::fillDefaults() {
    const SANInfo san = m_store ? m_store->san() : SANInfo{};
    if (m_sanName.isEmpty())
        m_sanName = san.name;
    if (m_certAdminEmail.isEmpty())
        m_certAdminEmail = san.adminEmail;
    // Derived once: renaming the SAN later leaves the certificate's name alone.
    if (m_certAuthName.isEmpty())
        m_certAuthName = m_sanName.isEmpty() ? QStringLiteral("xsan_cert") : m_sanName + QStringLiteral("_cert");
    if (m_controllerUser.isEmpty())
        m_controllerUser = Platform::currentUserName();
    refreshHostHint();
}

void ConfigureSANWizard::refreshHostHint() {
    // Off the GUI thread: scutil may take its full two seconds.
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        m_hostName = watcher->result().value_or(QString());
        m_hostNameRead = true;
        // In place: a rebuilt page would take the keyboard's place away.
        if (m_hostRow)
            m_hostRow->setText(hostNameHint());
    });
    watcher->setFuture(QtConcurrent::run([] { return SystemDiscovery::hostNameSetting(); }));
}

QString ConfigureSANWizard::hostNameHint() const {
    if (!m_hostNameRead)
        return {};
    return m_hostName.isEmpty() ? t(QStringLiteral("wiz.san.hostUnset")) : m_hostName;
}

// --- Rules ----------------------------------------------------------------------------------------------------

bool ConfigureSANWizard::canContinue() const {
    if (m_step != Step::settings)
        return true;
    const auto filled = [](const QString& text) { return !text.trimmed().isEmpty(); };
    if (m_mode == Mode::createNew)
        return filled(m_sanName) && filled(m_certAuthName) && filled(m_certAdminEmail) && filled(m_dirAdminAccount) &&
               !m_dirAdminPassword.isEmpty() && m_dirAdminPassword == m_dirAdminPasswordConfirm;
    return filled(m_sanName) && filled(m_controllerName) && filled(m_controllerUser) && filled(m_dirAdminAccount) &&
           !m_controllerPassword.isEmpty() && !m_dirAdminPassword.isEmpty();
}

QString ConfigureSANWizard::operationSummary() const {
    if (m_mode == Mode::createNew)
        return L10nFormat::format(t(QStringLiteral("wiz.san.summaryCreate")), m_sanName, m_dirAdminAccount);
    // The master the request will carry, not the field as typed: a blank field sends the primary host.
    const QString service = joinRequest().odMaster;
    return L10nFormat::format(t(QStringLiteral("wiz.san.summaryJoin")), m_sanName, m_controllerName, service,
                              m_dirAdminAccount);
}

CreateSanMasterSpec ConfigureSANWizard::createRequest() const {
    CreateSanMasterSpec spec;
    spec.sanName = m_sanName.trimmed();
    spec.certAuthName = m_certAuthName.trimmed();
    spec.certAdminEmail = m_certAdminEmail.trimmed();
    spec.directoryAdminFullName = m_dirAdminFullName.trimmed();
    spec.directoryAdminAccount = m_dirAdminAccount.trimmed();
    spec.directoryAdminPassword = m_dirAdminPassword;
    return spec;
}

JoinSanReplicaSpec ConfigureSANWizard::joinRequest() const {
    JoinSanReplicaSpec spec;
    spec.sanName = m_sanName.trimmed();
    spec.controllerName = m_controllerName.trimmed();
    spec.controllerUser = m_controllerUser.trimmed();
    spec.controllerPassword = m_controllerPassword;
    const QString odMaster = m_odMaster.trimmed();
    spec.odMaster = odMaster.isEmpty() ? spec.controllerName : odMaster;
    spec.directoryAdminAccount = m_dirAdminAccount.trimmed();
    spec.directoryAdminPassword = m_dirAdminPassword;
    return spec;
}

// --- Actions --------------------------------------------------------------------------------------------------

bool ConfigureSANWizard::isWorking() const {
    return m_frame->isWorking();
}

std::optional<UiText> ConfigureSANWizard::errorMessage() const {
    return m_frame->errorMessage();
}

QCoro::Task<> ConfigureSANWizard::advanceOrFinish() {
    m_frame->setErrorMessage(std::nullopt);
    if (m_step != Step::summary) {
        if (m_step == Step::settings && m_mode == Mode::createNew && m_dirAdminPassword != m_dirAdminPasswordConfirm) {
            m_frame->setErrorMessage(UiText("wiz.san.passwordMismatch"));
            co_return;
        }
        m_step = static_cast<Step>(static_cast<int>(m_step) + 1);
        rebuildPage();
        updateControls();
        m_frame->focusFirstField();
        co_return;
    }
    if (!m_store)
        co_return;
    // Set before the first suspension, so the disabled button keeps a second submission out.
    m_frame->beginWork();
    QPointer<ConfigureSANWizard> self(this);
    QPointer<RadaVuvod> store = m_store;
    std::optional<UiText> error;
    try {
        if (m_mode == Mode::createNew)
            co_await store->createSan(createRequest());
        else
            co_await store->joinSan(joinRequest());
    } catch (...) {
        error = describeError(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_frame->endWork(error);
    if (!error)
        self->m_frame->dismiss();
}

void ConfigureSANWizard::goBack() {
    if (m_step == Step::introduction || m_frame->isWorking())
        return;
    m_frame->setErrorMessage(std::nullopt);
    m_step = static_cast<Step>(static_cast<int>(m_step) - 1);
    rebuildPage();
    updateControls();
    m_frame->focusFirstField();
}

void ConfigureSANWizard::setMode(Mode mode) {
    m_mode = mode;
    rebuildPage();
    updateControls();
}

// --- Frame ----------------------------------------------------------------------------------------------------

void ConfigureSANWizard::rebuildAll() {
    if (m_body) {
        m_outer->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
        m_page = nullptr;
    }
    m_body = new QWidget(this);
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const SheetFrame::Header header =
        SheetFrame::header(m_body, QString(), {}, t(QStringLiteral("wiz.san.title")), QString());
    header.title->setObjectName(QStringLiteral("wizardTitle"));
    qobject_cast<QHBoxLayout*>(header.widget->layout())
        ->insertWidget(0, new TolvaneLogo(40, header.widget), 0, Qt::AlignVCenter);
    m_stepTitle = header.subtitle;
    m_stepTitle->setObjectName(QStringLiteral("wizardStepTitle"));
    m_stepTitle->show();
    column->addWidget(header.widget);
    column->addWidget(Divider::horizontal(m_body));

    m_pageHost = new QVBoxLayout;
    m_pageHost->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_pageHost, 1);
    column->addWidget(Divider::horizontal(m_body));

    auto* bar = new QWidget(m_body);
    auto* barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(16, 16, 16, 16);
    barColumn->setSpacing(8);
    m_error = m_frame->makeErrorLine(bar, QStringLiteral("wizardError"));
    barColumn->addWidget(m_error);
    m_cancel = SheetStyle::makePushButton(t(QStringLiteral("wiz.cancel")), QStringLiteral("wizardCancel"), bar);
    m_frame->setCancelButton(m_cancel);
    m_back = SheetStyle::makePushButton(t(QStringLiteral("wiz.back")), QStringLiteral("wizardBack"), bar);
    connect(m_back, &QPushButton::clicked, this, &ConfigureSANWizard::goBack);
    m_primary = new QPushButton(bar);
    m_primary->setObjectName(QStringLiteral("wizardPrimary"));
    SheetFrame::stylePrimary(m_primary);
    m_frame->setPrimary(m_primary);
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (!m_frame->isWorking() && canContinue())
            advanceOrFinish();
    });
    QHBoxLayout* buttons = m_frame->buttonBar({m_cancel}, {m_back, m_primary});
    buttons->setContentsMargins(0, 0, 0, 0);
    barColumn->addLayout(buttons);
    column->addWidget(bar);

    m_outer->addWidget(m_body);
    rebuildPage();
    updateControls();
}

void ConfigureSANWizard::rebuildPage() {
    if (m_page) {
        m_pageHost->removeWidget(m_page);
        m_page->hide();
        // Later: the rebuild may run from inside a signal of one of the page's widgets.
        m_page->deleteLater();
    }
    switch (m_step) {
    case Step::introduction:
        m_page = introductionStep();
        break;
    case Step::settings:
        m_page = settingsStep();
        break;
    case Step::prerequisites:
        m_page = prerequisitesStep();
        break;
    case Step::summary:
        m_page = summaryStep();
        break;
    }
    m_page->setObjectName(QStringLiteral("wizardPage"));
    GroupedFormSection::alignLabelColumns(m_page);
    m_pageHost->addWidget(m_page);
    m_frame->orderTabs();
}

void ConfigureSANWizard::updateControls() {
    m_stepTitle->setText(stepTitle(m_step, m_mode));
    const bool working = m_frame->isWorking();
    m_back->setEnabled(m_step != Step::introduction && !working);
    if (m_step == Step::summary)
        m_primary->setText(
            t(m_mode == Mode::createNew ? QStringLiteral("wiz.san.createSAN") : QStringLiteral("wiz.san.joinSAN")));
    else
        m_primary->setText(t(QStringLiteral("wiz.continue")));
    m_primary->setEnabled(!working && canContinue());
}

// --- Pages ----------------------------------------------------------------------------------------------------

QWidget* ConfigureSANWizard::introductionStep() {
    auto* page = new QWidget(m_body);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* welcome = new ThemedLabel(
        L10nFormat::format(t(QStringLiteral("wiz.san.welcome")), t(QStringLiteral("brand.display"))),
        TextStyles::font(Style::title3, QFont::DemiBold), [] { return SystemColors::label(); }, page);
    welcome->setObjectName(QStringLiteral("wizardWelcome"));
    column->addWidget(welcome);
    column->addWidget(secondaryText(t(QStringLiteral("wiz.san.welcomeHint")), Style::body, page));
    auto* cards = new QVBoxLayout;
    cards->setSpacing(10);
    for (Mode mode : allModes) {
        const bool create = mode == Mode::createNew;
        auto* card = new ModeCard(
            t(create ? QStringLiteral("wiz.san.mode.create") : QStringLiteral("wiz.san.mode.join")),
            t(create ? QStringLiteral("wiz.san.mode.createDetail") : QStringLiteral("wiz.san.mode.joinDetail")),
            mode == m_mode, page);
        card->setObjectName(create ? QStringLiteral("modeCard.createNew") : QStringLiteral("modeCard.joinBackup"));
        connect(card, &QAbstractButton::clicked, this, [this, mode] { setMode(mode); });
        cards->addWidget(card);
    }
    column->addLayout(cards);
    column->addStretch(1);
    return page;
}

QWidget* ConfigureSANWizard::makeField(const QString& objectName, QString* value, bool secure) {
    QLineEdit* field = SheetFrame::textField(nullptr, objectName, *value, {},
                                             secure ? SheetFrame::Echo::secure : SheetFrame::Echo::normal);
    connect(field, &QLineEdit::textChanged, this, [this, value](const QString& text) {
        *value = text;
        updateControls();
    });
    return field;
}

QWidget* ConfigureSANWizard::settingsStep() {
    auto* scroll = new QScrollArea(m_body);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    QVBoxLayout* column = formColumn(page);
    const auto section = [&](const QString& headerKey) {
        auto* s = new GroupedFormSection(t(headerKey), page);
        column->addWidget(s);
        return s;
    };
    const auto row = [&](GroupedFormSection* s, const QString& labelKey, const QString& name, QString* value,
                         bool secure = false) { s->addLabelledRow(t(labelKey), makeField(name, value, secure)); };
    if (m_mode == Mode::createNew) {
        GroupedFormSection* san = section(QStringLiteral("wiz.san.section.san"));
        row(san, QStringLiteral("wiz.san.field.sanName"), QStringLiteral("field.sanName"), &m_sanName);
        row(san, QStringLiteral("wiz.san.field.certName"), QStringLiteral("field.certAuthName"), &m_certAuthName);
        row(san, QStringLiteral("wiz.san.field.adminEmail"), QStringLiteral("field.certAdminEmail"), &m_certAdminEmail);
        if (auto* email = page->findChild<QLineEdit*>(QStringLiteral("field.certAdminEmail")))
            email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        GroupedFormSection* od = section(QStringLiteral("wiz.san.section.odMaster"));
        row(od, QStringLiteral("wiz.san.field.dirFullName"), QStringLiteral("field.dirAdminFullName"),
            &m_dirAdminFullName);
        row(od, QStringLiteral("wiz.san.field.dirShort"), QStringLiteral("field.dirAdminAccount"), &m_dirAdminAccount);
        row(od, QStringLiteral("wiz.san.field.dirPassword"), QStringLiteral("field.dirAdminPassword"),
            &m_dirAdminPassword, true);
        row(od, QStringLiteral("wiz.san.field.confirmPassword"), QStringLiteral("field.dirAdminPasswordConfirm"),
            &m_dirAdminPasswordConfirm, true);
    } else {
        GroupedFormSection* join = section(QStringLiteral("wiz.san.section.join"));
        row(join, QStringLiteral("wiz.san.field.sanName"), QStringLiteral("field.sanName"), &m_sanName);
        row(join, QStringLiteral("wiz.san.field.primaryHost"), QStringLiteral("field.controllerName"),
            &m_controllerName);
        row(join, QStringLiteral("wiz.san.field.primaryUser"), QStringLiteral("field.controllerUser"),
            &m_controllerUser);
        row(join, QStringLiteral("wiz.san.field.primaryPassword"), QStringLiteral("field.controllerPassword"),
            &m_controllerPassword, true);
        GroupedFormSection* replica = section(QStringLiteral("wiz.san.section.odReplica"));
        row(replica, QStringLiteral("wiz.san.field.odMasterHost"), QStringLiteral("field.odMaster"), &m_odMaster);
        row(replica, QStringLiteral("wiz.san.field.dirShort"), QStringLiteral("field.dirAdminAccount"),
            &m_dirAdminAccount);
        row(replica, QStringLiteral("wiz.san.field.dirPassword"), QStringLiteral("field.dirAdminPassword"),
            &m_dirAdminPassword, true);
    }
    column->addStretch(1);
    scroll->setWidget(page);
    return scroll;
}

QWidget* ConfigureSANWizard::prerequisitesStep() {
    auto* page = new QWidget(m_body);
    QVBoxLayout* column = formColumn(page);
    auto* checks = new GroupedFormSection(t(QStringLiteral("wiz.san.prereq.title")), page);
    m_hostRow = checks->addValueRow(t(QStringLiteral("wiz.san.prereq.host")),
                                    hostNameHint().isEmpty() ? kDash : hostNameHint());
    m_hostRow->setObjectName(QStringLiteral("prereqHost"));
    // Shown as stored: a network of blanks is shown blank.
    const QString network = m_store ? m_store->san().metadataNetwork : QString();
    checks
        ->addValueRow(t(QStringLiteral("wiz.san.prereq.metaNet")),
                      network.isEmpty() ? t(QStringLiteral("wiz.san.prereq.metaNetEmpty")) : network)
        ->setObjectName(QStringLiteral("prereqMetaNet"));
    checks->addRow(SheetStyle::makeCaption(t(QStringLiteral("wiz.san.prereq.body")), page));
    column->addWidget(checks);
    auto* summary = new GroupedFormSection(t(QStringLiteral("wiz.san.opSummary")), page);
    QLabel* text = secondaryText(operationSummary(), Style::callout, page);
    text->setObjectName(QStringLiteral("operationSummary"));
    summary->addRow(text);
    column->addWidget(summary);
    column->addStretch(1);
    return page;
}

QWidget* ConfigureSANWizard::summaryStep() {
    auto* page = new QWidget(m_body);
    QVBoxLayout* column = formColumn(page);
    const bool create = m_mode == Mode::createNew;
    auto* rows = new GroupedFormSection(
        t(create ? QStringLiteral("wiz.san.willCreate") : QStringLiteral("wiz.san.willJoin")), page);
    rows->setObjectName(QStringLiteral("summaryRows"));
    // Values as typed; no password and no full name is shown.
    QList<std::pair<QString, QString>> entries;
    if (create) {
        entries = {{t(QStringLiteral("wiz.san.label.mode")), t(QStringLiteral("wiz.san.mode.create"))},
                   {t(QStringLiteral("wiz.san.section.san")), m_sanName},
                   {t(QStringLiteral("wiz.san.label.cert")), m_certAuthName},
                   {t(QStringLiteral("wiz.san.label.email")), m_certAdminEmail},
                   {t(QStringLiteral("wiz.san.label.odAccount")), m_dirAdminAccount}};
    } else {
        entries = {{t(QStringLiteral("wiz.san.label.mode")), t(QStringLiteral("wiz.san.mode.join"))},
                   {t(QStringLiteral("wiz.san.section.san")), m_sanName},
                   {t(QStringLiteral("wiz.san.label.controller")), m_controllerName},
                   {QStringLiteral("OD Master"), joinRequest().odMaster},
                   {t(QStringLiteral("wiz.san.label.odAccount")), m_dirAdminAccount}};
    }
    for (int i = 0; i < entries.size(); ++i)
        rows->addValueRow(entries[i].first, entries[i].second)->setObjectName(QStringLiteral("summaryValue%1").arg(i));
    column->addWidget(rows);
    auto* note = new GroupedFormSection(t(QStringLiteral("wiz.san.note")), page);
    note->addRow(SheetStyle::makeCaption(t(QStringLiteral("wiz.san.noteBody")), page));
    column->addWidget(note);
    column->addStretch(1);
    return page;
}
