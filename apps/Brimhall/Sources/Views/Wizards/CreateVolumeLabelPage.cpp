/*
 * Presents the draft's labelling choice and a read-only table of the labels that result. The draft
 * is const here: the checkbox and the prefix field emit signals, and the owner is left to change
 * the draft and call the public methods so that the widgets follow. The table is filled by refresh
 * alone, so it has no rows after construction.
 */
#include "Views/Wizards/CreateVolumeLabelPage.h"

#include "Localization/LanguageManager.h"
#include "Store/CreateVolumeDraft.h"
#include "Views/Components/ByteCountText.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

CreateVolumeLabelPage::CreateVolumeLabelPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent)
    : QWidget(parent), m_draft(draft) {
    setObjectName(QStringLiteral("wizardPage.labelLUNs"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    m_autoLabelToggle = new QCheckBox(lang->t(QStringLiteral("wiz.vol.autoLabel")), this);
    m_autoLabelToggle->setObjectName(QStringLiteral("wizardAutoLabel"));
    m_autoLabelToggle->setChecked(draft->autoLabel());
    column->addWidget(m_autoLabelToggle);
    m_prefixField = new QLineEdit(draft->labelPrefix(), this);
    m_prefixField->setObjectName(QStringLiteral("wizardLabelPrefix"));
    m_prefixField->setPlaceholderText(lang->t(QStringLiteral("wiz.prefix")));
    m_prefixField->setMaximumWidth(240);
    m_prefixField->setEnabled(draft->autoLabel());
    column->addWidget(m_prefixField);
    // The labelling's own refusal of the labels this prefix gives, shown while it is typed.
    m_prefixError = WizardPageParts::refusalLabel(QStringLiteral("wizardPrefixError"), this);
    column->addWidget(m_prefixError);
    column->addWidget(WizardPageParts::secondaryText(lang->t(QStringLiteral("wiz.vol.autoLabelHint")),
                                                     TextStyles::Style::caption, this));

    // Starts without rows. The order of the four columns must match the list of cells that refresh
    // builds.
    m_labelModel = new QStandardItemModel(0, 4, this);
    m_labelModel->setHorizontalHeaderLabels(
        {lang->t(QStringLiteral("wiz.vol.col.label")), lang->t(QStringLiteral("wiz.vol.col.size")),
         lang->t(QStringLiteral("wiz.vol.col.device")), lang->t(QStringLiteral("wiz.vol.col.wwn"))});
    auto* table = new QTableView(this);
    table->setObjectName(QStringLiteral("wizardLabelTable"));
    table->setModel(m_labelModel);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A preview to read, not to edit: Tab goes on to the buttons instead of walking its cells.
    table->setTabKeyNavigation(false);
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    // A label still to be written says when it would be; the column is as wide as that text, on one line.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->setWordWrap(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    column->addWidget(table, 1);

    // Connected after the starting values are set, so building the page emits neither signal.
    connect(m_autoLabelToggle, &QCheckBox::toggled, this, &CreateVolumeLabelPage::autoLabelToggled);
    // textEdited reports only the user's typing, unlike textChanged, so the setText in syncFields
    // does not come back as an edit.
    connect(m_prefixField, &QLineEdit::textEdited, this, &CreateVolumeLabelPage::prefixEdited);
}

void CreateVolumeLabelPage::syncFields() {
    // If the box differs from the draft, this emits autoLabelToggled with the value the draft
    // already holds, so the receiver must put up with a repeat.
    m_autoLabelToggle->setChecked(m_draft->autoLabel());
    m_prefixField->setEnabled(m_draft->autoLabel());
    // Written only when different, because setText moves the cursor to the end and would disturb
    // typing in the middle of the prefix.
    if (m_prefixField->text() != m_draft->labelPrefix())
        m_prefixField->setText(m_draft->labelPrefix());
}

void CreateVolumeLabelPage::showRefusal() {
    const std::optional<UiText> refusal = m_draft->prefixRefusal();
    m_prefixError->setText(refusal.value_or(UiText()).render());
    m_prefixError->setVisible(refusal.has_value());
}

void CreateVolumeLabelPage::refresh() {
    const QList<CreateVolumeDraft::LabelStepRow> rows = m_draft->labelStepRows();
    // Going from five LUNs to three drops the last two rows here. In the rows that remain, setItem
    // below replaces the old items, which the model owns and deletes.
    m_labelModel->setRowCount(int(rows.size()));
    const QFont mono = TextStyles::font(TextStyles::Style::caption, std::nullopt, TextStyles::Design::monospaced);
    for (int row = 0; row < rows.size(); ++row) {
        const XsanLUN& lun = rows.at(row).lun;
        const QStringList cells{rows.at(row).label, ByteCountText::format(lun.size), lun.devicePath, lun.wwn};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QStandardItem(cells.at(c));
            // Columns 2 and 3, the device path and the WWN, get the monospaced font; the label and
            // the size keep the table's own.
            if (c >= 2)
                item->setFont(mono);
            m_labelModel->setItem(row, c, item);
        }
    }
}
