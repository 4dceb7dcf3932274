/*
 * Splits the page between the LUNs still to be placed and one drop target for each affinity tag.
 * Picking, adding, dropping and removing only emit requests; the draft is const here, so a change
 * shows once the receiver has applied it and called refresh. That method rebuilds the available
 * rows, shows or hides the Add buttons and gives the targets their LUNs. During a drag the rows
 * are left alone, and the end of the drag runs refresh again.
 */
#include "Views/Wizards/CreateVolumePoolsPage.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/CreateVolumeDraft.h"
#include "Theme/EmptyStateView.h"
#include "Views/Wizards/CreateVolumeWizardAffinityDropTarget.h"
#include "Views/Wizards/CreateVolumeWizardAvailableLUNRow.h"
#include "Views/Wizards/WizardPageParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

using WizardPageParts::headline;
using WizardPageParts::secondaryText;

CreateVolumePoolsPage::CreateVolumePoolsPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_draft(draft) {
    setObjectName(QStringLiteral("wizardPage.affinities"));
    setChildrenCollapsible(false);
    QWidget* left = buildAvailableColumn(lang);
    QWidget* right = buildPoolsColumn(lang);
    addWidget(left);
    addWidget(right);
    // Equal factors share out a wider window evenly, while the columns' minimum widths of 240 and
    // 320 keep either from being dragged narrower.
    setStretchFactor(0, 1);
    setStretchFactor(1, 1);
}

