/*
 * Draws the navigation column: a header, one row per section and a footer about the SAN and this
 * host. The store holds the selection; clicks and arrow keys write to it, and its change signal
 * brings refreshSelection round to restyle the rows, move the Tab stop and settle the focus.
 * Badges and footer are likewise recomputed from the store when their data changes, and the rows
 * skip a repaint when nothing differs. The layout must be built before the first refresh, because
 * building it fills the row map and creates the footer labels that the refresh methods use.
 */
#include "Views/Main/SidebarView.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/Appearance.h"
#include "Theme/Drawing.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ControlText.h"
#include "Views/Components/Dash.h"
#include "Views/Components/ElidedLabel.h"
#include "Views/Components/LiveText.h"
#include "Views/Components/TolvaneLogo.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using TextStyles::Design;
using TextStyles::Style;

namespace {

// Asked for at each paint, so the rule follows a change of appearance: white at 8 percent in dark
// mode, otherwise the label colour with a factor of 0.06 / 0.85, about 0.07.
QColor dividerColor() {
    return Appearance::isDark() ? QColor::fromRgbF(1, 1, 1, 0.08f)
                                : SystemColors::withOpacity(SystemColors::label(), 0.06 / 0.85);
}

// A 1-point rule inset 14 points on each side.
class SidebarDivider : public QWidget {
public:
    explicit SidebarDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Taking 28 off the width leaves 14 on each side: in a 220-point sidebar the rule runs
        // from 14 to 206.
        p.fillRect(QRect(14, 0, width() - 28, 1), dividerColor());
    }
};

} // namespace

// A small filled circle: online colour when on, else the warning colour.
class StatusDot : public QWidget {
public:
    // The fixed size is the diameter, as the circle fills the whole widget. A new dot is off, and
    // so in the warning colour, until setOn is called.
    StatusDot(int diameter, QWidget* parent) : QWidget(parent) { setFixedSize(diameter, diameter); }
    void setOn(bool on) {
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_on ? XsanTheme::statusOnline() : XsanTheme::statusWarning());
        p.drawEllipse(QRectF(rect()));
    }

private:
    bool m_on = false;
};

// --- SidebarRow -------------------------------------------------------------------------------------------------

