/*
 * Fills two form sections from values passed in at construction: the checks on host and network,
 * and a summary of the operation taken from the draft. The draft is read once and not kept, so
 * later changes to it do not reach this page.
 */
#include "Views/Wizards/ConfigureSANPrerequisitesPage.h"

#include "Localization/LanguageManager.h"
#include "Store/ConfigureSANDraft.h"
#include "Views/Components/Dash.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetStyle.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QLabel>
#include <QVBoxLayout>

ConfigureSANPrerequisitesPage::ConfigureSANPrerequisitesPage(const ConfigureSANDraft& draft, LanguageManager* lang,
                                                             const QString& hostName, const QString& metadataNetwork,
                                                             QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = WizardPageParts::formColumn(this);
    auto* checks = new GroupedFormSection(lang->t(QStringLiteral("wiz.san.prereq.title")), this);
    // The row's label is kept so that hostRow() can give callers access to it after construction.
    // An empty name shows a dash in its place.
    m_hostRow =
        checks->addValueRow(lang->t(QStringLiteral("wiz.san.prereq.host")), hostName.isEmpty() ? kDash : hostName);
    m_hostRow->setObjectName(QStringLiteral("prereqHost"));
    // Shown as stored: a network of blanks is shown blank.
    checks
        ->addValueRow(lang->t(QStringLiteral("wiz.san.prereq.metaNet")),
                      metadataNetwork.isEmpty() ? lang->t(QStringLiteral("wiz.san.prereq.metaNetEmpty"))
                                                : metadataNetwork)
        ->setObjectName(QStringLiteral("prereqMetaNet"));
    checks->addRow(SheetStyle::makeCaption(lang->t(QStringLiteral("wiz.san.prereq.body")), this));
    column->addWidget(checks);
    auto* summary = new GroupedFormSection(lang->t(QStringLiteral("wiz.san.opSummary")), this);
    // The summary is the draft's text at this moment, so the page has to be built after the
    // choices it describes have been made.
    QLabel* text = WizardPageParts::secondaryText(draft.operationSummary(), TextStyles::Style::callout, this);
    text->setObjectName(QStringLiteral("operationSummary"));
    summary->addRow(text);
    column->addWidget(summary);
    column->addStretch(1);
}
