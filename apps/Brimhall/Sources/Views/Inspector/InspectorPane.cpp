/*
 * Turns the store's current selection into one inspector widget and replaces that widget whenever
 * something it may show changes. Store and language signals lead to a scheduled rebuild, which
 * picks an inspector by the kind of selection and looks the object up by id. When nothing is
 * selected or the lookup finds nothing, the section's empty state takes its place. Inspectors are
 * never updated in place, so the pane remembers a key of the last object shown to decide whether
 * the scroll position carries over. The header stays for the life of the pane and is retranslated
 * separately.
 */
#include "Views/Inspector/InspectorPane.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/Divider.h"
#include "Views/Inspector/ComputerInspector.h"
#include "Views/Inspector/DirectoryGroupInspector.h"
#include "Views/Inspector/DirectoryUserInspector.h"
#include "Views/Inspector/FileInspectorPlaceholder.h"
#include "Views/Inspector/LUNInspector.h"
#include "Views/Inspector/LogInspector.h"
#include "Views/Inspector/SANSummaryInspector.h"
#include "Views/Inspector/VolumeInspector.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// The sections without a symbol of their own are listed instead of caught by a default label,
// which lets a compiler that checks enum switches point out a newly added section. They leave the
// switch and share the symbol returned at the end.
QString InspectorPane::emptySymbol(SANAsset asset) {
    switch (asset) {
    case SANAsset::logs:
        return QStringLiteral("list.bullet.rectangle");
    case SANAsset::volumes:
        return QStringLiteral("externaldrive");
    case SANAsset::luns:
        return QStringLiteral("internaldrive");
    case SANAsset::computers:
        return QStringLiteral("desktopcomputer");
    case SANAsset::openDirectory:
        return QStringLiteral("person.2");
    case SANAsset::fileManagement:
        return QStringLiteral("folder");
    case SANAsset::overview:
    case SANAsset::quotas:
    case SANAsset::dns:
        break;
    }
    return QStringLiteral("sidebar.trailing");
}

// Returns a translation key, not text; the caller translates it. It groups the sections as
// emptySymbol does, so a section with its own symbol also has its own message.
QString InspectorPane::emptyMessageKey(SANAsset asset) {
    switch (asset) {
    case SANAsset::logs:
        return QStringLiteral("inspector.empty.logs");
    case SANAsset::volumes:
        return QStringLiteral("inspector.empty.volumes");
    case SANAsset::luns:
        return QStringLiteral("inspector.empty.luns");
    case SANAsset::computers:
        return QStringLiteral("inspector.empty.computers");
    case SANAsset::openDirectory:
        return QStringLiteral("inspector.empty.od");
    case SANAsset::fileManagement:
        return QStringLiteral("inspector.empty.files");
    case SANAsset::overview:
    case SANAsset::quotas:
    case SANAsset::dns:
        break;
    }
    return QStringLiteral("inspector.empty.default");
}

InspectorPane::InspectorPane(RadaVuvod* store, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_store(store), m_lang(lang) {
    setObjectName(QStringLiteral("inspectorPane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(14, 12, 14, 12);
    auto* title = new QLabel(lang->t(QStringLiteral("inspector.title")), header);
    title->setObjectName(QStringLiteral("inspectorTitle"));
    title->setFont(TextStyles::font(TextStyles::Style::headline));
    headerRow->addWidget(title);
    headerRow->addStretch(1);
    auto* close = new QToolButton(header);
    close->setObjectName(QStringLiteral("inspectorClose"));
    close->setAutoRaise(true);
    close->setIcon(SymbolIcons::tintedIcon(QStringLiteral("xmark.circle.fill"), 16, SystemColors::secondaryLabel()));
    close->setIconSize(QSize(16, 16));
    close->setCursor(Qt::PointingHandCursor);
    // Padded, so its focus ring lies around the symbol rather than on it.
    close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 4px; }"));
    // Only the store's flag is changed here; the pane does not hide itself.
    connect(close, &QToolButton::clicked, this, [this] { m_store->input().setShowInspector(false); });
    headerRow->addWidget(close);
    column->addWidget(header);

    column->addWidget(Divider::horizontal(this));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("inspectorScroll"));
    // The content follows the viewport's width, so long text wraps. This goes with the horizontal
    // scroll bar being off: content wider than the pane could not be reached.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Leaves the viewport unpainted, so the translucent background drawn in paintEvent shows
    // through.
    m_scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);

    // Every change the column could show: selection, section, the collections looked up, and the language.
    for (auto signal : {&RadaVuvod::inspectorSelectionChanged, &RadaVuvod::selectedAssetChanged,
                        &RadaVuvod::volumesChanged, &RadaVuvod::lunsChanged, &RadaVuvod::computersChanged,
                        &RadaVuvod::logsChanged, &RadaVuvod::directoryUsersChanged, &RadaVuvod::directoryGroupsChanged,
                        &RadaVuvod::sanChanged, &RadaVuvod::hostNameChanged, &RadaVuvod::deploymentChanged,
                        &RadaVuvod::isBusyChanged, &RadaVuvod::dirAdminAccountChanged})
        connect(store, signal, this, &InspectorPane::scheduleRebuild);
    // The header is outside the rebuilt area, so its title is set here; the inspector below gets
    // its new language by being built again.
    connect(lang, &LanguageManager::languageChanged, this, [this, title] {
        title->setText(m_lang->t(QStringLiteral("inspector.title")));
        scheduleRebuild();
    });
    // Called directly rather than scheduled, so content() already points to a widget when the
    // constructor returns. The remembered key is still empty and no real key is, so this first
    // build starts at the top.
    rebuild();
}