SidebarRow::SidebarRow(SANAsset asset, const QString& symbol, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_asset(asset), m_symbol(symbol) {
    // Stored through ControlText, and paintEvent reads it back through the same helper, so a title
    // set in another way could be drawn wrongly.
    ControlText::set(this, title);
    setObjectName(QStringLiteral("sidebarRow.") + rawValue(asset));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Rows start outside the Tab order; refreshSelection opens it to the selected one.
    setFocusPolicy(Qt::NoFocus);
}

void SidebarRow::setSelectedRow(bool selected) {
    // refreshSelection calls this on each row, and the check limits the repaint to the row that
    // lost the selection and the one that gained it.
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

void SidebarRow::setBadge(const std::optional<Badge>& badge) {
    // refreshBadges passes a freshly computed badge to each row at any relevant change; equal
    // values, two empty ones included, cost no repaint.
    if (badge == m_badge)
        return;
    m_badge = badge;
    update();
}

QSize SidebarRow::sizeHint() const {
    // Measured with the semibold font of the selected state, so a row keeps its height when it is
    // selected. A font 17 high gives 17 + 14 = 31; the 16 is a floor for small fonts.
    const QFontMetrics fm(TextStyles::font(Style::callout, QFont::DemiBold));
    return {180, qMax(16, fm.height()) + 14};
}

bool SidebarRow::hitButton(const QPoint& pos) const {
    // Clicks count inside the same rounded shape that the selection fills, so the cut-off corners
    // don't respond.
    return Drawing::roundedRect(rect(), 8).contains(pos);
}

// Paints from the outside in: selection background, symbol at the left, badge at the right, and
// the title last in what is left between them. The badge has to come before the title because it
// decides where the title must end.
void SidebarRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const QColor accent = XsanTheme::accent();
    if (m_selected) {
        p.fillPath(Drawing::roundedRect(r, 8), SystemColors::withOpacity(accent, Appearance::isDark() ? 0.22 : 0.1));
        // The accent bar at the left edge is 3 wide and stops 6 short of the top and bottom: 19
        // high in a row of 31.
        p.fillPath(Drawing::roundedRect(QRectF(0, 6, 3, r.height() - 12), 1.5), accent);
    }

    // Content: symbol in an 18-point frame, 9 apart from the title; badge at the trailing edge.
    qreal x = 10;
    const QColor symbolColor = m_selected ? accent : SystemColors::secondaryLabel();
    const QPixmap pm = SymbolIcons::tinted(m_symbol, 15, symbolColor, devicePixelRatioF());
    if (!pm.isNull()) {
        // The pixmap is made for the screen's pixel ratio, so its size is turned back into points
        // before centring. At ratio 2, a pixmap 30 pixels wide is 15 points and starts 1.5 into
        // the 18-point frame.
        const QSizeF s = QSizeF(pm.size()) / pm.devicePixelRatio();
        p.drawPixmap(QPointF(x + (18 - s.width()) / 2, (r.height() - s.height()) / 2), pm);
    }
    // The step is fixed, so titles line up at 10 + 18 + 9 = 37 whatever the width of the symbol,
    // or without one.
    x += 18 + 9;

    // The right-hand limit for content; a badge moves it further left.
    qreal trailing = r.width() - 8;
    if (m_badge) {
        const bool pill = m_badge->style != Badge::Style::plainCount;
        const QFont f = pill ? TextStyles::font(Style::caption2, QFont::Bold)
                             : TextStyles::font(Style::caption2, std::nullopt, Design::monospaced);
        const QFontMetrics fm(f);
        const qreal tw = fm.horizontalAdvance(m_badge->text);
        // A pill has 6 points of padding on each side. In a row 200 wide, a pill with text 10 wide
        // takes 22 and runs from 170 to 192, which ends the title at 166 and leaves it 129 points
        // from its start at 37.
        const qreal bw = pill ? tw + 12 : tw;
        const qreal bh = fm.height() + (pill ? 2 : 0);
        const QRectF br(trailing - bw, (r.height() - bh) / 2, bw, bh);
        if (pill) {
            const QColor c = m_badge->style == Badge::Style::warningPill
                                 ? SystemColors::withOpacity(XsanTheme::statusWarning(), 0.18)
                                 : SystemColors::withOpacity(XsanTheme::statusOffline(), 0.16);
            p.fillPath(Drawing::capsule(br), c);
            // The text colour is chosen against the pill's tint, so it has to be set after the
            // tint is known.
            p.setPen(SystemColors::readable(SystemColors::secondaryLabel(), c));
        } else {
            p.setPen(SystemColors::tertiaryLabel());
        }
        p.setFont(f);
        p.drawText(br, Qt::AlignCenter, m_badge->text);
        trailing = br.left() - 4;
    }

    QColor titleColor = SystemColors::label();
    // Scales the alpha the colour already has instead of replacing it, so a partly transparent
    // label colour stays so.
    titleColor.setAlphaF(titleColor.alphaF() * (m_selected ? 1.0f : 0.88f));
    const QFont tf = TextStyles::font(Style::callout, m_selected ? QFont::DemiBold : QFont::Normal);
    p.setFont(tf);
    p.setPen(titleColor);
    const QFontMetrics tfm(tf);
    // The width is held at zero or more, as a wide badge in a narrow row could otherwise push the
    // limit to the left of the title's start. The same width is used for shortening the text and
    // for drawing it.
    p.drawText(QRectF(x, 0, qMax<qreal>(0, trailing - x), r.height()), Qt::AlignVCenter | Qt::AlignLeft,
               tfm.elidedText(ControlText::shown(text()), Qt::ElideRight, int(qMax<qreal>(0, trailing - x))));
}

// --- SidebarView ------------------------------------------------------------------------------------------------

SidebarView::SidebarView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("sidebar"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(makeHeader());
    column->addWidget(new SidebarDivider(this));
    // The list alone has a stretch factor, so it takes the spare height and the footer stays at
    // the bottom.
    column->addLayout(makeSectionList(), 1);
    column->addWidget(new SidebarDivider(this));
    column->addSpacing(10);
    column->addLayout(makeFooter());

    connect(store, &RadaVuvod::selectedAssetChanged, this, &SidebarView::refreshSelection);
    // These four lists are what badgeFor counts from; a badge based on other data needs its signal
    // added here.
    for (auto signal :
         {&RadaVuvod::volumesChanged, &RadaVuvod::lunsChanged, &RadaVuvod::computersChanged, &RadaVuvod::logsChanged})
        connect(store, signal, this, &SidebarView::refreshBadges);
    for (auto signal : {&RadaVuvod::sanChanged, &RadaVuvod::hostNameChanged, &RadaVuvod::deploymentChanged})
        connect(store, signal, this, &SidebarView::refreshFooter);
    refreshSelection();
    refreshBadges();
    // The chip titles are rendered for the current language, so a language change has to refill
    // the footer as well as a change of data.
    LiveText::follow(lang, this, [this] { refreshFooter(); });
}

// The logo, the product's name and its tagline.
QLayout* SidebarView::makeHeader() {
    auto* header = new QVBoxLayout;
    header->setContentsMargins(16, 16, 16, 12);
    header->setSpacing(6);
    header->addWidget(new TolvaneLogo(40, this), 0, Qt::AlignHCenter);
    // The name is a fixed string and isn't looked up by key, unlike the tagline below, which
    // follows the language.
    auto* product = new ThemedLabel(
        QStringLiteral("Tolvane"), TextStyles::font(Style::headline, QFont::DemiBold, Design::rounded),
        [] { return SystemColors::label(); }, this);
    product->setAlignment(Qt::AlignHCenter);
    header->addWidget(product);
    auto* tagline = new ThemedLabel(
        m_lang->t(QStringLiteral("brand.tagline")), TextStyles::font(Style::caption2),
        [] { return SystemColors::secondaryLabel(); }, this);
    tagline->setObjectName(QStringLiteral("sidebarTagline"));
    LiveText::label(m_lang, tagline, QStringLiteral("brand.tagline"));
    tagline->setAlignment(Qt::AlignHCenter);
    header->addWidget(tagline);
    return header;
}

// The group's title over one row per section.
QLayout* SidebarView::makeSectionList() {
    LanguageManager* lang = m_lang;
    auto* list = new QVBoxLayout;
    list->setContentsMargins(10, 0, 10, 0);
    list->setSpacing(2);
    auto* group = new ThemedLabel(
        lang->t(QStringLiteral("sidebar.sanResources")), TextStyles::font(Style::caption2, QFont::DemiBold),
        [] { return SystemColors::tertiaryLabel(); }, this);
    group->setObjectName(QStringLiteral("sidebarGroupLabel"));
    LiveText::label(lang, group, QStringLiteral("sidebar.sanResources"));
    group->setContentsMargins(18, 14, 18, 6);
    list->addWidget(group);
    // The rows stand in the order of this array, and eventFilter steps through the same array, so
    // the Down key leads to the row shown beneath.
    for (SANAsset asset : sanAssetAllCases) {
        auto* row = new SidebarRow(asset, symbolName(asset), lang->t(titleKey(asset)), this);
        // A click puts the keyboard in the list, at the row clicked, whatever held it before: the arrow keys go on
        // from there, not from the control that took the focus when the old screen went.
        connect(row, &QAbstractButton::clicked, this, [this, asset] {
            // The store is asked first and the focus moves afterwards, and only if the store now
            // reports this section as selected.
            m_store->input().setSelectedAsset(asset);
            if (SidebarRow* clicked = m_rows.value(asset); clicked && m_store->selectedAsset() == asset)
                clicked->setFocus(Qt::MouseFocusReason);
        });
        // Key presses on a row go through the sidebar's eventFilter first, which needs the whole
        // list to find the neighbour.
        row->installEventFilter(this);
        LiveText::follow(lang, row, [lang, row, asset] { ControlText::set(row, lang->t(titleKey(asset))); });
        list->addWidget(row);
        // The selection, badge and key handling find rows through this map; a row left out of it
        // would be shown but not updated.
        m_rows.insert(asset, row);
    }
    // Takes up the spare height below the rows, so they stay packed at the top.
    list->addStretch(1);
    return list;
}

// The SAN's name and the controller's chip, the host and its metadata network, the directory's chip.
QLayout* SidebarView::makeFooter() {
    auto* footer = new QVBoxLayout;
    footer->setContentsMargins(16, 12, 16, 8);
    footer->setSpacing(8);

    auto* line1 = new QHBoxLayout;
    line1->setSpacing(6);
    // The footer's labels start empty; refreshFooter fills them at a change of data or language.
    m_sanName = new ThemedLabel(
        QString(), TextStyles::font(Style::subheadline, QFont::DemiBold), [] { return SystemColors::label(); }, this);
    m_sanName->setObjectName(QStringLiteral("sidebarSanName"));
    line1->addWidget(m_sanName, 0, Qt::AlignBaseline);
    line1->addSpacing(4);
    line1->addStretch(1);
    m_mdsDot = new StatusDot(6, this);
    m_mdsDot->setObjectName(QStringLiteral("sidebarMdsDot"));
    m_mdsChip = new ThemedLabel(
        QString(), TextStyles::font(Style::caption2), [] { return SystemColors::secondaryLabel(); }, this);
    m_mdsChip->setObjectName(QStringLiteral("sidebarMdsChip"));
    auto* mds = new QHBoxLayout;
    mds->setSpacing(5);
    mds->addWidget(m_mdsDot, 0, Qt::AlignVCenter);
    mds->addWidget(m_mdsChip, 0, Qt::AlignVCenter);
    line1->addLayout(mds);
    footer->addLayout(line1);

    auto* line2 = new QVBoxLayout;
    line2->setSpacing(4);
    const QFont mono = TextStyles::font(Style::caption, std::nullopt, Design::monospaced);
    // A long host name is shortened in the middle, so its start and its end both stay readable;
    // the network line below loses its end instead.
    m_host = new ElidedLabel(
        QString(), mono, [] { return SystemColors::secondaryLabel(); }, Qt::ElideMiddle, this);
    m_host->setObjectName(QStringLiteral("sidebarHostName"));
    m_metaNet = new ElidedLabel(
        QString(), mono, [] { return SystemColors::tertiaryLabel(); }, Qt::ElideRight, this);
    m_metaNet->setObjectName(QStringLiteral("sidebarMetadataNetwork"));
    line2->addWidget(m_host);
    line2->addWidget(m_metaNet);
    footer->addLayout(line2);

    auto* line3 = new QHBoxLayout;
    line3->setSpacing(6);
    m_odChip = new ThemedLabel(
        QString(), TextStyles::font(Style::caption2), [] { return SystemColors::secondaryLabel(); }, this);
    m_odChip->setObjectName(QStringLiteral("sidebarOdChip"));
    m_odDot = new StatusDot(5, this);
    m_odDot->setObjectName(QStringLiteral("sidebarOdDot"));
    line3->addWidget(m_odChip, 0, Qt::AlignVCenter);
    line3->addWidget(m_odDot, 0, Qt::AlignVCenter);
    line3->addStretch(1);
    footer->addLayout(line3);
    return footer;
}

// There is no default branch, so a compiler that checks enum switches can point out a section
// added without a symbol. The empty result is for values outside the listed ones.
QString SidebarView::symbolName(SANAsset asset) {
    switch (asset) {
    case SANAsset::overview:
        return QStringLiteral("square.grid.2x2");
    case SANAsset::logs:
        return QStringLiteral("list.bullet.rectangle");
    case SANAsset::volumes:
        return QStringLiteral("externaldrive.fill.badge.checkmark");
    case SANAsset::quotas:
        return QStringLiteral("gauge.with.dots.needle.33percent");
    case SANAsset::luns:
        return QStringLiteral("internaldrive");
    case SANAsset::computers:
        return QStringLiteral("desktopcomputer");
    case SANAsset::openDirectory:
        return QStringLiteral("person.2.crop.square.stack");
    case SANAsset::fileManagement:
        return QStringLiteral("folder.badge.gearshape");
    case SANAsset::dns:
        return QStringLiteral("network");
    }
    return {};
}

// Works from the store it is given and keeps no state, so it can be called again at any change.
// Problem counts give no badge at zero, while the volumes row shows its total even when that is 0.
std::optional<SidebarRow::Badge> SidebarView::badgeFor(SANAsset asset, const RadaVuvod& store) {
    using Style = SidebarRow::Badge::Style;
    switch (asset) {
    case SANAsset::logs: {
        const int n = store.alertLogCount();
        if (n > 0)
            return SidebarRow::Badge{QString::number(n), Style::warningPill};
        return std::nullopt;
    }
    case SANAsset::volumes:
        return SidebarRow::Badge{QString::number(store.volumes().size()), Style::plainCount};
    case SANAsset::luns: {
        qint64 n = 0;
        // A LUN counts once however many reasons it has. An offline one with a note, one with a
        // warning and a healthy one with a note make 3.
        for (const XsanLUN& lun : store.luns())
            if (lun.status == LUNStatus::warning || lun.status == LUNStatus::offline || lun.note.has_value())
                ++n;
        if (n > 0)
            return SidebarRow::Badge{QString::number(n), Style::warningPill};
        return std::nullopt;
    }
    case SANAsset::computers: {
        qint64 n = 0;
        // Offline computers alone are counted; other states add nothing to the badge.
        for (const XsanComputer& c : store.computers())
            if (c.status == ComputerStatus::offline)
                ++n;
        if (n > 0)
            return SidebarRow::Badge{QString::number(n), Style::offlinePill};
        return std::nullopt;
    }
    // Sections without a badge are listed by name and not left to a default, so that a new section
    // has to be considered here.
    case SANAsset::overview:
    case SANAsset::quotas:
    case SANAsset::openDirectory:
    case SANAsset::fileManagement:
    case SANAsset::dns:
        break;
    }
    return std::nullopt;
}

void SidebarView::refreshSelection() {
    // Read before the policies change: a row that stops being a Tab stop may lose the focus.
    QWidget* focused = window()->focusWidget();
    // Asks the window, not the application, for its focus widget, so the answer holds while the
    // window is in the background. Only focus on one of the rows counts as being in the list.
    const bool hadFocus = focused && std::find(m_rows.cbegin(), m_rows.cend(), focused) != m_rows.cend();
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
        const bool selected = it.key() == m_store->selectedAsset();
        // Each row is set, not just the two that changed, so the result doesn't depend on which
        // row was selected before.
        it.value()->setSelectedRow(selected);
        // The list is one Tab stop, at its selected row; the arrow keys move within it.
        it.value()->setFocusPolicy(selected ? Qt::StrongFocus : Qt::NoFocus);
    }
    // A section chosen elsewhere (a menu, a card) while the list holds the focus: the focus follows the selection
    // rather than staying on a row that is no longer a Tab stop.
    if (SidebarRow* selected = m_rows.value(m_store->selectedAsset());
        hadFocus && selected && window()->focusWidget() != selected)
        selected->setFocus(Qt::OtherFocusReason);
    // A section chosen on its own screen (an Overview card) takes that screen, and its focused control, away: the
    // keyboard goes on from the selected row, not from wherever the window's Tab chain left it.
    QTimer::singleShot(0, this, [this, focusedBefore = QPointer<QWidget>(focused), hadAny = focused != nullptr] {
        // Runs on the next pass of the event loop and looks the selection up again, as it may have
        // moved on. The row takes the focus only if a widget had it before and has since been
        // destroyed; if that widget still exists, or nothing had the focus, the keyboard is left
        // where it is. The timer is tied to the sidebar, so it doesn't fire after the sidebar is
        // gone.
        if (SidebarRow* row = m_rows.value(m_store->selectedAsset()); row && isVisible() && hadAny && !focusedBefore)
            row->setFocus(Qt::OtherFocusReason);
    });
}

