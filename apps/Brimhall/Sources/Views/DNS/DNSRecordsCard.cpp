/*
 * Shows the DNS records in a table with buttons to add, seed, edit and delete, and sends each
 * change to DNSActions instead of altering the table itself. updateRecords copies the configured
 * records into the model and has to be called from outside after a change. The selection is
 * remembered by record id, and m_restoringSelection mutes the table's signal while a row is
 * selected again. m_editingRecord links the edit button to makeEditor: set means edit, empty means
 * add, and it is cleared when the sheet finishes.
 */
#include "Views/DNS/DNSRecordsCard.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/DNSActions.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ColumnSpec.h"
#include "Views/DNS/DNSRecordEditorSheet.h"
#include "Views/DNS/DNSRecordsTableModel.h"
#include "Views/SheetKit/SheetFrame.h"
#include "Views/SheetKit/SheetPresenter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <utility>

using namespace DNSCardParts;

namespace {

// The type column's capsule badge.
class TypeBadgeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints in two passes: the style draws the cell with its text emptied, which gives the
    // background and selection, and then the capsule and the text go on top. The text has to be
    // taken from the option before it is cleared.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        const QString text = base.text;
        base.text.clear();
        const QWidget* widget = option.widget;
        widget->style()->drawControl(QStyle::CE_ItemViewItem, &base, p, widget);
        // The font comes from the model's font role, not from the view; without one, the
        // application's default font would be used.
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        const QFontMetrics metrics(font);
        // Starts 6 pixels into the cell and adds 6 on either side of the text and 2 above and
        // below: text 24 wide in a font 14 high gives 36 by 18.
        const QRectF badge(option.rect.left() + 6, option.rect.center().y() - (metrics.height() + 4) / 2.0,
                           metrics.horizontalAdvance(text) + 12, metrics.height() + 4);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(SystemColors::withOpacity(XsanTheme::accent(), 0.12));
        p->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        p->setFont(font);
        // On a selected row the text takes the palette's highlighted colour, to stay readable over
        // the selection.
        p->setPen(option.state & QStyle::State_Selected ? option.palette.highlightedText().color()
                                                        : option.palette.text().color());
        p->drawText(badge, Qt::AlignCenter, text);
        p->restore();
    }
};

} // namespace

// Creates the title and buttons without text; they stay blank until retranslate is called.
DNSRecordsCard::DNSRecordsCard(DNSActions* actions, LanguageManager* lang, QWidget* parent)
    : Card(parent), m_actions(actions), m_lang(lang) {
    setObjectName(QStringLiteral("dnsRecordsCard"));
    QWidget* card = this;
    auto* column = cardColumn(card, 12);

    auto* header = new QHBoxLayout;
    m_recordsTitle = headline(card, QStringLiteral("dnsRecordsTitle"));
    m_addRecord = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), {}, card);
    m_addRecord->setObjectName(QStringLiteral("dnsAddRecord"));
    m_fromSAN = new QPushButton(SymbolIcons::icon(QStringLiteral("arrow.down.doc")), {}, card);
    m_fromSAN->setObjectName(QStringLiteral("dnsFillFromSAN"));
    header->addWidget(m_recordsTitle, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_addRecord, 0, Qt::AlignVCenter);
    header->addWidget(m_fromSAN, 0, Qt::AlignVCenter);
    column->addLayout(header);
    connect(m_addRecord, &QPushButton::clicked, this, &DNSRecordsCard::addRecord);
    connect(m_fromSAN, &QPushButton::clicked, this, &DNSRecordsCard::fillFromSAN);

    m_model = new DNSRecordsTableModel(m_lang, this);
    m_table = new QTableView(card);
    m_table->setObjectName(QStringLiteral("dnsRecordsTable"));
    m_table->setModel(m_model);
    // A view does not take ownership of its delegate, so the table is made its parent to have it
    // deleted.
    m_table->setItemDelegateForColumn(int(DNSRecordsTableModel::Column::type), new TypeBadgeDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at most, matching the single id kept in m_selectedRecordID.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setMinimumHeight(180);
    m_table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    ColumnSpecs::attach(m_table, DNSRecordsTableModel::kColumns);
    column->addWidget(m_table);
    // Has to follow setModel, which gives the table a new selection model; a connection made
    // earlier would miss it.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DNSRecordsCard::tableSelectionChanged);

    auto* footer = new QHBoxLayout;
    m_editSelected = new QPushButton(card);
    m_editSelected->setObjectName(QStringLiteral("dnsEditSelected"));
    m_deleteSelected =
        new QPushButton(SymbolIcons::tintedIcon(QStringLiteral("trash"), 14, XsanTheme::statusOffline()), {}, card);
    m_deleteSelected->setObjectName(QStringLiteral("dnsDeleteSelected"));
    footer->addWidget(m_editSelected, 0, Qt::AlignVCenter);
    footer->addWidget(m_deleteSelected, 0, Qt::AlignVCenter);
    footer->addStretch(1);
    column->addLayout(footer);
    connect(m_editSelected, &QPushButton::clicked, this, &DNSRecordsCard::editSelected);
    connect(m_deleteSelected, &QPushButton::clicked, this, &DNSRecordsCard::deleteSelected);

    m_editor = new SheetPresenter(this, lang,
                                  {{}, {}, [this] { return makeEditor(); }, QStringLiteral("dnsRecordEditorDialog")});
    // Without this reset, adding a record after an edit would open the editor on the record edited
    // before.
    connect(m_editor, &SheetPresenter::finished, this, [this] { m_editingRecord.reset(); });
    updateSelectionButtons();
}

