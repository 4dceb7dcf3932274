/*
 * Puts together the whole DNS pane: a header above a scrolling column with cards for status,
 * settings, records and hints. User input goes to m_actions, and the result comes back through the
 * signals of the DNS service, which rerun the update methods for the fields, the table and the
 * status. The build methods must run before those updates, because the updates use the widgets
 * they create. The record selection is held as an id beside the table, so it survives a rebuild of
 * the rows. Without a service the pane still opens, showing a stopped state and an empty table.
 */
#include "Views/DNS/DNSView.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Services/DNSService.h"
#include "Theme/Appearance.h"
#include "Theme/SectionHeaderBar.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/BusySpinner.h"
#include "Views/Components/ColumnFit.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/Divider.h"
#include "Views/DNS/DNSControlButton.h"
#include "Views/DNS/DNSRecordEditorSheet.h"
#include "Views/DNS/DNSRecordsTableModel.h"
#include "Views/Sheets/SheetFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kFieldMaximumWidth = 420;

const QString kExampleDomain = QStringLiteral("xsan.local");

QString qText(const std::string& text) {
    return QString::fromStdString(text);
}

// The shared card background: a rounded, filled rectangle with a faint inner border.
class Card : public QWidget {
public:
    explicit Card(QWidget* parent) : QWidget(parent) {}

protected:
    // Colours are looked up on each paint, so a repaint is enough to follow a switch between light
    // and dark.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen one pixel wide is centred on its path, so the half-pixel inset puts the line on
        // whole pixels inside the widget. A card of 200 by 100 draws its outline from 0.5, 0.5 to
        // 199.5, 99.5, and no edge is cut off.
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor border = Appearance::isDark() ? QColor(255, 255, 255, 26)
                                                   : SystemColors::withOpacity(SystemColors::separator(), 0.45);
        p.setPen(QPen(border, 1));
        p.setBrush(SystemColors::controlBackground());
        p.drawRoundedRect(shape, 12, 12);
    }
};

// A small status light drawn as a filled circle. updateStatus gives it a colour while the view is
// being constructed, before it is first painted.
class Dot : public QWidget {
public:
    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(9, 9); }
    void setColor(const QColor& color) {
        m_color = color;
        update();
    }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

// The type column's capsule badge.
class TypeBadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the cell in two passes: the style paints the usual background and selection without
    // text, then the badge and its text go on top. The font comes from the model's font role, so
    // the badge is measured with the same font it is drawn in.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const QString text = base.text;
        // The text is copied out first and then cleared, or the style would draw it a second time
        // beneath the badge.
        base.text.clear();
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, p, widget);
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        const QFontMetrics metrics(font);
        // The badge is as large as its text plus 6 pixels on the left and right and 2 above and
        // below, centred vertically in the cell. Text 20 wide and 14 high gives a badge of 32 by
        // 18, and the corner radius of half the height, 9, rounds its ends fully.
        const QRectF badge(option.rect.left() + 6, option.rect.center().y() - (metrics.height() + 4) / 2.0,
                           metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(SystemColors::withOpacity(XsanTheme::accent(), 0.12));
        p->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p->setFont(font);
        // On a selected row the text takes the highlight colour, so it stays readable against the
        // selection.
        p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                        : option.palette.text().color());
        p->drawText(badge, Qt::AlignCenter, text);
        p->restore();
    }
};

// Installs the column layout that the cards share, with the same margins in each and a spacing
// chosen by the caller. The alignment to the top left keeps contents at their preferred width;
// buildHintCard replaces it because its text has to wrap.
QVBoxLayout* cardColumn(QWidget* card, int spacing) {
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return column;
}

QLabel* headline(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(TextStyles::font(TextStyles::Style::headline));
    return label;
}

QString secondaryStyle() {
    return QStringLiteral("color: %1;").arg(SystemColors::secondaryLabel().name(QColor::HexArgb));
}

