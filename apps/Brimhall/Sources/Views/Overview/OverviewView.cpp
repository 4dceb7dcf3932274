/*
 * Builds the whole Overview page from the store's current state and throws it away for a new one
 * whenever that state or the language changes. Store signals only request a rebuild; the rebuild
 * then makes the banner, the action cards, the statistics and the volume cards, each section
 * reading the store for itself. Nothing on the page is updated in place, so no pointer to a child
 * may be kept from one build to the next; only the scroll position is carried over. Clicks go the
 * other way: they change the store's selected section or sheet and leave the rest to whoever
 * follows those.
 */
#include "Views/Overview/OverviewView.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodVolumeActions.h"
#include "Theme/Appearance.h"
#include "Theme/CapacityBar.h"
#include "Theme/Drawing.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/Dash.h"
#include "Views/Components/DirectoryCounts.h"
#include "Views/Overview/HeroBackdrop.h"
#include "Views/Overview/OverviewQuickAction.h"
#include "Views/Overview/StatTile.h"
#include "Views/Overview/VolumeOverviewCard.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using MDS = HostDeploymentStatus::MDSStatus;
using OD = HostDeploymentStatus::ODStatus;

QColor rgb(double r, double g, double b) {
    return QColor::fromRgbF(float(r), float(g), float(b));
}

// The scrolling page; it draws the banner's shadow beneath it.
class OverviewPage : public QWidget {
public:
    using QWidget::QWidget;
    // Set by rebuild() once the banner exists; until then, or after it is deleted, only the ground
    // is painted. The banner's mask cuts off whatever it draws outside its rounded shape, so its
    // shadow has to be painted here, by the parent.
    QPointer<QWidget> banner;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), SystemColors::windowBackground());
        if (banner) {
            const bool dark = Appearance::isDark();
            Drawing::drawShadow(p, QRectF(banner->geometry()), 16, 12, QPointF(0, 5),
                                QColor::fromRgbF(0, 0, 0, dark ? 0.4f : 0.08f));
        }
    }
};

// A banner chip: symbol and text in the tint on a faint capsule of it.
class HeroChip : public QWidget {
public:
    HeroChip(const QString& icon, const QString& text, const QColor& tint, QWidget* parent)
        : QWidget(parent), m_tint(tint) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 5, 10, 5);
        row->setSpacing(6);
        const QFont font = TextStyles::font(TextStyles::Style::caption, QFont::Medium);
        auto* symbol = new SymbolImage(icon, QFontMetrics(font).height(), tint, this);
        symbol->setObjectName(QStringLiteral("heroChipSymbol"));
        row->addWidget(symbol);
        // The text colour is handed over as a function and worked out against the tint at 0.12,
        // the same faint fill that paintEvent() lays under the text. Change the two values
        // together.
        m_label = new ThemedLabel(
            text, font, [tint] { return SystemColors::readable(tint, SystemColors::withOpacity(tint, 0.12)); }, this);
        m_label->setObjectName(QStringLiteral("heroChipText"));
        m_label->setTextFormat(Qt::PlainText);
        row->addWidget(m_label);
        // Maximum keeps a chip at the width of its content when the row has room to spare; the
        // stretch at the end of the row takes that room.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }
    QString text() const { return m_label->text(); }
    QColor tint() const { return m_tint; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        // An opaque capsule: the text reads on the same colour wherever the network behind it moves.
        p.fillPath(Drawing::capsule(r), SystemColors::controlBackground());
        p.fillPath(Drawing::capsule(r), SystemColors::withOpacity(m_tint, 0.12));
        Drawing::strokeInside(p, r, r.height() / 2, SystemColors::withOpacity(m_tint, 0.22), 0.8);
    }

private:
    QColor m_tint;
    QLabel* m_label;
};

