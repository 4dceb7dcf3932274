/*
 * Lays out the ACL of one file node as a column: header, toolbar, entry table, permission editor
 * and footer. Data comes in through showNode(), which fills the labels, sets which buttons are
 * enabled, hands the entries to the table model and opens the editor on the selected entry. What
 * the user does goes out as signals: the toolbar buttons emit requests and a new table selection
 * emits entryChosen(), so the pane itself changes no entries here. The m_syncing flag separates
 * the two directions, keeping selection changes made by the pane from being reported as the
 * user's. Fixed captions are set by retranslate(), texts about the node by showNode().
 */
#include "Views/FileManagement/ACLPane.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/XsanTheme.h"
#include "Views/Components/ColumnSpec.h"
#include "Views/Components/Divider.h"
#include "Views/FileManagement/ACLEntryTableModel.h"
#include "Views/FileManagement/ACLPermissionEditor.h"
#include "Views/FileManagement/FileNameText.h"
#include "Views/FileManagement/FilePaneParts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using FilePaneParts::button;
using FilePaneParts::label;

ACLPane::ACLPane(RadaVuvod* store, LanguageManager* lang, QWidget* parent) : QWidget(parent), m_lang(lang) {
    setObjectName(QStringLiteral("files.aclContent"));
    // The model has to exist before makeEntryList() runs, because the table is attached to it
    // there.
    m_tableModel = new ACLEntryTableModel(lang, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(Divider::horizontal(this));
    m_toolbar = makeToolbar();
    column->addWidget(m_toolbar);
    column->addWidget(Divider::horizontal(this));
    // The entry list alone has a stretch factor, so it takes the spare height and gives it up when
    // the editor opens below.
    column->addWidget(makeEntryList(), 1);
    m_editorDivider = Divider::horizontal(this);
    column->addWidget(m_editorDivider);
    m_editor = new ACLPermissionEditor(store, this);
    column->addWidget(m_editor);
    column->addWidget(Divider::horizontal(this));
    column->addWidget(makeFooter());
}

QWidget* ACLPane::makeHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("files.aclHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 12);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    m_aclTitle = label(QStringLiteral("files.aclTitle"), TextStyles::font(TextStyles::Style::headline),
                       SystemColors::label(), header);
    m_nodeLine = label(QStringLiteral("files.nodeLine"), TextStyles::font(TextStyles::Style::subheadline),
                       SystemColors::secondaryLabel(), header);
    m_pathLine = label(QStringLiteral("files.path"),
                       TextStyles::font(TextStyles::Style::caption2, std::nullopt, TextStyles::Design::monospaced),
                       SystemColors::tertiaryLabel(), header);
    // Lets the user select the path with the mouse to copy it.
    m_pathLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lines->addWidget(m_aclTitle);
    lines->addWidget(m_nodeLine);
    lines->addWidget(m_pathLine);
    row->addLayout(lines, 1);
    m_affinity = label(QStringLiteral("files.affinity"), TextStyles::font(TextStyles::Style::caption, QFont::DemiBold),
                       XsanTheme::accent(), header);
    // The badge background is the accent colour at 12 percent opacity. It is written out as
    // numbers because a style sheet takes text, and QColor::alpha() runs from 0 to 255, a range
    // rgba() in Qt style sheets accepts.
    const QColor fill = SystemColors::withOpacity(XsanTheme::accent(), 0.12);
    m_affinity->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, %4); border-radius: 9px; "
                                             "padding: 4px 8px; }")
                                  .arg(fill.red())
                                  .arg(fill.green())
                                  .arg(fill.blue())
                                  .arg(fill.alpha()));
    row->addWidget(m_affinity, 0, Qt::AlignTop);
    return header;
}

// Adds the heights of the three header lines and the two gaps of 2 between them, without the
// margins of 12 above and below. With font heights of 16, 14 and 12 the result is 46. The gap
// repeats the spacing set in makeHeader(), so both have to change together.
int ACLPane::headerLinesHeight() const {
    return QFontMetrics(m_aclTitle->font()).height() + QFontMetrics(m_nodeLine->font()).height() +
           QFontMetrics(m_pathLine->font()).height() + 2 * 2;
}

