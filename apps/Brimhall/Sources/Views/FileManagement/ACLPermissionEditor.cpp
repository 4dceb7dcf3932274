/*
 * Shows one ACL entry of a file node for editing and writes each change at once into the node's
 * entry list in the store. showEntry captures the node and the entry; after that their ids serve
 * as keys, since editedEntry and changeEditedEntry look the live data up again and use the
 * captured copies only where the store no longer has it. The m_syncing flag keeps the filling of
 * the controls from coming back as an edit. Permission titles are set in retranslate, which then
 * lays out the grid again because their widths decide the columns.
 */
#include "Views/FileManagement/ACLPermissionEditor.h"

#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodFileActions.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Views/Components/HeaderRow.h"
#include "Views/FileManagement/FilePaneParts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using FilePaneParts::button;
using FilePaneParts::label;

ACLPermissionEditor::ACLPermissionEditor(RadaVuvod* store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("files.editor"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SystemColors::controlBackground());
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_editTitle = label(QStringLiteral("files.editTitle"),
                        TextStyles::font(TextStyles::Style::subheadline, QFont::DemiBold), SystemColors::label(), this);
    auto* choices = new QWidget(this);
    auto* top = new QHBoxLayout(choices);
    top->setContentsMargins(0, 0, 0, 0);
    m_effectLabel = new QLabel(choices);
    top->addWidget(m_effectLabel);
    // A button group is exclusive by default, so checking Allow unchecks Deny and the reverse;
    // showEntry relies on this.
    auto* effect = new QButtonGroup(this);
    m_editAllow = button(QStringLiteral("files.editAllow"), choices);
    m_editDeny = button(QStringLiteral("files.editDeny"), choices);
    for (QPushButton* b : {m_editAllow, m_editDeny}) {
        b->setCheckable(true);
        b->setMaximumWidth(80);
        effect->addButton(b);
        top->addWidget(b);
    }
    // clicked fires for a user's click but not for setChecked, so showEntry can set these buttons
    // without causing a write.
    connect(m_editAllow, &QPushButton::clicked, this,
            [this] { changeEditedEntry([](ACLEntry& e) { e.allow = true; }); });
    connect(m_editDeny, &QPushButton::clicked, this,
            [this] { changeEditedEntry([](ACLEntry& e) { e.allow = false; }); });
    // Shows where the entry comes from and is never a choice: the writer leaves inherited entries out, so ticking
    // it on an entry of the item itself would delete that entry at the next Apply.
    m_inherited = new QCheckBox(choices);
    m_inherited->setObjectName(QStringLiteral("files.inherited"));
    m_inherited->setEnabled(false);
    top->addWidget(m_inherited);
    // A narrow pane puts the choices under the title rather than cut either.
    column->addWidget(new HeaderRow(m_editTitle, choices, QMargins(), 6, this));

    m_gridHost = new QWidget(this);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(6);
    // Boxes are appended in the order of aclPermissionAllCases. showEntry and retranslate find the
    // permission of box i by that position, so both orders must stay equal.
    for (ACLPermission p : aclPermissionAllCases) {
        auto* box = new QCheckBox(m_gridHost);
        box->setObjectName(QStringLiteral("files.perm.") + rawValue(p));
        box->setFont(TextStyles::font(TextStyles::Style::caption));
        box->setMinimumWidth(120);
        // Unlike clicked, toggled also fires on setChecked, so filling the boxes in showEntry
        // reaches this lambda and is stopped by m_syncing in changeEditedEntry.
        connect(box, &QCheckBox::toggled, this, [this, p](bool on) {
            changeEditedEntry([p, on](ACLEntry& e) {
                if (on)
                    e.permissions.insert(p);
                else
                    e.permissions.remove(p);
            });
        });
        m_permBoxes << box;
    }
    m_gridHost->installEventFilter(this);
    layOutPermissionGrid();
    column->addWidget(m_gridHost);
    m_inheritedNote = label(QStringLiteral("files.inheritedReadOnly"), TextStyles::font(TextStyles::Style::caption),
                            SystemColors::secondaryLabel(), this);
    m_inheritedNote->setWordWrap(true);
    column->addWidget(m_inheritedNote);
}

// Refits the columns when the grid's host changes size. The event is passed on rather than
// consumed, so the host still handles its own resize.
bool ACLPermissionEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_gridHost && event->type() == QEvent::Resize)
        layOutPermissionGrid();
    return QWidget::eventFilter(watched, event);
}

