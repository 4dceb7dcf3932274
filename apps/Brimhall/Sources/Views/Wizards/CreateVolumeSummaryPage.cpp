/*
 * Draws the draft's summary as one scrolling grid with two columns. The constructor only prepares
 * an empty content widget and its layout; refresh() clears that layout and builds a new grid from
 * the draft. The page therefore shows the draft as it was at the last refresh(), and its owner has
 * to call that after a change.
 */
#include "Views/Wizards/CreateVolumeSummaryPage.h"

#include "Localization/LanguageManager.h"
#include "Store/CreateVolumeDraft.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

CreateVolumeSummaryPage::CreateVolumeSummaryPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent)
    : QScrollArea(parent), m_draft(draft), m_lang(lang) {
    setObjectName(QStringLiteral("wizardPage.summary"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(this);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(20, 16, 20, 16);
    m_layout->setSpacing(12);
    setWidget(m_content);
}

void CreateVolumeSummaryPage::refresh() {
    WizardPageParts::clearLayout(m_layout);
    const QStringList sections{m_lang->t(QStringLiteral("wiz.vol.section.settings")),
                               m_lang->t(QStringLiteral("wiz.vol.section.pools")),
                               m_lang->t(QStringLiteral("wiz.vol.section.san"))};
    // Rows are matched to the section titles by index, so the draft has to give a group for each
    // title, in the same order.
    const auto rows = m_draft->summaryRows();
    // One grid for all sections, so every value starts at one x.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);
    int line = 0;
    // The line counter runs on across sections. If the first section has two pairs, its headline
    // takes row 0, the pairs rows 1 and 2, the gap row 3, and the next headline row 4.
    for (int s = 0; s < sections.size(); ++s) {
        if (s > 0)
            grid->setRowMinimumHeight(line++, 8);
        grid->addWidget(WizardPageParts::headline(sections.at(s), m_content), line++, 0, 1, 2);
        for (const auto& [label, value] : rows.at(s)) {
            grid->addWidget(WizardPageParts::secondaryText(label, TextStyles::Style::body, m_content), line, 0,
                            Qt::AlignLeft | Qt::AlignTop);
            auto* valueLabel = new QLabel(value, m_content);
            valueLabel->setObjectName(QStringLiteral("wizardSummaryValue"));
            valueLabel->setWordWrap(true);
            grid->addWidget(valueLabel, line++, 1);
        }
    }
    auto* box = new QWidget(m_content);
    box->setObjectName(QStringLiteral("wizardSummaryGrid"));
    box->setLayout(grid);
    m_layout->addWidget(box);
    m_layout->addStretch(1);
}