// Handles the movement keys for the rows. The selection moves together with the focus, so an arrow
// key opens the neighbouring section straight away, without a further key to confirm.
bool SidebarView::eventFilter(QObject* watched, QEvent* event) {
    auto* row = qobject_cast<SidebarRow*>(watched);
    if (!row || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const QList<SANAsset> order(std::begin(sanAssetAllCases), std::end(sanAssetAllCases));
    const qsizetype at = order.indexOf(row->asset());
    qsizetype next = at;
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Up:
        // The ends don't wrap: Up on the first row gives max(0, -1) = 0, the same row, and Down on
        // the last is held there in the same way.
        next = qMax<qsizetype>(0, at - 1);
        break;
    case Qt::Key_Down:
        next = qMin<qsizetype>(order.size() - 1, at + 1);
        break;
    case Qt::Key_Home:
        next = 0;
        break;
    case Qt::Key_End:
        next = order.size() - 1;
        break;
    default:
        // Other keys go on to the row itself, so the space bar still clicks it as it does other
        // buttons.
        return QWidget::eventFilter(watched, event);
    }
    if (next != at) {
        // The store changes first, so that the row is already the selected one and a Tab stop when
        // it gets the focus.
        m_store->input().setSelectedAsset(order.at(next));
        m_rows.value(order.at(next))->setFocus(Qt::TabFocusReason);
    }
    // The key is used up even when the row didn't change. Passed on at the first or last row, it
    // would reach the button's own arrow handling, which can move the focus out of the list.
    return true;
}