// A caption label above its control.
QWidget* labeledField(QWidget* parent, QLabel* label, QWidget* control) {
    // Label and control may arrive with another parent: adding them to this layout moves them into
    // the box, which then owns them and can be placed or limited in width as one unit.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    label->setFont(TextStyles::font(TextStyles::Style::caption, QFont::Medium));
    label->setStyleSheet(secondaryStyle());
    column->addWidget(label);
    column->addWidget(control);
    return box;
}

} // namespace

// The order is to build the cards, fill them once, and then connect the signals. dns may be null,
// and the methods that read it check for that; lang is used without a check.
DNSView::DNSView(RadaVuvod* store, AuthSession* auth, DNSService* dns, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_dns(dns), m_lang(lang), m_actions(store, auth, dns, lang) {
    setObjectName(QStringLiteral("dnsView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new SectionHeaderBar(lang->t(QStringLiteral("dns.title")), lang->t(QStringLiteral("dns.subtitle")),
                                        QStringLiteral("network"), QColor::fromRgbF(0.22f, 0.55f, 0.72f), this);
    header->setObjectName(QStringLiteral("dnsHeader"));
    // The header is kept for retranslate, which casts it back to SectionHeaderBar, so a widget of
    // another type must not be stored here.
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
    cards->addWidget(buildStatusCard());
    cards->addWidget(buildSettingsCard());
    cards->addWidget(buildRecordsCard());
    cards->addWidget(buildHintCard());
    cards->addStretch(1);
    // The content gets its layout and cards before it is handed to the scroll area, which needs
    // the layout in place to size and show the content.
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    // The fields are filled first because retranslate ends in updateStatus, which reads the text
    // of the port field to decide whether the settings can be used.
    updateFields();
    retranslate();
    updateStatus();
    updateRecords();

    connect(lang, &LanguageManager::languageChanged, this, &DNSView::retranslate);
    if (m_dns) {
        // The fields are updated before the status here too, so the port check sees the new port
        // and not the old text.
        connect(m_dns, &DNSService::configChanged, this, [this] {
            updateFields();
            updateRecords();
            updateStatus();
        });
        // These three signals do not concern settings or records, so the fields and the table,
        // with its scroll position, are left alone.
        connect(m_dns, &DNSService::isRunningChanged, this, &DNSView::updateStatus);
        connect(m_dns, &DNSService::isBusyChanged, this, &DNSView::updateStatus);
        connect(m_dns, &DNSService::lastMessageChanged, this, &DNSView::updateStatus);
    }
}

// Creates the status widgets and connects the buttons, but gives them no state or wording:
// retranslate and updateStatus do that, and both need these members to exist.
QWidget* DNSView::buildStatusCard() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("dnsStatusCard"));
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
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_actions.refreshStatus(); });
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

    m_message = new QLabel(card);
    m_message->setObjectName(QStringLiteral("dnsLastMessage"));
    m_message->setFont(TextStyles::font(TextStyles::Style::caption2));
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(SystemColors::tertiaryLabel().name(QColor::HexArgb)));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The message's line is kept while there is none, so the card keeps its height when a start reports.
    m_message->setText(QStringLiteral("X"));
    // The reserved height is that of one line in the font set above, so the font must be set
    // before this measurement.
    m_message->setMinimumHeight(m_message->heightForWidth(400));
    m_message->clear();
    QSizePolicy messagePolicy = m_message->sizePolicy();
    // The minimum height counts just while the label is visible; this policy is what keeps its
    // space in the layout when updateStatus hides it.
    messagePolicy.setRetainSizeWhenHidden(true);
    m_message->setSizePolicy(messagePolicy);
    column->addWidget(m_message);

    m_settingsProblem = new QLabel(card);
    m_settingsProblem->setObjectName(QStringLiteral("dnsSettingsProblem"));
    m_settingsProblem->setFont(TextStyles::font(TextStyles::Style::caption));
    m_settingsProblem->setStyleSheet(
        QStringLiteral("color: %1;").arg(SystemColors::readable(XsanTheme::statusOffline()).name(QColor::HexArgb)));
    m_settingsProblem->setWordWrap(true);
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
    // All five buttons are added once and never moved. updateStatus shows stop and restart or
    // start and apply-start, with save in both cases, so three are visible at a time.
    for (QWidget* button :
         {static_cast<QWidget*>(m_stop), static_cast<QWidget*>(m_restart), static_cast<QWidget*>(m_start),
          static_cast<QWidget*>(m_applyStart), static_cast<QWidget*>(m_save)})
        buttons->addWidget(button);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_actions.stop(); });
    connect(m_start, &QAbstractButton::clicked, this, [this] { m_actions.start(); });
    connect(m_restart, &QAbstractButton::clicked, this, [this] { m_actions.restart(); });
    // This is the same action as the restart button's; the two differ in label and in the state in
    // which they are shown.
    connect(m_applyStart, &QAbstractButton::clicked, this, [this] { m_actions.restart(); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { m_actions.save(); });
    return card;
}