void ACLPermissionEditor::layOutPermissionGrid() {
    // As many columns as the width holds, each as wide as the longest permission title (at least 120 points), so
    // no title is cut in either language.
    int cell = 120;
    for (const QCheckBox* box : std::as_const(m_permBoxes))
        cell = qMax(cell, box->sizeHint().width());
    const int width = m_gridHost->width();
    // n columns need n * cell + (n - 1) * 8 points, so adding one gap to the width lets a plain
    // division give n. With a cell of 120, a width of 248 gives 256 / 128 = 2 columns, while 247
    // gives 1. The lower bound keeps the divisor used below from being zero on a very narrow host.
    const int columns = qBound(1, (width + 8) / (cell + 8), int(m_permBoxes.size()));
    // An unchanged count leaves the grid alone. This also ends the loop in which moving the boxes
    // resizes the host and eventFilter calls back here.
    if (columns == m_gridColumns)
        return;
    m_gridColumns = columns;
    // removeWidget only takes a box out of the layout; it stays a child of the host and keeps its
    // state. The index then gives the new cell: with 3 columns, box 4 goes to row 1, column 1.
    for (QCheckBox* box : m_permBoxes)
        m_grid->removeWidget(box);
    for (int i = 0; i < m_permBoxes.size(); ++i)
        m_grid->addWidget(m_permBoxes[i], i / columns, i % columns, Qt::AlignLeft);
}

// Looks up the node and then the entry by the captured ids, and returns a copy. If the store, the
// node or the entry is gone, the entry captured by showEntry is returned instead.
ACLEntry ACLPermissionEditor::editedEntry() const {
    if (m_store)
        if (const std::optional<FileNode> node = m_store->fileActions()->fileNode(m_editorNode.id))
            for (const ACLEntry& e : node->aclEntries)
                if (e.id == m_editorEntry.id)
                    return e;
    return m_editorEntry;
}

// Applies the change to a copy of the node's current list and hands the whole list back to the
// store, so edits made earlier to other entries are kept. If no entry has the captured id, nothing
// is written.
void ACLPermissionEditor::changeEditedEntry(const std::function<void(ACLEntry&)>& change) {
    if (m_syncing || !m_store)
        return;
    FileNode node = m_store->fileActions()->fileNode(m_editorNode.id).value_or(m_editorNode);
    QList<ACLEntry> entries = node.aclEntries;
    for (ACLEntry& e : entries) {
        if (e.id == m_editorEntry.id) {
            change(e);
            m_store->fileActions()->updateFileACL(node.id, entries);
            return;
        }
    }
}

void ACLPermissionEditor::showEntry(const FileNode& node, const ACLEntry& entry) {
    m_editorNode = node;
    m_editorEntry = entry;
    // editedEntry searches by the two members set just above, so they must be assigned first.
    const ACLEntry shown = editedEntry();
    // An entry the item inherits is written on the folder it comes from; the writer never writes it here, so an
    // edit would be dropped at the next reread.
    const bool readOnly = shown.source && shown.source->inherited;
    // Disabling the host disables the permission boxes inside it too.
    for (QWidget* control : {static_cast<QWidget*>(m_editAllow), static_cast<QWidget*>(m_editDeny), m_gridHost})
        control->setEnabled(!readOnly);
    // Only an inherited entry shows the mark; an entry of the item itself is not offered it.
    m_inherited->setVisible(readOnly);
    m_inheritedNote->setVisible(readOnly);
    // Without the flag, each box that changes state here would write the list to the store
    // although the user changed nothing.
    m_syncing = true;
    // The checked button of an exclusive group ignores setChecked(false). When going from Allow to
    // Deny, the first call therefore does nothing, and the second checks Deny, which unchecks
    // Allow.
    m_editAllow->setChecked(shown.allow);
    m_editDeny->setChecked(!shown.allow);
    m_inherited->setChecked(shown.inherited);
    for (int i = 0; i < m_permBoxes.size(); ++i)
        m_permBoxes[i]->setChecked(shown.permissions.contains(aclPermissionAllCases[size_t(i)]));
    m_syncing = false;
}

void ACLPermissionEditor::retranslate(const LanguageManager& lang) {
    auto t = [&lang](const char* key) { return lang.t(QString::fromUtf8(key)); };
    m_editTitle->setText(t("files.editPerms"));
    m_effectLabel->setText(t("files.effect"));
    m_editAllow->setText(t("files.allow"));
    m_editDeny->setText(t("files.deny"));
    m_inherited->setText(t("files.inherited"));
    m_inheritedNote->setText(t("files.inheritedReadOnly"));
    for (int i = 0; i < m_permBoxes.size(); ++i)
        m_permBoxes[i]->setText(lang.t(titleKey(aclPermissionAllCases[size_t(i)])));
    // The titles decide the column width.
    m_gridColumns = 0;
    layOutPermissionGrid();
}