QWidget* ACLPane::makeToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(8);
    m_addEntry = button(QStringLiteral("files.addEntry"), bar);
    m_addEntry->setIcon(SymbolIcons::icon(QStringLiteral("plus")));
    connect(m_addEntry, &QPushButton::clicked, this, &ACLPane::addEntryRequested);
    m_delete = button(QStringLiteral("files.delete"), bar);
    m_delete->setIcon(SymbolIcons::icon(QStringLiteral("trash")));
    connect(m_delete, &QPushButton::clicked, this, &ACLPane::deleteRequested);
    m_propagate = button(QStringLiteral("files.propagateChildren"), bar);
    connect(m_propagate, &QPushButton::clicked, this, &ACLPane::propagateRequested);
    m_apply = button(QStringLiteral("files.apply"), bar);
    connect(m_apply, &QPushButton::clicked, this, &ACLPane::applyRequested);
    row->addWidget(m_addEntry);
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_propagate);
    row->addWidget(m_apply);
    return bar;
}

QWidget* ACLPane::makeEntryList() {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(16, 12, 16, 8);
    m_entriesTitle =
        label(QStringLiteral("files.entriesTitle"), TextStyles::font(TextStyles::Style::subheadline, QFont::DemiBold),
              SystemColors::label(), block);
    m_entryCount = label(QStringLiteral("files.entryCount"), TextStyles::font(TextStyles::Style::caption),
                         SystemColors::secondaryLabel(), block);
    headerRow->addWidget(m_entriesTitle);
    headerRow->addStretch(1);
    headerRow->addWidget(m_entryCount);
    column->addLayout(headerRow);
    // This label and the table below share the same place with equal stretch; showNode() makes
    // exactly one of them visible.
    m_noEntries = label(QStringLiteral("files.noEntries"), TextStyles::font(TextStyles::Style::callout),
                        SystemColors::secondaryLabel(), block);
    m_noEntries->setAlignment(Qt::AlignCenter);
    m_noEntries->setWordWrap(true);
    m_noEntries->setContentsMargins(16, 16, 16, 16);
    column->addWidget(m_noEntries, 1);
    m_table = new QTableView(block);
    m_table->setObjectName(QStringLiteral("files.aclTable"));
    // The model must be set before the connection further down, since setModel() gives the view a
    // new selection model and a connection to an earlier one would not follow.
    m_table->setModel(m_tableModel);
    // Single selection of whole rows lets the handler below and showEntries() treat the first
    // selected row as the whole selection.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->setSortingEnabled(false);
    m_table->setShowGrid(false);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setHighlightSections(false);
    ColumnSpecs::attach(m_table, ACLEntryTableModel::kColumns);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // While showEntries() or clear() is at work the selection moves because of the program,
        // and reporting it would send the caller its own choice back.
        if (m_syncing)
            return;
        const QModelIndexList rows = m_table->selectionModel()->selectedRows();
        // An empty selection is reported too, as nullopt, so the listener learns that no entry is
        // chosen any more.
        if (rows.isEmpty())
            emit entryChosen(std::nullopt);
        else
            emit entryChosen(m_tableModel->entries().value(rows.first().row()).id);
    });
    column->addWidget(m_table, 1);
    return block;
}

QWidget* ACLPane::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    const QFont caption = TextStyles::font(TextStyles::Style::caption);
    auto* lock = new QLabel(footer);
    lock->setPixmap(SymbolIcons::tinted(QStringLiteral("lock.doc"), 12, SystemColors::secondaryLabel()));
    auto* posixRow = new QHBoxLayout;
    posixRow->setSpacing(4);
    posixRow->addWidget(lock);
    m_posix = label(QStringLiteral("files.posix"), caption, SystemColors::secondaryLabel(), footer);
    posixRow->addWidget(m_posix);
    row->addLayout(posixRow);
    m_owner = label(QStringLiteral("files.owner"), caption, SystemColors::secondaryLabel(), footer);
    m_group = label(QStringLiteral("files.group"), caption, SystemColors::secondaryLabel(), footer);
    row->addWidget(m_owner);
    row->addWidget(m_group);
    row->addStretch(1);
    m_message = label(QStringLiteral("files.message"), caption, SystemColors::tertiaryLabel(), footer);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Caps the wrapped message at two lines plus 2 pixels, so a long one cannot make the footer
    // grow. With a line spacing of 15 the limit is 32.
    m_message->setMaximumHeight(QFontMetrics(caption).lineSpacing() * 2 + 2);
    row->addWidget(m_message, 1);
    return footer;
}

// Empties the table without emitting entryChosen(). The header, footer, buttons and editor keep
// what they last showed until the next showNode().
void ACLPane::clear() {
    m_syncing = true;
    m_tableModel->setEntries({});
    m_syncing = false;
}