// Creates the fields without values and ties them to the setters of m_actions; updateFields fills
// them later from the configuration.
QWidget* DNSView::buildSettingsCard() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("dnsSettingsCard"));
    auto* column = cardColumn(card, 12);
    m_settingsTitle = headline(card, QStringLiteral("dnsSettingsTitle"));
    column->addWidget(m_settingsTitle);

    const dns::DNSServiceConfig defaults = dns::DNSServiceConfig::defaultConfig();
    QStringList defaultForwarders;
    for (const std::string& forwarder : defaults.forwarders)
        defaultForwarders.append(qText(forwarder));

    m_domainLabel = new QLabel(card);
    m_listenLabel = new QLabel(card);
    m_portLabel = new QLabel(card);
    m_ttlLabel = new QLabel(card);
    m_forwardersLabel = new QLabel(card);
    m_domain = SheetFrame::textField(card, QStringLiteral("dnsDomain"), kExampleDomain);
    m_listen = SheetFrame::textField(card, QStringLiteral("dnsListenAddress"), QStringLiteral("0.0.0.0"));
    m_port = SheetFrame::textField(card, QStringLiteral("dnsPort"), QStringLiteral("53"));
    m_ttl = SheetFrame::textField(card, QStringLiteral("dnsTTL"), QStringLiteral("300"));
    m_forwarders =
        SheetFrame::textField(card, QStringLiteral("dnsForwarders"), defaultForwarders.join(QStringLiteral(", ")));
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
    // The box is limited as well as the field inside it, so on a wide window the two boxes stay
    // side by side and the spare width goes to the stretch after them.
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
    numbers->addWidget(labeledField(card, m_forwardersLabel, m_forwarders), 1, Qt::AlignVCenter);
    rows->addLayout(numbers);
    column->addLayout(rows);

    // Each keystroke writes through; the field being typed in is not rewritten by its own write.
    const auto bind = [this](QLineEdit* edit, std::function<void(const QString&)> setter) {
        // The signal for typed edits is used because setText does not emit it: values written by
        // updateFields therefore do not come back here as input. edit and setter are captured by
        // value, since they must outlive the call to bind.
        connect(edit, &QLineEdit::textEdited, this, [this, edit, setter](const QString& text) {
            // If the setter leads to configChanged while it runs, updateFields finds this mark and
            // skips the field. Rewriting it would move the cursor to the end in the middle of
            // typing. The mark is cleared before the status update, so later changes reach the
            // field again.
            m_fieldBeingEdited = edit;
            setter(text);
            m_fieldBeingEdited = nullptr;
            updateStatus(); // a port text that does not parse changes no value, yet disables saving
        });
    };
    bind(m_domain, [this](const QString& text) { m_actions.setDomain(text); });
    bind(m_listen, [this](const QString& text) { m_actions.setListenAddress(text); });
    bind(m_port, [this](const QString& text) { m_actions.setPortText(text); });
    bind(m_ttl, [this](const QString& text) { m_actions.setTtlText(text); });
    bind(m_forwarders, [this](const QString& text) { m_actions.setForwardersText(text); });
    return card;
}

