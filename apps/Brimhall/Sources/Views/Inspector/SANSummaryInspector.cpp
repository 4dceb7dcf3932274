/*
 * Lays out a header and three titled sections, one under another, from what the store holds at the
 * moment the widget is made. The constructor does all the work: it copies the SAN's identity and
 * this host's deployment state, turns them into rows of translated text and closes with a hint. It
 * connects to no signal, so a later refresh or a change of language shows once the inspector is
 * built anew.
 */
#include "Views/Inspector/SANSummaryInspector.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Theme/SymbolImage.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/Dash.h"
#include "Views/Components/DirectoryCounts.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QVBoxLayout>

namespace {

// A deployment detail in the interface language; none is a dash.
QString deploymentDetail(const UiText& detail, const LanguageManager& lang) {
    // Emptiness is asked of the UiText itself before it is rendered, so a detail without text
    // becomes the dash and not a blank value.
    return detail.isEmpty() ? kDash : detail.render(lang.language());
}

} // namespace

SANSummaryInspector::SANSummaryInspector(RadaVuvod* store, LanguageManager* lang, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sanSummaryInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };
    // Both are held in local variables, so the header and the rows below are filled from one
    // reading of the store.
    const SANInfo san = store->san();
    const HostDeploymentStatus deployment = store->deployment();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new InspectorHeader(
        new SymbolImage(QStringLiteral("cylinder.split.1x2.fill"), 18, [] { return XsanTheme::accent(); }), san.name, 0,
        this));

    auto* sanSection = new InspectorSection(t("inspector.section.san"), this);
    sanSection->addRow(t("inspector.displayName"), san.name);
    sanSection->addRow(t("inspector.hostname"), store->hostName().isEmpty() ? kDash : store->hostName());
    sanSection->addRow(t("inspector.mds"), deployment.mdsChipTitle().render(lang->language()));
    // A missing name becomes the translated word for none; a listed name is shown as it stands.
    sanSection->addRow(t("inspector.registeredSAN"), deployment.listedSanName.value_or(t("inspector.noneValue")));
    sanSection->addRow(t("inspector.mdsDetail"), deploymentDetail(deployment.mdsDetail, *lang));
    sanSection->addRow(t("inspector.admin"), san.adminName);
    sanSection->addRow(t("inspector.metaNet"), san.metadataNetwork);
    column->addWidget(sanSection);

    auto* odSection = new InspectorSection(t("inspector.section.od"), this);
    odSection->addRow(t("inspector.status"), deployment.odChipTitle().render(lang->language()));
    odSection->addRow(t("inspector.detail"), deploymentDetail(deployment.odDetail, *lang));
    odSection->addRow(t("inspector.home"), san.odMaster);
    odSection->addRow(t("inspector.searchPath"), san.odSearchPath);
    // The directory counts go through DirectoryCounts together with the store, while the summary's
    // counts below are printed as plain numbers, so an empty list there reads 0.
    odSection->addRow(t("inspector.networkUsers"), DirectoryCounts::shown(*store, store->directoryUsers().size()));
    odSection->addRow(t("inspector.groups"), DirectoryCounts::shown(*store, store->directoryGroups().size()));
    column->addWidget(odSection);

    auto* summary = new InspectorSection(t("inspector.section.summary"), this);
    summary->addRow(t("inspector.volumes"), QString::number(store->volumes().size()));
    summary->addRow(t("inspector.luns"), QString::number(store->luns().size()));
    summary->addRow(t("inspector.computers"), QString::number(store->computers().size()));
    column->addWidget(summary);

    auto* hint = new ThemedLabel(
        t("inspector.hint"), TextStyles::font(TextStyles::Style::caption),
        [] { return SystemColors::secondaryLabel(); }, this);
    hint->setObjectName(QStringLiteral("inspectorHint"));
    hint->setWordWrap(true);
    hint->setContentsMargins(0, 4, 0, 0);
    column->addWidget(hint);
}