// Brings the table's rows and selection in line with the caller's state, silently. An id that is
// missing from the entries gives row -1 and is handled like no selection.
void ACLPane::showEntries(const QList<ACLEntry>& entries, const std::optional<QUuid>& selected) {
    m_syncing = true;
    m_tableModel->setEntries(entries);
    const int row = selected ? m_tableModel->rowOf(*selected) : -1;
    // Read after setEntries(), because a model reset drops the selection and an earlier reading
    // could hold rows that are gone.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // The selection is left alone when it already matches: nothing selected and nothing wanted, or
    // the one selected row is the wanted one. With row 2 selected, a wanted row 2 does nothing,
    // row 4 moves the selection and -1 clears it.
    if (!((rows.isEmpty() && row < 0) || (rows.size() == 1 && rows.first().row() == row))) {
        // Setting the current index, and not just the selection, makes keyboard movement continue
        // from the chosen row.
        if (row >= 0)
            m_table->selectionModel()->setCurrentIndex(m_tableModel->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else
            m_table->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

// Redraws the pane from the node and the caller's state. The caller passes the selected id and the
// allowed actions each time; the pane does not work them out itself.
void ACLPane::showNode(const FileNode& node, const QString& kind, const std::optional<QUuid>& selected, Offers offers,
                       const QString& message) {
    m_nodeLine->setText(FileNameText::visible(node.name) + QStringLiteral(" · ") + kind);
    m_pathLine->setText(FileNameText::visible(node.absolutePath));
    m_affinity->setVisible(node.affinity.has_value());
    if (node.affinity)
        m_affinity->setText(*node.affinity);

    m_addEntry->setEnabled(offers.addEntry);
    m_delete->setEnabled(offers.deleteEntry);
    m_propagate->setEnabled(offers.propagate);
    m_apply->setEnabled(offers.apply);

    // A list that could not be read is never shown as one with no entries.
    const std::optional<QString> unread =
        node.aclReadFailure
            ? std::optional<QString>(L10nFormat::format(m_lang->t(QStringLiteral("files.aclUnread")),
                                                        node.aclReadFailure->summary().render(m_lang->language())))
            : std::nullopt;
    // A read failure takes the place of the count, since a number would pass for the real length
    // of the list. Otherwise the size is used twice, to look up the text and to fill it in.
    m_entryCount->setText(
        unread ? *unread
               : L10nFormat::format(m_lang->t(QStringLiteral("files.entryCount"), node.aclEntries.size()),
                                    node.aclEntries.size()));
    // Emptiness goes by the entries alone. With a read failure and no entries, the failure text
    // stands in both the count line and the middle of the pane; if there are entries, the table
    // stays visible and the count line alone tells of the failure.
    const bool empty = node.aclEntries.isEmpty();
    m_noEntries->setText(unread ? *unread : m_lang->t(QStringLiteral("files.noEntries")));
    m_noEntries->setVisible(empty);
    m_table->setVisible(!empty);
    showEntries(node.aclEntries, selected);

    // The editor opens only if the selected id is among the node's entries. For an id that has
    // since been removed, the editor and its divider are hidden, matching showEntries(), which
    // clears the table selection in that case.
    std::optional<ACLEntry> entry;
    if (selected)
        for (const ACLEntry& e : node.aclEntries)
            if (e.id == *selected) {
                entry = e;
                break;
            }
    m_editorDivider->setVisible(entry.has_value());
    m_editor->setVisible(entry.has_value());
    if (entry)
        m_editor->showEntry(node, *entry);

    m_posix->setText(QStringLiteral("POSIX ") + node.posixMode);
    m_owner->setText(L10nFormat::format(m_lang->t(QStringLiteral("files.owner")), node.owner));
    m_group->setText(L10nFormat::format(m_lang->t(QStringLiteral("files.group")), node.group));
    m_message->setText(message);
}

// Sets the captions that do not depend on the node and passes the language change on to the editor
// and the table model. The entry count, owner, group and other node texts are written by
// showNode(), so they change language when it next runs.
void ACLPane::retranslate() {
    auto t = [this](const char* key) { return m_lang->t(QString::fromUtf8(key)); };
    m_aclTitle->setText(t("files.aclConfig"));
    m_addEntry->setText(t("files.addEntry"));
    m_delete->setText(t("files.delete"));
    m_propagate->setText(t("files.propagateChildren"));
    m_apply->setText(t("files.apply"));
    m_apply->setToolTip(t("files.applyHelp"));
    m_entriesTitle->setText(t("files.aclEntries"));
    m_noEntries->setText(t("files.noEntries"));
    m_editor->retranslate(*m_lang);
    m_tableModel->retranslate();
}
