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

#include <QHash>
#include <QVBoxLayout>

namespace {

// The role and state words of the SAN configuration are states, not names: each known one reads in the interface
// language, and any other is shown as the file has it.
QVariant localizedWord(const QVariant& argument) {
    static const QHash<QString, const char*> words = {
        {QStringLiteral("CONTROLLER"), "deploy.word.controller"}, {QStringLiteral("CLIENT"), "deploy.word.client"},
        {QStringLiteral("RUNNING"), "deploy.word.running"},       {QStringLiteral("STOPPED"), "deploy.word.stopped"},
        {QStringLiteral("STARTING"), "deploy.word.starting"},     {QStringLiteral("STOPPING"), "deploy.word.stopping"},
    };
    QString word = argument.toString();
    if (argument.canConvert<UiText>()) {
        const UiText text = argument.value<UiText>();
        if (!text.isRaw())
            return argument;
        word = text.render(AppLanguage::english);
    }
    if (const auto key = words.constFind(word.trimmed().toUpper()); key != words.constEnd())
        return QVariant::fromValue(UiText(key.value()));
    return argument;
}

} // namespace

QString SANSummaryInspector::localizedDeploymentDetail(const UiText& detail, const LanguageManager& lang) {
    if (detail.isEmpty())
        return kDash;
    if (detail.key() == QLatin1String("deploy.roleState")) {
        QVariantList words;
        for (const QVariant& argument : detail.arguments())
            words.append(localizedWord(argument));
        return UiText::fromKey(detail.key(), words).render(lang.language());
    }
    return detail.render(lang.language());
}

SANSummaryInspector::SANSummaryInspector(RadaVuvod* store, LanguageManager* lang, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sanSummaryInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };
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
    sanSection->addRow(t("inspector.registeredSAN"), deployment.listedSanName.value_or(t("inspector.noneValue")));
    sanSection->addRow(t("inspector.mdsDetail"), localizedDeploymentDetail(deployment.mdsDetail, *lang));
    sanSection->addRow(t("inspector.admin"), san.adminName);
    sanSection->addRow(t("inspector.metaNet"), san.metadataNetwork);
    column->addWidget(sanSection);

    auto* odSection = new InspectorSection(t("inspector.section.od"), this);
    odSection->addRow(t("inspector.status"), deployment.odChipTitle().render(lang->language()));
    odSection->addRow(t("inspector.detail"), localizedDeploymentDetail(deployment.odDetail, *lang));
    odSection->addRow(t("inspector.home"), san.odMaster);
    odSection->addRow(t("inspector.searchPath"), san.odSearchPath);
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