QWidget* CreateVolumePoolsPage::buildAvailableColumn(LanguageManager* lang) {
    auto* left = new QWidget(this);
    left->setMinimumWidth(240);
    auto* leftColumn = new QVBoxLayout(left);
    // The same 20-point page margin as the other steps, half of it on each side of the split.
    leftColumn->setContentsMargins(20, 20, 10, 20);
    leftColumn->setSpacing(8);
    leftColumn->addWidget(headline(lang->t(QStringLiteral("wiz.vol.availableLUNs")), left));
    m_availableStack = new QStackedWidget(left);
    auto* empty = new EmptyStateView(QStringLiteral("internaldrive"), lang->t(QStringLiteral("wiz.vol.noAssignable")),
                                     lang->t(QStringLiteral("wiz.vol.noAssignableDetail")), m_availableStack);
    empty->setObjectName(QStringLiteral("wizardNoAssignable"));
    auto* scroll = new QScrollArea(m_availableStack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_availableList = new QWidget(scroll);
    m_availableList->setObjectName(QStringLiteral("wizardAvailableList"));
    auto* listColumn = new QVBoxLayout(m_availableList);
    listColumn->setContentsMargins(0, 4, 0, 4);
    listColumn->setSpacing(6);
    // Holds the rows and nothing else, so that clearing it leaves the stretch below in place,
    // which keeps the rows at the top.
    m_availableLayout = new QVBoxLayout;
    m_availableLayout->setSpacing(6);
    listColumn->addLayout(m_availableLayout);
    listColumn->addStretch(1);
    scroll->setWidget(m_availableList);
    // The order counts: rebuildAvailableRows picks index 0 for the placeholder and 1 for the list.
    m_availableStack->addWidget(empty);
    m_availableStack->addWidget(scroll);
    leftColumn->addWidget(m_availableStack, 1);

    m_addButtons = new QWidget(left);
    m_addButtons->setObjectName(QStringLiteral("wizardAddButtons"));
    auto* addRow = new QHBoxLayout(m_addButtons);
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(8);
    for (const CreateVolumeDraft::AffinityTag& tag : CreateVolumeDraft::affinityTags()) {
        auto* add =
            new QPushButton(L10nFormat::format(lang->t(QStringLiteral("wiz.vol.joinTag")), tag.title), m_addButtons);
        add->setObjectName(QStringLiteral("wizardAddTo.") + tag.title);
        // Keeps an Add button that has the focus from becoming a dialog's default button, which
        // Return would press.
        add->setAutoDefault(false);
        // The click comes after the loop has ended, so the lambda holds its own copy of the title
        // and not the loop's reference.
        const QString title = tag.title;
        connect(add, &QPushButton::clicked, this, [this, title] {
            // Directly connected slots run before this returns, so the first row is looked up only
            // after any refresh they made. An empty list leaves the focus alone. The row is also
            // the timer's context, so if it is deleted before the timer fires, the call is
            // dropped.
            emit addSelectedRequested(title);
            // The Add buttons hide with the choice; the focus goes back to the list, not on to Cancel, once the
            // rows built afresh are shown.
            if (QLayoutItem* first = m_availableLayout->itemAt(0); first && first->widget())
                QTimer::singleShot(0, first->widget(),
                                   [row = first->widget()] { row->setFocus(Qt::OtherFocusReason); });
        });
        addRow->addWidget(add);
    }
    addRow->addStretch(1);
    leftColumn->addWidget(m_addButtons);
    leftColumn->addWidget(secondaryText(lang->t(QStringLiteral("wiz.vol.dragHint")), TextStyles::Style::caption, left));
    return left;
}

QWidget* CreateVolumePoolsPage::buildPoolsColumn(LanguageManager* lang) {
    auto* right = new QWidget(this);
    right->setMinimumWidth(320);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(10, 20, 20, 20);
    rightColumn->setSpacing(8);
    rightColumn->addWidget(headline(lang->t(QStringLiteral("wiz.vol.pools")), right));
    auto* poolScroll = new QScrollArea(right);
    poolScroll->setWidgetResizable(true);
    poolScroll->setFrameShape(QFrame::NoFrame);
    auto* pools = new QWidget(poolScroll);
    auto* poolColumn = new QVBoxLayout(pools);
    poolColumn->setContentsMargins(0, 0, 0, 0);
    poolColumn->setSpacing(14);
    for (const CreateVolumeDraft::AffinityTag& tag : CreateVolumeDraft::affinityTags()) {
        const QString title = tag.title;
        auto* target = new AffinityDropTarget(
            title, lang->t(tag.subtitle), lang->t(QStringLiteral("wiz.vol.dropHere")),
            lang->t(QStringLiteral("wiz.vol.removeHelp")),
            [this, title](const QList<QUuid>& ids) {
                // Several LUNs can arrive in one drop and each gets its own request, so the
                // receiver may refresh this page between two of them.
                for (const QUuid& id : ids)
                    emit assignRequested(id, title);
            },
            [this, title](const QUuid& id) { emit removeRequested(id, title); }, pools);
        // Remembered for refresh, which matches a target to its LUNs by the title given here; the
        // widget itself belongs to the pools container.
        m_dropTargets.append(target);
        poolColumn->addWidget(target);
    }
    poolColumn->addStretch(1);
    poolScroll->setWidget(pools);
    rightColumn->addWidget(poolScroll, 1);
    rightColumn->addWidget(
        secondaryText(lang->t(QStringLiteral("wiz.vol.dropHint")), TextStyles::Style::caption, right));
    return right;
}

void CreateVolumePoolsPage::refresh() {
    // A row being dragged stays until its drag ends; the list follows right after.
    m_availablePending = AvailableLUNRow::dragInProgress();
    // A rebuild would take away the row whose drag is still running. Only the list waits: the
    // buttons and the drop targets below are updated at once.
    if (!m_availablePending)
        rebuildAvailableRows();
    m_addButtons->setVisible(m_draft->selectedAvailableLUNID().has_value());
    // as_const keeps the loop from detaching the Qt list, which could copy it.
    for (AffinityDropTarget* target : std::as_const(m_dropTargets))
        target->setLUNs(m_draft->placedLUNs(target->title()));
    // Sent even when the rebuild of the rows was put off, so a listener must not take it to mean
    // that the available rows are new.
    emit refreshed();
}

void CreateVolumePoolsPage::rebuildAvailableRows() {
    const QList<XsanLUN> available = m_draft->availableLUNs();
    // A row chosen with the keyboard keeps the focus through the rebuild.
    std::optional<QUuid> focused;
    // The LUN's id is kept and not the widget, which is about to be cleared away. If that LUN is
    // no longer available, no new row takes the focus.
    if (auto* row = qobject_cast<AvailableLUNRow*>(QApplication::focusWidget());
        row && m_availableList->isAncestorOf(row))
        focused = row->lun().id;
    WizardPageParts::clearLayout(m_availableLayout);
    // Rows built afresh stand at the end of the Tab chain; they belong before the Add buttons, after the last
    // control ahead of them that can take the focus at all (the Tab order skips the others), on this page or an
    // earlier one.
    QWidget* firstAdd = m_addButtons->findChild<QPushButton*>();
    QWidget* previous = firstAdd->previousInFocusChain();
    // The focus chain is a ring, so the test against firstAdd ends the walk even when no other
    // widget accepts the focus.
    while (previous->focusPolicy() == Qt::NoFocus && previous != firstAdd)
        previous = previous->previousInFocusChain();
    const std::optional<QUuid> selected = m_draft->selectedAvailableLUNID();
    for (const XsanLUN& lun : available) {
        auto* row = new AvailableLUNRow(lun, selected == lun.id, m_availableList);
        // Each row is put behind the one before it: with an earlier control P and rows A and B,
        // Tab goes P, A, B and then on to the Add buttons.
        QWidget::setTabOrder(previous, row);
        previous = row;
        if (focused == lun.id)
            row->setFocus(Qt::OtherFocusReason);
        const QUuid id = lun.id;
        connect(row, &AvailableLUNRow::clicked, this, [this, id] { emit lunPicked(id); });
        connect(row, &AvailableLUNRow::dragEnded, this, [this] {
            // Does nothing unless a refresh was held back during the drag. The drag must no longer
            // count as in progress when this signal comes, or refresh would set the flag again and
            // leave the old rows standing.
            if (m_availablePending)
                refresh();
        });
        m_availableLayout->addWidget(row);
    }
    m_availableStack->setCurrentIndex(available.isEmpty() ? 0 : 1);
}