void DNSRecordsCard::retranslate() {
    m_recordsTitle->setText(m_lang->t(QStringLiteral("dns.records")));
    m_addRecord->setText(m_lang->t(QStringLiteral("dns.addRecordBtn")));
    m_fromSAN->setText(m_lang->t(QStringLiteral("dns.fromSANBtn")));
    m_fromSAN->setToolTip(m_lang->t(QStringLiteral("dns.fromSANHelp")));
    m_editSelected->setText(m_lang->t(QStringLiteral("dns.editSelected")));
    m_deleteSelected->setText(m_lang->t(QStringLiteral("dns.deleteSelected")));
}

void DNSRecordsCard::updateRecords() {
    m_model->setRecords(m_actions->config().records);
    // The selection is kept by id; a record that has gone leaves the id selecting nothing.
    m_restoringSelection = true;
    // The id is kept even when its row is not found, so a record that comes back in a later update
    // is selected again.
    if (m_selectedRecordID) {
        const int row = m_model->rowOf(*m_selectedRecordID);
        if (row >= 0)
            m_table->selectRow(row);
    }
    // selectRow emits its signal before returning, so the flag may drop only after it.
    m_restoringSelection = false;
    updateSelectionButtons();
}

void DNSRecordsCard::updateSelectionButtons() {
    // Follows the remembered id, not the table's current rows.
    m_editSelected->setEnabled(m_selectedRecordID.has_value());
    m_deleteSelected->setEnabled(m_selectedRecordID.has_value());
}

void DNSRecordsCard::tableSelectionChanged() {
    if (m_restoringSelection)
        return;
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The table's row is used directly as an index into the model's records, which holds only
    // while the table shows the model itself; a sorting proxy in between would pick the wrong
    // record.
    if (rows.isEmpty())
        m_selectedRecordID.reset();
    else
        m_selectedRecordID = m_model->records()[size_t(rows.first().row())].id;
    updateSelectionButtons();
}

// MARK: seeding

void DNSRecordsCard::fillFromSAN() {
    // With no records of the administrator's own there is nothing to lose, so seeding goes ahead
    // without a question.
    if (m_actions->ownRecordCount() == 0) {
        m_actions->seedFromSAN(true);
        return;
    }
    // The question names the total count, not the count tested above: with 3 own records out of 5,
    // it says 5.
    const int records = int(m_actions->recordCount());
    // The administrator's records are replaced only when they say so.
    auto* box = new QMessageBox(QMessageBox::Question, m_lang->t(QStringLiteral("dns.fromSANConfirmTitle")),
                                L10nFormat::format(m_lang->t(QStringLiteral("dns.fromSANConfirm"), records), records),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("dnsFromSANConfirm"));
    QPushButton* replace =
        box->addButton(m_lang->t(QStringLiteral("dns.fromSANReplace")), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("dnsFromSANReplace"));
    QPushButton* cancel = box->addButton(m_lang->t(QStringLiteral("action.cancel")), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("dnsFromSANCancel"));
    // Return and Escape both land on cancel, so replacing takes a deliberate choice.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    SheetFrame::frameDialog(box);
    // open returns at once and the answer arrives later through the signal, so the box has to
    // delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Passing the card as context ends the connection if the card is destroyed before an answer
    // comes.
    connect(box, &QMessageBox::buttonClicked, this, [this, replace](QAbstractButton* clicked) {
        if (clicked == replace)
            m_actions->seedFromSAN(true);
    });
    box->open();
}

// MARK: records

// One editor at a time: while it is up, its window-modal sheet blocks the buttons that open another.
void DNSRecordsCard::addRecord() {
    // The presenter has a dialog while an editor is up, so a second call does nothing.
    if (m_editor->dialog())
        return;
    m_editor->present();
}

void DNSRecordsCard::editSelected() {
    if (!m_selectedRecordID || m_editor->dialog())
        return;
    // Read afresh by id, so the editor starts from the current values. If the record has gone, no
    // sheet opens.
    if (const std::optional<dns::DNSRecord> record = m_actions->record(*m_selectedRecordID)) {
        // Has to be set before present, because makeEditor reads it to choose between editing and
        // adding.
        m_editingRecord = record;
        m_editor->present();
    }
}

void DNSRecordsCard::deleteSelected() {
    if (!m_selectedRecordID)
        return;
    // The id is copied and the selection forgotten before the delete, so if the delete leads
    // straight to updateRecords, there is no stale id to restore.
    const dns::Uuid id = *m_selectedRecordID;
    m_selectedRecordID.reset();
    m_actions->deleteRecord(id);
    m_table->clearSelection();
    // Clearing the table signals a change only if a row was selected; this call disables the
    // buttons in the other case too.
    updateSelectionButtons();
}

QWidget* DNSRecordsCard::makeEditor() {
    // Captured by value in the callback, so what saving does is fixed when the sheet is built and
    // does not depend on m_editingRecord later.
    const bool editing = m_editingRecord.has_value();
    // Becomes null if the card is destroyed while the sheet is up; a save then does nothing
    // instead of using a dead pointer.
    QPointer<DNSRecordsCard> self(this);
    DNSRecordEditorSheet::SaveAction onSave = [self, editing](const dns::DNSRecord& saved) {
        if (!self)
            return;
        // Replacing works on the saved record alone, since the sheet has kept the edited record's
        // id in it.
        if (editing)
            self->m_actions->replaceRecord(saved);
        else
            self->m_actions->addRecord(saved);
    };
    // The sheet gets its own copy of the record, so clearing m_editingRecord does not affect it.
    return new DNSRecordEditorSheet(m_editingRecord, std::move(onSave), m_lang);
}
