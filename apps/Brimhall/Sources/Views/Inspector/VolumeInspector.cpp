/*
 * Turns one volume into a header with a status light and four sections: status, capacity, settings
 * and pools. The constructor reads the volume it is given and keeps no reference to it, so the
 * widget shows the volume as it was then and has to be built again to show a change. poolEntry
 * makes the line for one storage pool, and blockSizeText is static so that the same wording can be
 * had without an inspector.
 */
#include "Views/Inspector/VolumeInspector.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Localization/UiText.h"
#include "Theme/CapacityBar.h"
#include "Theme/StatusLight.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Components/StatusLights.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Builds one pool's line: a symbol on the left, the name over a caption on the right. The widgets
// are children of the entry and the entry is a child of the given parent, so they are deleted with
// it.
QWidget* poolEntry(const StoragePool& pool, LanguageManager* lang, QWidget* parent) {
    auto* entry = new QWidget(parent);
    entry->setObjectName(QStringLiteral("volumeInspectorPool"));
    auto* row = new QHBoxLayout(entry);
    row->setContentsMargins(0, 2, 0, 2);
    // This one test picks both the colour and the symbol, so the two kinds of pool differ in shape
    // as well as in tone.
    const bool meta = isMetadataPool(pool);
    const QColor tone = meta ? QColor::fromRgbF(0.55f, 0.35f, 0.85f) : QColor::fromRgbF(0.95f, 0.55f, 0.15f);
    auto* symbol = new SymbolImage(
        meta ? QStringLiteral("cylinder.split.1x2.fill") : QStringLiteral("square.stack.3d.up.fill"), 16, tone, entry);
    symbol->setObjectName(QStringLiteral("volumeInspectorPoolSymbol"));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    auto* name = new QLabel(pool.name, entry);
    // The name is data, so it is set as plain text; QLabel would otherwise guess the format and
    // could read a name with tags in it as markup.
    name->setTextFormat(Qt::PlainText);
    name->setFont(TextStyles::font(TextStyles::Style::callout, QFont::Medium));
    text->addWidget(name);
    // The number of LUNs goes in twice: to t() along with the key, and as the argument that
    // format() puts into the text it gets back.
    auto* detail = new ThemedLabel(
        L10nFormat::format(lang->t(QStringLiteral("insp.poolLUNCount"), pool.lunIDs.size()), qint64(pool.lunIDs.size()),
                           ByteCountText::formatOf(pool.capacity, pool.capacity)),
        TextStyles::font(TextStyles::Style::caption2), [] { return SystemColors::secondaryLabel(); }, entry);
    detail->setObjectName(QStringLiteral("volumeInspectorPoolDetail"));
    text->addWidget(detail);
    row->addLayout(text, 1);
    return entry;
}

} // namespace

// Integer division drops the remainder: 16384 gives "16 KB", 1536 gives "1 KB" and 512 gives "0
// KB".
QString VolumeInspector::blockSizeText(qint64 blockSize) {
    return QString::number(blockSize / 1024) + QStringLiteral(" KB");
}

VolumeInspector::VolumeInspector(LanguageManager* lang, const XsanVolume& volume, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("volumeInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };
    auto onOff = [&](bool on) { return on ? t("insp.on") : t("insp.off"); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new InspectorHeader(new StatusLight(StatusLights::of(volume.state), 9), volume.name, 0, this));

    auto* status = new InspectorSection(t("insp.section.status"), this);
    status->addRow(t("inspector.status"), title(volume.state).render(lang->language()));
    status->addRow(t("insp.ownerMDC"), volume.ownerMDC);
    status->addRow(t("insp.type"), volume.volumeType);
    // The reason is optional, and a volume without one gets no extra line under the status rows.
    if (volume.failureReason) {
        auto* reason = new ThemedLabel(
            volume.failureReason->render(), TextStyles::font(TextStyles::Style::caption),
            [] { return XsanTheme::statusOffline(); }, status);
        reason->setObjectName(QStringLiteral("volumeInspectorFailure"));
        reason->setTextFormat(Qt::PlainText);
        reason->setWordWrap(true);
        reason->setContentsMargins(0, 4, 0, 0);
        status->addWidget(reason);
    }
    column->addWidget(status);

    auto* capacity = new InspectorSection(t("insp.section.capacity"), this);
    auto* barBox = new QWidget;
    auto* barLayout = new QVBoxLayout(barBox);
    barLayout->setContentsMargins(0, 4, 0, 4);
    auto* bar = new CapacityBar(volume.used, volume.capacity, 10, barBox);
    bar->setObjectName(QStringLiteral("volumeInspectorCapacity"));
    barLayout->addWidget(bar);
    capacity->addWidget(barBox);
    // The three amounts are formatted against the same total, the volume's capacity, which is also
    // what the bar above is measured by.
    capacity->addRow(t("insp.totalCap"), ByteCountText::formatOf(volume.capacity, volume.capacity));
    capacity->addRow(t("insp.used"), ByteCountText::formatOf(volume.used, volume.capacity));
    capacity->addRow(t("insp.free"), ByteCountText::formatOf(volume.free, volume.capacity));
    column->addWidget(capacity);

    auto* settings = new InspectorSection(t("insp.section.settings"), this);
    settings->addRow(t("insp.blockSize"), blockSizeText(volume.blockSize));
    settings->addRow(t("insp.allocStrategy"), lang->t(titleKey(volume.allocationStrategy)));
    // Spotlight and ACL are written as they are and not looked up, so these two titles stay the
    // same in each interface language.
    settings->addRow(QStringLiteral("Spotlight"), onOff(volume.spotlightEnabled));
    settings->addRow(QStringLiteral("ACL"), onOff(volume.aclsEnabled));
    settings->addRow(t("insp.caseInsensitive"), volume.caseInsensitive ? t("insp.yes") : t("insp.no"));
    column->addWidget(settings);

    auto* pools = new InspectorSection(t("insp.section.pools"), this);
    pools->setObjectName(QStringLiteral("volumeInspectorPools"));
    // Pools appear in the volume's own order; a volume without pools still gets the section, with
    // no entries in it.
    for (const StoragePool& pool : volume.pools)
        pools->addWidget(poolEntry(pool, lang, pools));
    column->addWidget(pools);
}
