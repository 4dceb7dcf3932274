/*
 * Fills the closing page once, in the constructor, from the draft's mode and its list of label and
 * value pairs. Nothing here listens for later changes, so newer answers show only when the page is
 * built again.
 */
#include "Views/Wizards/ConfigureSANSummaryPage.h"

#include "Localization/LanguageManager.h"
#include "Store/ConfigureSANDraft.h"
#include "Views/SheetKit/GroupedFormSection.h"
#include "Views/SheetKit/SheetStyle.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QLabel>
#include <QVBoxLayout>

ConfigureSANSummaryPage::ConfigureSANSummaryPage(const ConfigureSANDraft& draft, LanguageManager* lang, QWidget* parent)
    : QWidget(parent) {
    QVBoxLayout* column = WizardPageParts::formColumn(this);
    const bool create = draft.mode() == ConfigureSANDraft::Mode::createNew;
    auto* rows = new GroupedFormSection(
        lang->t(create ? QStringLiteral("wiz.san.willCreate") : QStringLiteral("wiz.san.willJoin")), this);
    rows->setObjectName(QStringLiteral("summaryRows"));
    const QList<std::pair<QString, QString>> entries = draft.summaryRows();
    // The index goes into the object name, so the first value is summaryValue0 and the third
    // summaryValue2.
    for (int i = 0; i < entries.size(); ++i)
        rows->addValueRow(entries[i].first, entries[i].second)->setObjectName(QStringLiteral("summaryValue%1").arg(i));
    column->addWidget(rows);
    auto* note = new GroupedFormSection(lang->t(QStringLiteral("wiz.san.note")), this);
    note->addRow(SheetStyle::makeCaption(lang->t(QStringLiteral("wiz.san.noteBody")), this));
    column->addWidget(note);
    column->addStretch(1);
}