// Fills the whole pane with the control background at 0.55 opacity. The viewport and the content
// holder must keep their own fill off, or they would cover it.
void InspectorPane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), SystemColors::withOpacity(SystemColors::controlBackground(), 0.55));
}

// A key of section, selection kind and object id, joined as section, hyphen, kind number, then the
// id without braces. With no id the key ends after the kind number. Since the section is part of
// it, the same object seen from another section counts as another one and starts at the top.
QString InspectorPane::identity() const {
    const InspectorSelection selection = m_store->inspectorSelection();
    const auto id = selection.id();
    return rawValue(m_store->selectedAsset()) + QLatin1Char('-') + QString::number(int(selection.kind())) +
           (id ? id->toString(QUuid::WithoutBraces) : QString());
}

void InspectorPane::scheduleRebuild() {
    // A refresh replaces several collections in a row; they are shown together.
    m_rebuildSoon.request();
}

// Reads the scroll position first, then builds the new content and swaps it in. The order matters,
// because replacing the scroll area's widget loses the old range. Pointers obtained earlier from
// content() are no longer valid afterwards.
void InspectorPane::rebuild() {
    const QString identity = this->identity();
    // The same object keeps its scroll position; another one starts at the top.
    const bool sameObject = identity == m_identity;
    const int scrollValue = m_scroll->verticalScrollBar()->value();
    m_identity = identity;

    // Created without a parent; the scroll area takes ownership when the holder is set as its
    // widget.
    auto* holder = new QWidget;
    holder->setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(14, 14, 14, 14);
    m_content = makeInspector();
    layout->addWidget(m_content);
    // Takes up the height left under a short inspector, so its sections stay together at the top.
    layout->addStretch(1);
    // The old content goes with the scroll area's previous widget.
    m_scroll->setWidget(holder);
    // QScrollArea::setWidget switches the widget's background fill on, so it has to be switched
    // off again after that call.
    holder->setAutoFillBackground(false);
    if (sameObject) {
        QPointer<QScrollArea> scroll(m_scroll);
        // Waits for the next turn of the event loop, when the new content can be laid out and the
        // scroll bar knows its range. Set right away, a value of 300 could be clamped to a range
        // still too short. If the new content is shorter than before, the bar stops at its end.
        QTimer::singleShot(0, this, [scroll, scrollValue] {
            if (scroll)
                scroll->verticalScrollBar()->setValue(scrollValue);
        });
    }
}

// Returns a widget without a parent, which the caller's layout adopts. It never returns null: a
// kind whose lookup fails breaks out of the switch and ends at the empty state, as when an object
// is deleted while selected.
QWidget* InspectorPane::makeInspector() {
    const InspectorSelection selection = m_store->inspectorSelection();
    using Kind = InspectorSelection::Kind;
    // A selection without an id becomes a null id here, so the lookups below need no separate
    // check.
    const QUuid id = selection.id().value_or(QUuid());
    switch (selection.kind()) {
    case Kind::none:
        break;
    case Kind::volume:
        if (const auto volume = m_store->volume(id))
            return new VolumeInspector(m_lang, *volume);
        break;
    case Kind::lun:
        if (const auto lun = m_store->lun(id))
            return new LUNInspector(m_store, m_lang, *lun);
        break;
    case Kind::computer:
        if (const auto computer = m_store->computer(id))
            return new ComputerInspector(m_lang, *computer);
        break;
    case Kind::directoryUser:
        if (const auto user = m_store->directoryUser(id))
            return new DirectoryUserInspector(m_store, m_lang, *user);
        break;
    case Kind::directoryGroup:
        if (const auto group = m_store->directoryGroup(id))
            return new DirectoryGroupInspector(m_store, m_lang, *group);
        break;
    case Kind::log:
        if (const auto entry = m_store->log(id))
            return new LogInspector(m_store, m_lang, *entry);
        break;
    // The placeholder shows nothing about the particular file, so no lookup is made and this case
    // cannot fall back to the empty state.
    case Kind::file:
        return new FileInspectorPlaceholder(m_lang);
    }
    return contextualEmptyInspector();
}

QWidget* InspectorPane::contextualEmptyInspector() {
    const SANAsset asset = m_store->selectedAsset();
    // The Overview returns before the placeholder is built, so emptySymbol and emptyMessageKey are
    // not asked about it here.
    if (asset == SANAsset::overview)
        return new SANSummaryInspector(m_store, m_lang);
    auto* placeholder = new QWidget;
    placeholder->setObjectName(QStringLiteral("inspectorEmptyState"));
    auto* column = new QVBoxLayout(placeholder);
    column->setContentsMargins(0, 40, 0, 0);
    column->setSpacing(10);
    auto* symbol = new SymbolImage(
        emptySymbol(asset), 32, [] { return SystemColors::secondaryLabel(); }, placeholder);
    symbol->setObjectName(QStringLiteral("inspectorEmptySymbol"));
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* heading = new QLabel(m_lang->t(QStringLiteral("inspector.none")), placeholder);
    heading->setObjectName(QStringLiteral("inspectorEmptyTitle"));
    heading->setFont(TextStyles::font(TextStyles::Style::headline));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto* message = new ThemedLabel(
        m_lang->t(emptyMessageKey(asset)), TextStyles::font(TextStyles::Style::caption),
        [] { return SystemColors::secondaryLabel(); }, placeholder);
    message->setObjectName(QStringLiteral("inspectorEmptyMessage"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    column->addWidget(message);
    return placeholder;
}
