/*
 * Fills a column of sections from one computer record, entirely in the constructor. This class
 * keeps neither the record nor the language manager, so the texts stay those of the moment it was
 * built, and new data or another language takes a new inspector. Labels come from the language
 * manager by key; several values are rendered with its current language instead.
 */
#include "Views/Inspector/ComputerInspector.h"

#include "Localization/LanguageManager.h"
#include "Theme/StatusLight.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/StatusLights.h"
#include "Views/Inspector/InspectorHeader.h"
#include "Views/Inspector/InspectorSection.h"

#include <QVBoxLayout>

ComputerInspector::ComputerInspector(LanguageManager* lang, const XsanComputer& computer, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("computerInspector"));
    auto t = [lang](const char* key) { return lang->t(QString::fromUtf8(key)); };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(
        new InspectorHeader(new StatusLight(StatusLights::of(computer.status), 9), computer.name, 2, this));

    // Offline is also the fallback for a status other than online and warning.
    QString statusText = t("insp.offline");
    if (computer.status == ComputerStatus::online)
        statusText = t("insp.online");
    else if (computer.status == ComputerStatus::warning)
        statusText = t("insp.warning");
    auto* role = new InspectorSection(t("insp.section.role"), this);
    role->addRow(t("insp.role"), title(computer.role).render(lang->language()));
    role->addRow(t("inspector.status"), statusText);
    role->addRow(t("insp.authenticated"), computer.authenticated ? t("insp.yes") : t("insp.no"));
    column->addWidget(role);

    // A detail text takes precedence over the flag: with one present, fibreChannelOK is not looked
    // at, even when it is false; without one, the flag picks between the OK and the degraded text.
    QString link;
    if (computer.storageFabricDetail)
        link = computer.storageFabricDetail->render(lang->language());
    else
        link = computer.fibreChannelOK ? t("insp.linkOK") : t("insp.linkDegraded");
    auto* network = new InspectorSection(t("insp.section.network"), this);
    network->addRow(t("insp.publicIP"), computer.address);
    network->addRow(t("insp.metaIP"), computer.metadataAddress);
    network->addRow(t("insp.storageLink"), link);
    column->addWidget(network);

    auto* software = new InspectorSection(t("insp.section.software"), this);
    // Product names, the same in each language, so they have no key.
    software->addRow(QStringLiteral("macOS"), computer.osVersion.render(lang->language()));
    software->addRow(QStringLiteral("Xsan"), computer.xsanVersion.render(lang->language()));
    column->addWidget(software);

    if (computer.note) {
        auto* noteSection = new InspectorSection(t("insp.section.note"), this);
        noteSection->setObjectName(QStringLiteral("computerInspectorNoteSection"));
        auto* note = new ThemedLabel(
            computer.note->render(lang->language()), TextStyles::font(TextStyles::Style::callout),
            [] { return XsanTheme::statusWarning(); }, noteSection);
        note->setObjectName(QStringLiteral("computerInspectorNote"));
        // The note is shown literally, with no markup interpreted.
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        noteSection->addWidget(note);
        column->addWidget(noteSection);
    }
}