void SidebarView::refreshBadges() {
    // Recomputes the badge of each row whichever list changed; setBadge drops the ones that stay
    // the same.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setBadge(badgeFor(it.key(), *m_store));
}

void SidebarView::refreshFooter() {
    // The SAN data and the deployment are each read once, so the values shown from one of them
    // belong together.
    const SANInfo san = m_store->san();
    m_sanName->setText(san.name.isEmpty() ? QStringLiteral("SAN") : san.name);
    const HostDeploymentStatus deployment = m_store->deployment();
    // Lit for the controller role alone; any other metadata state shows the warning colour, with
    // the chip beside it giving the detail in words.
    m_mdsDot->setOn(deployment.mds == HostDeploymentStatus::MDSStatus::controller);
    m_mdsChip->setText(deployment.mdsChipTitle().render(m_lang->language()));
    const QString host = m_store->hostName();
    // An empty value is shown as a dash, so the line doesn't look blank; the SAN name above falls
    // back to a plain word instead.
    m_host->setText(host.isEmpty() ? kDash : host);
    m_metaNet->setText(san.metadataNetwork.isEmpty() ? kDash : san.metadataNetwork);
    m_odChip->setText(deployment.odChipTitle().render(m_lang->language()));
    // Master and replica both count as on; other directory states leave the dot in the warning
    // colour.
    m_odDot->setOn(deployment.od == HostDeploymentStatus::ODStatus::master ||
                   deployment.od == HostDeploymentStatus::ODStatus::replica);
}

void SidebarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The sidebar paints its own background, with the colour looked up at each paint; unselected
    // rows draw no background, so this shows through them.
    p.fillRect(rect(), SystemColors::controlBackground());
}