// Builds the table with its buttons above and below. Records are changed through the editor sheet
// or the buttons and not in the cells, and the rows come from updateRecords.
QWidget* DNSView::buildRecordsCard() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("dnsRecordsCard"));
    auto* column = cardColumn(card, 12);

    auto* header = new QHBoxLayout;
    m_recordsTitle = headline(card, QStringLiteral("dnsRecordsTitle"));
    m_addRecord = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), {}, card);
    m_addRecord->setObjectName(QStringLiteral("dnsAddRecord"));
    m_fromSAN = new QPushButton(SymbolIcons::icon(QStringLiteral("arrow.down.doc")), {}, card);
    m_fromSAN->setObjectName(QStringLiteral("dnsFillFromSAN"));
    header->addWidget(m_recordsTitle, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_addRecord, 0, Qt::AlignVCenter);
    header->addWidget(m_fromSAN, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(m_addRecord, &QPushButton::clicked, this, &DNSView::addRecord);
    connect(m_fromSAN, &QPushButton::clicked, this, &DNSView::fillFromSAN);

    m_model = new DNSRecordsTableModel(m_lang, this);
    m_table = new QTableView(card);
    m_table->setObjectName(QStringLiteral("dnsRecordsTable"));
    m_table->setModel(m_model);
    // A view does not take ownership of its delegates, so the table is made the parent and deletes
    // this one.
    m_table->setItemDelegateForColumn(int(DNSRecordsTableModel::Column::type), new TypeBadgeDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows and a single selection, at most one record is selected, which is what lets
    // m_selectedRecordID hold just one id.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setMinimumHeight(180);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The widths are matched by position, so they must stay in the order of the model's columns:
    // type, name, value, note.
    ColumnFit::attach(m_table, {ColumnFit::fixed(70), ColumnFit::flexible(120, 160), ColumnFit::flexible(140, 200),
                                ColumnFit::flexible(80, 140)});
    column->addWidget(m_table);
    // setModel gives the table a new selection model, so this connection has to be made after it;
    // one made to an earlier selection model would hear nothing.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &DNSView::tableSelectionChanged);

    auto* footer = new QHBoxLayout;
    m_editSelected = new QPushButton(card);
    m_editSelected->setObjectName(QStringLiteral("dnsEditSelected"));
    m_deleteSelected =
        new QPushButton(SymbolIcons::tintedIcon(QStringLiteral("trash"), 14, XsanTheme::statusOffline()), {}, card);
    m_deleteSelected->setObjectName(QStringLiteral("dnsDeleteSelected"));
    footer->addWidget(m_editSelected, 0, Qt::AlignVCenter);
    footer->addWidget(m_deleteSelected, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    column->addLayout(footer);
    connect(m_editSelected, &QPushButton::clicked, this, &DNSView::editSelected);
    connect(m_deleteSelected, &QPushButton::clicked, this, &DNSView::deleteSelected);
    // Both buttons exist by now, and with no record selected yet they start out disabled.
    updateSelectionButtons();
    return card;
}

QWidget* DNSView::buildHintCard() {
    auto* card = new Card(this);
    card->setObjectName(QStringLiteral("dnsHintCard"));
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = cardColumn(card, 8);
    // Not left-aligned: a wrapped line takes the card's whole width instead of its shortest width, which left the
    // hints squeezed into a narrow, clipped column.
    column->setAlignment(Qt::AlignTop);
    m_usageTitle = headline(card, QStringLiteral("dnsUsageTitle"));
    column->addWidget(m_usageTitle);
    // The hints are numbered from 1 in their object names and stay empty here; retranslate fills
    // them from m_hints, which keeps them in this order.
    for (int i = 1; i <= 4; ++i) {
        auto* hint = new QLabel(card);
        hint->setObjectName(QStringLiteral("dnsHint%1").arg(i));
        // A size up from the caption: four lines of guidance to read, not a footnote.
        hint->setFont(TextStyles::font(TextStyles::Style::callout));
        hint->setStyleSheet(secondaryStyle());
        hint->setWordWrap(true);
        hint->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_hints.append(hint);
        column->addWidget(hint);
    }
    return card;
}

// Rewrites the fixed texts in place, so a change of language keeps the typed values, the selection
// and the scroll position. Texts that depend on the service are left to updateStatus at the end.
void DNSView::retranslate() {
    auto* header = static_cast<SectionHeaderBar*>(m_header);
    header->titleLabel()->setText(m_lang->t(QStringLiteral("dns.title")));
    // The header may have no subtitle label, so it is checked before use.
    if (header->subtitleLabel())
        header->subtitleLabel()->setText(m_lang->t(QStringLiteral("dns.subtitle")));
    m_refresh->setToolTip(m_lang->t(QStringLiteral("dns.refreshHelp")));
    const std::pair<DNSControlButton*, const char*> buttons[] = {{m_stop, "dns.stop"},
                                                                 {m_restart, "dns.applyRestart"},
                                                                 {m_start, "dns.start"},
                                                                 {m_applyStart, "dns.applyStart"},
                                                                 {m_save, "dns.saveConfig"}};
    for (const auto& [button, key] : buttons) {
        ControlText::set(button, m_lang->t(QString::fromLatin1(key)));
        // A new text can need another width, so the layout is told to ask the button for its size
        // again.
        button->updateGeometry();
    }
    m_settingsTitle->setText(m_lang->t(QStringLiteral("dns.settings")));
    m_domainLabel->setText(m_lang->t(QStringLiteral("dns.domain")));
    m_listenLabel->setText(m_lang->t(QStringLiteral("dns.listen")));
    m_listen->setToolTip(m_lang->t(QStringLiteral("dns.listenHelp")));
    m_portLabel->setText(m_lang->t(QStringLiteral("dns.port")));
    m_ttlLabel->setText(m_lang->t(QStringLiteral("dns.ttl")));
    m_forwardersLabel->setText(m_lang->t(QStringLiteral("dns.forwarders")));
    m_forwarders->setToolTip(m_lang->t(QStringLiteral("dns.forwardersHelp")));
    m_recordsTitle->setText(m_lang->t(QStringLiteral("dns.records")));
    m_addRecord->setText(m_lang->t(QStringLiteral("dns.addRecordBtn")));
    m_fromSAN->setText(m_lang->t(QStringLiteral("dns.fromSANBtn")));
    m_fromSAN->setToolTip(m_lang->t(QStringLiteral("dns.fromSANHelp")));
    m_editSelected->setText(m_lang->t(QStringLiteral("dns.editSelected")));
    m_deleteSelected->setText(m_lang->t(QStringLiteral("dns.deleteSelected")));
    m_usageTitle->setText(m_lang->t(QStringLiteral("dns.usage")));
    // The list counts from 0 and the keys from 1, so the first label takes dns.hint1 and the last
    // of the four dns.hint4.
    for (int i = 0; i < m_hints.size(); ++i)
        m_hints[i]->setText(m_lang->t(QStringLiteral("dns.hint%1").arg(i + 1)));
    updateStatus();
}

// Recomputes the whole status card from the current state instead of applying single changes, so
// it can be called at any time after the cards are built and as often as needed. It reads the
// service for the state and the port field for the typed text.
void DNSView::updateStatus() {
    // Without a service both flags are false, and the pane reads as stopped and idle.
    const bool running = m_dns && m_dns->isRunning();
    const bool busy = m_dns && m_dns->isBusy();
    static_cast<Dot*>(m_dot)->setColor(running ? XsanTheme::statusOnline() : XsanTheme::statusOffline());
    m_stateText->setText(m_lang->t(running ? QStringLiteral("dns.running") : QStringLiteral("dns.stopped")));
    m_spinner->setVisible(busy);
    m_refresh->setEnabled(!busy);
    if (running) {
        // The line shows the configuration's address, port and normalized domain, so the domain
        // here can be written differently from the one in the field.
        const dns::DNSServiceConfig& c = m_dns->config();
        m_listening->setText(L10nFormat::format(m_lang->t(QStringLiteral("dns.listening")), qText(c.listenAddress),
                                                int(c.listenPort), qText(c.normalizedDomain())));
    } else {
        m_listening->setText(m_lang->t(QStringLiteral("dns.notListening")));
    }
    // No message hides the label but keeps its space, an empty message shows a blank, and any
    // other shows its rendered summary.
    const std::optional<UiText> message = m_dns ? m_dns->lastMessage() : std::nullopt;
    m_message->setVisible(message.has_value());
    // An empty message still keeps its line.
    m_message->setText(message ? (message->isEmpty() ? QStringLiteral(" ") : message->summary().render()) : QString());
    m_stop->setVisible(running);
    m_restart->setVisible(running);
    m_start->setVisible(!running);
    m_applyStart->setVisible(!running);
    // Settings the service cannot run with are neither saved nor started.
    const std::optional<QString> problem = m_actions.settingsProblem(m_port->text());
    m_settingsProblem->setVisible(problem.has_value());
    m_settingsProblem->setText(problem ? m_lang->t(*problem) : QString());
    // Stop depends on the busy state alone, so settings that do not hold up cannot keep a running
    // service from being stopped. The other four also need settings without a problem.
    m_stop->setEnabled(!busy);
    for (DNSControlButton* button : {m_restart, m_start, m_applyStart, m_save})
        button->setEnabled(!busy && !problem);
}

// Copies the configuration into the fields. Without a service there is nothing to copy, and they
// keep what they have.
void DNSView::updateFields() {
    if (!m_dns)
        return;
    const dns::DNSServiceConfig& c = m_dns->config();
    const std::pair<QLineEdit*, QString> values[] = {{m_domain, qText(c.domain)},
                                                     {m_listen, qText(c.listenAddress)},
                                                     {m_port, m_actions.portText()},
                                                     {m_ttl, m_actions.ttlText()},
                                                     {m_forwarders, m_actions.forwardersText()}};
    // Two kinds of field are left alone: the one being typed in, and those that already show the
    // right text, where setText would needlessly move the cursor. While the TTL is typed, the
    // other four are still compared and corrected.
    for (const auto& [edit, text] : values)
        if (edit != m_fieldBeingEdited && edit->text() != text)
            edit->setText(text);
}

// Replaces the rows and then selects the remembered record again, wherever it now stands. If it
// was in row 2 and a record before it has gone, it is found and selected in row 1.
void DNSView::updateRecords() {
    // The model reset empties the table's selection without a selectionChanged signal, so
    // m_selectedRecordID still holds the old choice for the lookup below.
    m_model->setRecords(m_dns ? m_dns->config().records : std::vector<dns::DNSRecord>{});
    // The selection is kept by id; a record that has gone leaves the id selecting nothing.
    m_restoringSelection = true;
    if (m_selectedRecordID) {
        const int row = m_model->rowOf(*m_selectedRecordID);
        if (row >= 0)
            m_table->selectRow(row);
    }
    // selectRow reports its change before it returns, so the flag has to cover just that call;
    // from here on, changes of the selection count as the user's again.
    m_restoringSelection = false;
    updateSelectionButtons();
}

void DNSView::updateSelectionButtons() {
    m_editSelected->setEnabled(m_selectedRecordID.has_value());
    m_deleteSelected->setEnabled(m_selectedRecordID.has_value());
}

// Carries the user's selection over into m_selectedRecordID, which the edit and delete buttons
// work from. An empty selection clears the id and so disables both.
void DNSView::tableSelectionChanged() {
    if (m_restoringSelection)
        return;
    // The row number is good for the current list alone, so it is turned into the record's id at
    // once.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty())
        m_selectedRecordID.reset();
    else
        m_selectedRecordID = m_model->records()[size_t(rows.first().row())].id;
    updateSelectionButtons();
}

// Starts the actions when the pane is first shown and not when it is constructed. A widget is
// shown again each time the user returns to it, and m_started keeps those later events from
// repeating the call.
void DNSView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_actions.appear();
}

// MARK: seeding

void DNSView::fillFromSAN() {
    if (!m_dns)
        return;
    // With none of the administrator's own records there is nothing to ask about, so the records
    // are filled straight away; with one or more, the question below comes first.
    if (m_actions.ownRecordCount() == 0) {
        m_actions.seedFromSAN(true);
        return;
    }
    // The question names the number from recordCount, while ownRecordCount above decides whether
    // it is asked at all.
    const int records = int(m_actions.recordCount());
    // The administrator's records are replaced only when they say so.
    auto* box = new QMessageBox(QMessageBox::Question, m_lang->t(QStringLiteral("dns.fromSANConfirmTitle")),
                                L10nFormat::format(m_lang->t(QStringLiteral("dns.fromSANConfirm"), records), records),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("dnsFromSANConfirm"));
    QPushButton* replace =
        box->addButton(m_lang->t(QStringLiteral("dns.fromSANReplace")), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("dnsFromSANReplace"));
    QPushButton* cancel = box->addButton(m_lang->t(QStringLiteral("action.cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("dnsFromSANCancel"));
    // Return and Escape both lead to cancel, so replacing the records takes a deliberate choice of
    // the other button.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    SheetFrame::frameDialog(box);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The clicked button is compared by pointer, which does not depend on its translated label.
    // Cancel and Escape fall through and change nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, replace](QAbstractButton* clicked) {
        if (clicked == replace)
            m_actions.seedFromSAN(true);
    });
    // open returns at once and the box stays up, so the answer arrives in the handler above, and
    // the box, created on the heap, deletes itself when closed.
    box->open();
}

// MARK: records

void DNSView::addRecord() {
    // The flag stays set for as long as the sheet for a new record is up; the finished handler in
    // presentSheet clears it.
    m_showAddSheet = true;
    presentSheet(std::nullopt);
}

void DNSView::editSelected() {
    if (!m_selectedRecordID)
        return;
    // The record is fetched by id at the moment of the click, so the sheet starts from its current
    // values. If the id no longer matches a record, no sheet opens.
    if (const std::optional<dns::DNSRecord> record = m_actions.record(*m_selectedRecordID)) {
        m_editingRecord = record;
        presentSheet(record);
    }
}

void DNSView::deleteSelected() {
    if (!m_selectedRecordID)
        return;
    // The id is copied because the next line empties the member. Emptying it before the delete
    // means that an updateRecords set off by the delete has no old selection to restore.
    const dns::Uuid id = *m_selectedRecordID;
    m_selectedRecordID.reset();
    m_actions.deleteRecord(id);
    // This removes a highlight that may still be on the table; the handler it triggers finds no
    // rows and leaves the id empty.
    m_table->clearSelection();
    updateSelectionButtons();
}

// Opens the editor for both uses: with a record it edits that one, and without one it creates a
// new one. The caller sets the matching member first, and it is reset here when the sheet
// finishes.
void DNSView::presentSheet(std::optional<dns::DNSRecord> record) {
    // The mode is noted before record is moved into the sheet, because the save and finished
    // handlers still need it afterwards.
    const bool editing = record.has_value();
    QPointer<DNSView> self(this);
    // Saving goes to replaceRecord for an edit and to addRecord for a new record. The guarded
    // pointer becomes null when the view is destroyed, so a save that comes after that does
    // nothing.
    DNSRecordEditorSheet::SaveAction onSave = [self, editing](const dns::DNSRecord& saved) {
        if (!self)
            return;
        if (editing)
            self->m_actions.replaceRecord(saved);
        else
            self->m_actions.addRecord(saved);
    };
    auto* sheet = new DNSRecordEditorSheet(std::move(record), std::move(onSave), m_lang, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // finished comes for a saved and for a cancelled sheet alike, so the editing state is cleared
    // either way.
    connect(sheet, &QDialog::finished, this, [this, editing] {
        if (editing)
            m_editingRecord.reset();
        else
            m_showAddSheet = false;
    });
    // The sheet is modal but does not block here: the method returns while it is open, which is
    // why the results are handled in the two callbacks.
    sheet->open();
}