// A plain button around a statistics tile: no chrome, the whole tile is the click target.
class TileButton : public QAbstractButton {
public:
    TileButton(QWidget* tile, QWidget* parent) : QAbstractButton(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        // The tile becomes a child of the button and is deleted with it, so the caller hands it
        // over without a parent.
        tile->setParent(this);
        layout->addWidget(tile);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    // QAbstractButton leaves painting to its subclasses, so an override is required; it is empty
    // because the tile inside paints all there is to see.
    void paintEvent(QPaintEvent*) override {}
};

// The quick-action cards in rows: four in the first row and the rest in the second when four fit with their texts
// whole, else as many to a row as do fit, the cards spread evenly over the rows (seven by three: three, two, two) so
// no row is left with a lone card. Every card has the same width, a column's, whichever row it is in.
class QuickActionRows : public QWidget {
public:
    explicit QuickActionRows(QWidget* parent) : QWidget(parent), m_rows(new QVBoxLayout(this)) {
        m_rows->setContentsMargins(0, 0, 0, 0);
        // The cards keep room around themselves for their shadows; the visible gaps stay 12.
        m_rows->setSpacing(0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void addCard(OverviewQuickAction* card) {
        card->setParent(this);
        m_cards.append(card);
        // A new card may be the widest so far and lower the number that fits, so all cards are
        // placed again on each addition. The width may still be provisional here; resizeEvent()
        // corrects the rows once the layout has set the real one.
        place(perRowFor(width()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        // The rows are rebuilt only when the number per row changes; between those points the
        // stretch factors alone widen or narrow the cards.
        if (const int perRow = perRowFor(width()); perRow != m_perRow)
            place(perRow);
    }

private:
    // The largest number up to four whose equal share of the width holds the widest card. With a
    // widest card of 200, a width of 800 gives four, while 799 gives 199 for four and so falls to
    // three. One is the answer even when a single card does not fit; its texts are then elided.
    int perRowFor(int width) const {
        int widest = 0;
        for (const OverviewQuickAction* card : m_cards)
            widest = qMax(widest, card->wholeTextWidth());
        for (int perRow = 4; perRow > 1; --perRow)
            if (width / perRow >= widest)
                return perRow;
        return 1;
    }
    // Empties the rows and fills them anew from m_cards, which keeps the order in which the cards
    // were added. It records the number per row first, as resizeEvent() compares against it.
    void place(int perRow) {
        m_perRow = perRow;
        // takeAt() hands the item to the caller, who must delete it. Each row is emptied before it
        // is deleted; deleting a layout item leaves its widget alone, so the cards live on as
        // children of this widget.
        while (QLayoutItem* item = m_rows->takeAt(0)) {
            if (QLayout* row = item->layout())
                while (QLayoutItem* inner = row->takeAt(0))
                    delete inner;
            delete item;
        }
        const QList<int> counts = rowCounts(int(m_cards.size()), perRow);
        // Runs on across the rows. The counts add up to the number of cards, so the index never
        // passes the end of the list.
        int next = 0;
        for (const int count : counts) {
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            m_rows->addLayout(row);
            for (int i = 0; i < count; ++i)
                row->addWidget(m_cards.at(next++), 1);
            // Every card keeps a column's width, in every row: the places left in a shorter row hold the room of
            // the cards they stand for, so the cards line up in columns rather than widening row by row.
            for (int i = count; i < perRow; ++i)
                row->addStretch(1);
        }
    }

public:
    // How many cards each row holds: four and the rest when four go to a row; else as even as the rows allow, the
    // fuller rows first.
    static QList<int> rowCounts(int cards, int perRow) {
        QList<int> counts;
        // Keeps a zero perRow away from the division below, and no cards means no rows.
        if (cards <= 0 || perRow <= 0)
            return counts;
        // Four to a row are filled up in turn, so seven cards give four and three.
        if (perRow >= 4) {
            for (int left = cards; left > 0; left -= perRow)
                counts << qMin(left, perRow);
            return counts;
        }
        // Rounds up, so five cards at three to a row need (5 + 2) / 3 = 2 rows. Each gets 5 / 2 =
        // 2 cards and the remainder of 1 goes to the first row: three, two.
        const int rows = (cards + perRow - 1) / perRow;
        for (int r = 0; r < rows; ++r)
            counts << cards / rows + (r < cards % rows ? 1 : 0);
        return counts;
    }

private:
    QVBoxLayout* m_rows;
    QList<OverviewQuickAction*> m_cards;
    int m_perRow = 0;
};

// Adaptive columns of at least 260 wide, 12 apart; the cards are laid out again when the column count changes.
class VolumeGrid : public QWidget {
public:
    explicit VolumeGrid(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this)) {
        m_grid->setContentsMargins(0, 0, 0, 0);
        m_grid->setSpacing(12);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    void addCard(QWidget* card) {
        card->setParent(this);
        m_cards.append(card);
        place(columnsFor(width()));
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        const int columns = columnsFor(width());
        // Cards stay in their cells while the count holds; the equal column stretches adapt the
        // widths without a new placement.
        if (columns != m_columns)
            place(columns);
    }

private:
    // n columns need 260 * n + 12 * (n - 1), one gap fewer than columns, so 12 is added before
    // dividing by 272. A width of 532 gives 544 / 272 = 2 columns and 531 gives one. A width below
    // 260 still gets one column, which also keeps place() from dividing by zero.
    static int columnsFor(int width) { return qMax(1, (width + 12) / (260 + 12)); }
    void place(int columns) {
        m_columns = columns;
        // All cards are taken out before the first goes back, so no two share a cell while they
        // move. removeWidget() does not delete the card.
        for (QWidget* card : m_cards)
            m_grid->removeWidget(card);
        // Fills row by row: with three columns the card at index 4 lands in row 1, column 1, both
        // counted from zero.
        for (int i = 0; i < m_cards.size(); ++i)
            m_grid->addWidget(m_cards[i], i / columns, i % columns);
        // A grid column keeps its stretch after its cards have left. Going from three columns to
        // two, the third is set back to 0 here; left at 1 it would still claim a share of the
        // width and the cards would not fill the row.
        for (int c = 0; c < 8; ++c)
            m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    }

    QGridLayout* m_grid;
    QList<QWidget*> m_cards;
    int m_columns = 0;
};

} // namespace

OverviewView::OverviewView(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("overviewView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("overviewScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll bar only when the page is taller than the pane.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    column->addWidget(m_scroll);

    // The signals can stand in one list because their member pointers have the same type; one with
    // other parameters needs a connect() of its own.
    for (auto signal : {&RadaVuvod::sanChanged, &RadaVuvod::hostNameChanged, &RadaVuvod::deploymentChanged,
                        &RadaVuvod::volumesChanged, &RadaVuvod::lunsChanged, &RadaVuvod::computersChanged,
                        &RadaVuvod::directoryUsersChanged, &RadaVuvod::directoryGroupsChanged, &RadaVuvod::logsChanged,
                        &RadaVuvod::lunQueryStatusChanged, &RadaVuvod::directorySourceDescriptionChanged})
        connect(store, signal, this, &OverviewView::scheduleRebuild);
    connect(lang, &LanguageManager::languageChanged, this, &OverviewView::scheduleRebuild);
    // Called directly and not through scheduleRebuild(), so the view already has its page when the
    // constructor returns.
    rebuild();
}

void OverviewView::scheduleRebuild() {
    // A refresh replaces several collections in a row; the page is drawn once for all of them.
    m_rebuildSoon.request();
}

// Replaces the page as a whole. The new page is completed before it is handed to the scroll area,
// which takes ownership of it and deletes the page it held before, with all its cards and their
// connections.
void OverviewView::rebuild() {
    // Read before the swap, since the new page changes the scroll bar's range.
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    auto* page = new OverviewPage;
    page->setObjectName(QStringLiteral("overviewPage"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(22);
    QWidget* banner = heroBanner(page);
    page->banner = banner;
    column->addWidget(banner);
    column->addWidget(quickActions(page));
    column->addWidget(statsRow(page));
    column->addWidget(volumeSection(page));
    // Takes up the spare height when the pane is taller than the page, so the sections stay
    // together at the top.
    column->addStretch(1);
    m_scroll->setWidget(page);
    QPointer<QScrollArea> scroll(m_scroll);
    // Put back in a later turn of the event loop, when the new page can have been laid out and the
    // scroll bar knows its range; set at once, the value could be cut to an outdated range. If the
    // new page is shorter, the scroll bar limits the value to its end. With this view as context
    // the timer does nothing once the view is gone.
    QTimer::singleShot(0, this, [scroll, scrollValue] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrollValue);
    });
}

// Lays out the identity column on the left, which takes all spare width, and the status box on the
// right at its own size. Both store values are copied once at the top, so the labels and chips of
// the identity column agree with each other.
QWidget* OverviewView::heroBanner(QWidget* parent) {
    const SANInfo san = m_store->san();
    const HostDeploymentStatus deployment = m_store->deployment();
    auto* banner = new HeroBackdrop(parent);
    banner->setMinimumHeight(148);
    auto* row = new QHBoxLayout(banner);
    row->setContentsMargins(22, 22, 22, 22);
    row->setSpacing(20);

    auto* identity = new QVBoxLayout;
    identity->setSpacing(8);
    auto* name = new QLabel(san.name, banner);
    name->setObjectName(QStringLiteral("overviewSanName"));
    // Without this, QLabel guesses the format and would read a name containing tags as rich text.
    name->setTextFormat(Qt::PlainText);
    name->setFont(TextStyles::systemFont(28, QFont::DemiBold, TextStyles::Design::rounded));
    identity->addWidget(name);
    // A host name that is not known yet shows as a dash, so the line keeps its place.
    const QString host = m_store->hostName().isEmpty() ? kDash : m_store->hostName();
    auto* hostLine = new ThemedLabel(
        L10nFormat::format(m_lang->t(QStringLiteral("overview.hostname")), host),
        TextStyles::font(TextStyles::Style::callout, std::nullopt, TextStyles::Design::monospaced),
        [] { return SystemColors::withOpacity(SystemColors::label(), 0.85); }, banner);
    hostLine->setObjectName(QStringLiteral("overviewHostname"));
    identity->addWidget(hostLine);
    auto* network = new ThemedLabel(
        L10nFormat::format(m_lang->t(QStringLiteral("overview.metadataNet")), san.metadataNetwork),
        TextStyles::font(TextStyles::Style::callout), [] { return SystemColors::secondaryLabel(); }, banner);
    network->setObjectName(QStringLiteral("overviewMetadataNet"));
    identity->addWidget(network);

    auto* chips = new QHBoxLayout;
    chips->setContentsMargins(0, 4, 0, 0);
    chips->setSpacing(10);
    // Only the controller state counts as good here; every other one gets the warning tint and the
    // crossed seal, while the wording comes from the deployment status itself.
    const bool controller = deployment.mds == MDS::controller;
    QWidget* mdsChip = heroChip(controller ? QStringLiteral("checkmark.seal.fill") : QStringLiteral("xmark.seal.fill"),
                                deployment.mdsChipTitle().render(m_lang->language()),
                                controller ? XsanTheme::statusOnline() : XsanTheme::statusWarning(), banner);
    mdsChip->setObjectName(QStringLiteral("overviewChip.mds"));
    chips->addWidget(mdsChip);
    // A replica serves the directory as well as a master does, so either one turns the chip to the
    // online tint.
    const bool directory = deployment.od == OD::master || deployment.od == OD::replica;
    QWidget* odChip = heroChip(directory ? QStringLiteral("person.3.fill") : QStringLiteral("person.3"),
                               deployment.odChipTitle().render(m_lang->language()),
                               directory ? XsanTheme::statusOnline() : XsanTheme::statusWarning(), banner);
    odChip->setObjectName(QStringLiteral("overviewChip.od"));
    chips->addWidget(odChip);
    // Left out altogether when there is no name, as a chip with a symbol alone would say nothing.
    if (!san.adminName.isEmpty()) {
        QWidget* admin = heroChip(QStringLiteral("person.crop.circle"), san.adminName, XsanTheme::accent(), banner);
        admin->setObjectName(QStringLiteral("overviewChip.admin"));
        chips->addWidget(admin);
    }
    chips->addStretch(1);
    identity->addLayout(chips);
    row->addLayout(identity, 1);

    QWidget* box = statusBox(banner);
    // The box is a bare widget that holds only labels and the bar. The backdrop has to know it to
    // draw the panel behind it and to report its area as clear.
    banner->setStatusBox(box);
    row->addWidget(box, 0, Qt::AlignVCenter);
    return banner;
}

QWidget* OverviewView::heroChip(const QString& icon, const QString& text, const QColor& tint, QWidget* parent) {
    return new HeroChip(icon, text, tint, parent);
}

// Chooses between three contents: a notice that there is no SAN yet, a notice that a controller
// has no volumes, and the capacity summary. The last is also the case for any other deployment
// state with an empty list, where the totals are dashes and the counts are zero.
QWidget* OverviewView::statusBox(QWidget* parent) {
    const HostDeploymentStatus deployment = m_store->deployment();
    const QList<XsanVolume> volumes = m_store->volumes();
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("overviewStatusBox"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto secondary = [] { return SystemColors::secondaryLabel(); };
    auto addLine = [&](const QString& text, const QFont& font, bool primary, int index) {
        auto* label = primary ? new QLabel(text, box) : new ThemedLabel(text, font, secondary, box);
        label->setFont(font);
        label->setObjectName(QStringLiteral("overviewStatusLine%1").arg(index));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        column->addWidget(label, 0, Qt::AlignRight);
        return label;
    };
    const QFont line1 = TextStyles::font(TextStyles::Style::caption, QFont::Medium);
    const QFont line2 = TextStyles::systemFont(26, QFont::DemiBold, TextStyles::Design::rounded);
    const QFont caption2 = TextStyles::font(TextStyles::Style::caption2);
    // Word wrap needs a definite width to break at; 180 matches the capacity bar, so the box is
    // about equally wide in each case. It replaces the alignment set by addLine().
    auto wrapped = [](QLabel* label) {
        label->setWordWrap(true);
        label->setFixedWidth(180);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    };

    if (deployment.mds == MDS::toolsMissing || deployment.mds == MDS::notDeployed) {
        addLine(m_lang->t(QStringLiteral("overview.sanStatus")), line1, false, 1);
        addLine(m_lang->t(QStringLiteral("overview.notCreated")), line2, true, 2);
        wrapped(addLine(m_lang->t(deployment.mds == MDS::toolsMissing ? QStringLiteral("overview.toolsMissing")
                                                                      : QStringLiteral("overview.configureFirst")),
                        caption2, false, 3));
    } else if (deployment.mds == MDS::controller && volumes.isEmpty()) {
        addLine(m_lang->t(QStringLiteral("overview.sanStatus")), line1, false, 1);
        addLine(m_lang->t(QStringLiteral("overview.deployed")), line2, true, 2);
        // The text names the SAN when the deployment status lists a name, and falls back to the
        // general wording otherwise.
        const QString detail =
            deployment.listedSanName
                ? L10nFormat::format(m_lang->t(QStringLiteral("overview.noVolumesNamed")), *deployment.listedSanName)
                : m_lang->t(QStringLiteral("overview.mdsNoVolumes"));
        wrapped(addLine(detail, caption2, false, 3));
    } else {
        // A capacity of zero is one not known yet: the sum counts only the volumes whose capacity is known, and
        // says how many are left out; with none known, the total is not known either.
        quint64 totalCapacity = 0;
        quint64 totalUsed = 0;
        qint64 onlineVolumes = 0;
        qint64 unknownVolumes = 0;
        for (const XsanVolume& v : volumes) {
            if (v.capacity > 0) {
                totalCapacity = saturatingAdd(totalCapacity, v.capacity);
                // Usage is added only together with a known capacity. With volumes of 10 TB
                // holding 4 TB and of unknown size holding 1 TB, the box shows 4 of 10 and one
                // left out; counting the 5 would set usage against a total that lacks its volume.
                totalUsed = saturatingAdd(totalUsed, v.used);
            } else {
                ++unknownVolumes;
            }
            // Apart from the capacity test on purpose of the count: a running volume of unknown
            // capacity is still online.
            if (v.state == VolumeState::online || v.state == VolumeState::started)
                ++onlineVolumes;
        }
        const bool known = totalCapacity > 0;
        addLine(m_lang->t(QStringLiteral("overview.totalCapacity")), line1, false, 1);
        addLine(known ? ByteCountText::format(totalCapacity) : kDash, line2, true, 2);
        // Zero of one draws an empty bar when nothing is known, so the bar is not given a total of
        // zero.
        auto* bar = new CapacityBar(known ? totalUsed : 0, known ? totalCapacity : 1, 8, box);
        bar->setObjectName(QStringLiteral("overviewCapacityBar"));
        bar->setFixedWidth(180);
        column->addWidget(bar, 0, Qt::AlignRight);
        addLine(L10nFormat::format(m_lang->t(QStringLiteral("overview.usedVolumes")),
                                   known ? ByteCountText::format(totalUsed) : kDash, onlineVolumes,
                                   qint64(volumes.size())),
                caption2, false, 4);
        if (unknownVolumes > 0)
            addLine(L10nFormat::format(m_lang->t(QStringLiteral("overview.capacityUnknown"), qint64(volumes.size())),
                                       unknownVolumes, qint64(volumes.size())),
                    caption2, false, 5);
    }
    return box;
}

// Describes the cards in a list and then makes one button from each entry, so a new card needs
// only a new entry. Each action holds a guarded pointer to the store by value and does nothing
// once the store is gone. This view opens no sheet itself; it only asks the store to present one.
QWidget* OverviewView::quickActions(QWidget* parent) {
    const HostDeploymentStatus deployment = m_store->deployment();
    QPointer<RadaVuvod> store(m_store);
    auto t = [this](const char* key) { return m_lang->t(QString::fromUtf8(key)); };
    // name ends up in the object name, as in "quickAction.createVolume"; it is not shown and not
    // translated.
    struct Card {
        const char* name;
        QString title;
        QString subtitle;
        const char* symbol;
        QColor tint;
        std::function<void()> action;
    };
    const QList<Card> cards = {
        {"createVolume", t("overview.qa.createVolume"), t("overview.qa.createVolumeSub"), "externaldrive.badge.plus",
         rgb(0.20, 0.52, 0.92),
         [store] {
             if (store)
                 store->sheets()->present(Sheet::createVolume);
         }},
        {"labelLUN", t("overview.qa.labelLUN"), t("overview.qa.labelLUNSub"), "tag.fill", rgb(0.18, 0.62, 0.55),
         [store] {
             if (store)
                 store->volumeActions()->openLabelLUNSheet({});
         }},
        {"networkUser", t("overview.qa.networkUser"), deployment.odChipTitle().render(m_lang->language()),
         "person.badge.plus", rgb(0.42, 0.38, 0.78),
         [store] {
             // The Users & Groups screen presents the create-user sheet, so its section comes first.
             if (!store)
                 return;
             store->input().setSelectedAsset(SANAsset::openDirectory);
             store->sheets()->present(Sheet::createUser);
         }},
        {"configureSAN", t("overview.qa.configureSAN"),
         deployment.mds == MDS::controller ? t("overview.qa.configureSANSubManage")
                                           : t("overview.qa.configureSANSubDeploy"),
         "slider.horizontal.3", rgb(0.55, 0.42, 0.28),
         [store] {
             if (store)
                 store->sheets()->present(Sheet::configureSAN);
         }},
        {"backupSAN", t("overview.qa.backupSAN"), t("overview.qa.backupSANSub"), "externaldrive.badge.timemachine",
         rgb(0.25, 0.55, 0.78),
         [store] {
             if (store)
                 store->sheets()->present(Sheet::backupSAN);
         }},
        {"backupOD", t("overview.qa.backupOD"), t("overview.qa.backupODSub"), "person.2.badge.key.fill",
         rgb(0.55, 0.38, 0.72),
         [store] {
             if (store)
                 store->sheets()->present(Sheet::backupOD);
         }},
        {"exportProfile", t("overview.qa.exportProfile"), t("overview.qa.exportProfileSub"), "doc.badge.arrow.up",
         rgb(0.20, 0.55, 0.48),
         [store] {
             if (store)
                 store->sheets()->present(Sheet::exportClientProfile);
         }},
    };
    auto* block = new QuickActionRows(parent);
    block->setObjectName(QStringLiteral("overviewQuickActions"));
    for (const Card& c : cards) {
        auto* card =
            new OverviewQuickAction(c.title, c.subtitle, QString::fromLatin1(c.symbol), c.tint, c.action, block);
        card->setObjectName(QStringLiteral("quickAction.") + QString::fromLatin1(c.name));
        // Added in list order, which is also the order on screen from left to right and row by
        // row.
        block->addCard(card);
    }
    return block;
}

// Counts what the tiles show, then wraps each tile in a button that opens the section it stands
// for. A value that was not read yet appears as a dash with its own explanation, so it cannot be
// mistaken for a real zero.
QWidget* OverviewView::statsRow(QWidget* parent) {
    int online = 0, warning = 0, offline = 0;
    const QList<XsanComputer> computers = m_store->computers();
    // A computer in none of the three states counts in the total alone, so the three numbers need
    // not add up to it.
    for (const XsanComputer& c : computers) {
        if (c.status == ComputerStatus::online)
            ++online;
        else if (c.status == ComputerStatus::warning)
            ++warning;
        else if (c.status == ComputerStatus::offline)
            ++offline;
    }
    const QList<XsanLUN> luns = m_store->luns();
    // Two independent counts: a labelled LUN with a warning is in both.
    qint64 labeled = 0, issues = 0;
    for (const XsanLUN& l : luns) {
        if (l.isLabeled)
            ++labeled;
        if (l.hasWarning())
            ++issues;
    }
    // An empty list is a count of zero only once it was read: before the first scan that listed LUNs, and before
    // the directory was read, the counts are not known.
    const bool lunsKnown = !luns.isEmpty() || m_store->lunQueryStatus().kind() == LUNQueryStatus::Kind::ok;
    const QList<DirectoryUser> users = m_store->directoryUsers();
    const QList<DirectoryGroup> groups = m_store->directoryGroups();
    // Decides for users and groups together, so the tile shows both counts or neither.
    const bool directoryKnown = DirectoryCounts::known(*m_store);
    auto t = [this](const char* key) { return m_lang->t(QString::fromUtf8(key)); };
    struct Tile {
        const char* name;
        QString title;
        QString value;
        QString detail;
        const char* symbol;
        SANAsset target;
    };
    const QList<Tile> tiles = {
        {"computers", t("overview.stat.computers"), QString::number(computers.size()),
         L10nFormat::format(t("overview.stat.computersDetail"), online, warning, offline), "desktopcomputer",
         SANAsset::computers},
        {"luns", t("overview.stat.luns"), lunsKnown ? QString::number(luns.size()) : kDash,
         lunsKnown ? L10nFormat::format(m_lang->t(QStringLiteral("overview.stat.lunsDetail"), issues), labeled, issues)
                   : t("overview.stat.lunsUnknown"),
         "internaldrive", SANAsset::luns},
        {"directory", t("overview.stat.directory"), directoryKnown ? QString::number(users.size()) : kDash,
         directoryKnown ? L10nFormat::format(m_lang->t(QStringLiteral("overview.stat.directoryDetail"), groups.size()),
                                             qint64(groups.size()))
                        : t("overview.stat.directoryUnknown"),
         "person.2.crop.square.stack", SANAsset::openDirectory},
        {"logs", t("overview.stat.logs"), QString::number(m_store->alertLogCount()), t("overview.stat.logsDetail"),
         "list.bullet.rectangle", SANAsset::logs},
    };
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("overviewStats"));
    auto* row = new QHBoxLayout(block);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    QPointer<RadaVuvod> store(m_store);
    for (const Tile& tile : tiles) {
        auto* button =
            new TileButton(new StatTile(tile.title, tile.value, tile.detail, QString::fromLatin1(tile.symbol)), block);
        button->setObjectName(QStringLiteral("statTile.") + QString::fromLatin1(tile.name));
        // Copied out so the click handler keeps just this value and no reference into the list,
        // which is gone by the time of a click.
        const SANAsset target = tile.target;
        connect(button, &QAbstractButton::clicked, this, [store, target] {
            if (store)
                store->input().setSelectedAsset(target);
        });
        // Equal stretch shares the spare width evenly among the tiles, whatever the length of
        // their texts.
        row->addWidget(button, 1);
    }
    return block;
}

// Shows the title and the link to the full list even when there are no volumes; the grid below is
// then simply empty.
QWidget* OverviewView::volumeSection(QWidget* parent) {
    auto* block = new QWidget(parent);
    block->setObjectName(QStringLiteral("overviewVolumes"));
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(m_lang->t(QStringLiteral("overview.volumes")), block);
    title->setFont(TextStyles::font(TextStyles::Style::title3, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    auto* viewAll = new QPushButton(m_lang->t(QStringLiteral("overview.viewAll")), block);
    viewAll->setObjectName(QStringLiteral("overviewViewAll"));
    viewAll->setFlat(true);
    viewAll->setCursor(Qt::PointingHandCursor);
    // The colour goes into the style sheet as text, so it is settled here until the next
    // rebuild(). name() gives the #rrggbb form, which carries no alpha.
    viewAll->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; color: %1; }")
                               .arg(SystemColors::readable(XsanTheme::accent()).name()));
    QPointer<RadaVuvod> store(m_store);
    connect(viewAll, &QPushButton::clicked, this, [store] {
        if (store)
            store->input().setSelectedAsset(SANAsset::volumes);
    });
    header->addWidget(viewAll);
    column->addLayout(header);

    auto* grid = new VolumeGrid(block);
    grid->setObjectName(QStringLiteral("overviewVolumeGrid"));
    for (const XsanVolume& volume : m_store->volumes()) {
        // Made without a parent; addCard() below gives it to the grid, which then owns it.
        auto* card = new VolumeOverviewCard(volume, m_lang);
        // The click handler remembers the identifier and not the volume, whose data may have
        // changed by then.
        const QUuid id = volume.id;
        connect(card, &VolumeOverviewCard::clicked, this, [store, id] {
            if (!store)
                return;
            store->input().setSelectedAsset(SANAsset::volumes);
            store->input().setInspectorSelection(InspectorSelection::volume(id));
        });
        grid->addCard(card);
    }
    column->addWidget(grid);
    return block;
}
