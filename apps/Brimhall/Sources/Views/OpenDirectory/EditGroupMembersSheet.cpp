/*
 * Lets the user tick the members of one group and sends the ticked short names to the store.
 * GroupMemberChoiceModel holds the rows and the ticks separately: the constructor turns the
 * group's member ids into ticked names, and reloadUsers() fills the rows, again whenever the
 * store's users change. Because ticks belong to names and not to rows, they outlast a reload. The
 * count label and save() both work from the ticked names, not from the visible rows.
 */
#include "Views/OpenDirectory/EditGroupMembersSheet.h"

#include "Localization/L10nFormat.h"
#include "Localization/LanguageManager.h"
#include "Store/RadaVuvod.h"
#include "Store/RadaVuvodDirectoryActions.h"
#include "Theme/EmptyStateView.h"
#include "Theme/SystemColors.h"
#include "Theme/TextStyles.h"
#include "Theme/ThemedLabel.h"
#include "Views/Components/SelectedRow.h"
#include "Views/OpenDirectory/GroupMemberChoiceModel.h"

#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A checkbox row labelled with the short name over the full name in caption type.
class MemberRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The check box keeps the sheet's margin from the edge instead of touching it.
    static QStyleOptionViewItem inset(const QStyleOptionViewItem& option) {
        // Only the left edge moves, so a row from 0 to 300 is laid out from 12 to 300. Drawing and
        // click handling must share this shift, or clicks would miss the box.
        QStyleOptionViewItem out = option;
        out.rect.adjust(12, 0, 0, 0);
        return out;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem opt = inset(option);
        initStyleOption(&opt, index);
        QStyle* style = SelectedRow::paintBackground(painter, opt);
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const QFont nameFont = TextStyles::font(TextStyles::Style::body);
        const QFont captionFont = TextStyles::font(TextStyles::Style::caption);
        const int nameHeight = QFontMetrics(nameFont).height();
        // The view draws its other rows with the same painter, so the font and pen set here have
        // to be undone.
        painter->save();
        painter->setFont(nameFont);
        painter->setPen(SystemColors::label());
        // The name starts 3 pixels down and the caption 2 pixels below it. With line heights of 16
        // and 13 the name fills 3 to 19 and the caption 21 to 34.
        painter->drawText(QRect(text.left(), text.top() + 3, text.width(), nameHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::DisplayRole).toString());
        painter->setFont(captionFont);
        painter->setPen(SystemColors::secondaryLabel());
        painter->drawText(
            QRect(text.left(), text.top() + 5 + nameHeight, text.width(), QFontMetrics(captionFont).height()),
            Qt::AlignLeft | Qt::AlignVCenter, index.data(GroupMemberChoiceModel::FullNameRole).toString());
        painter->restore();
    }

    // Clicks find the check box where it is drawn.
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        return QStyledItemDelegate::editorEvent(event, model, inset(option), index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize base = QStyledItemDelegate::sizeHint(option, index);
        // The 8 is the spacing used in paint(): 3 above the name, 2 between the lines and 3 below.
        // Line heights of 16 and 13 give 37. Change both places together.
        const int height = QFontMetrics(TextStyles::font(TextStyles::Style::body)).height() +
                           QFontMetrics(TextStyles::font(TextStyles::Style::caption)).height() + 8;
        return {base.width(), std::max(base.height(), height)};
    }
};

} // namespace

EditGroupMembersSheet::EditGroupMembersSheet(DirectoryGroup group, RadaVuvod* store, LanguageManager* lang,
                                             QWidget* parent)
    : DirectorySheet(store, lang, parent), m_group(std::move(group)) {
    setObjectName(QStringLiteral("editGroupMembersSheet"));
    m_model = new GroupMemberChoiceModel(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(titleRow(QStringLiteral("od.editMembers"), m_group.shortName));
    column->addWidget(divider());

    m_stack = new QStackedWidget(this);
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("odMemberList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new MemberRowDelegate(m_list));
    // The ticks alone carry the choice; a selection beside them would be a second, meaningless
    // one.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFrameShape(QFrame::NoFrame);
    m_empty = new EmptyStateView(QStringLiteral("person.crop.circle.badge.questionmark"),
                                 t(QStringLiteral("od.noUsers")), QString(), m_stack);
    m_empty->setObjectName(QStringLiteral("odNoUsers"));
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    column->addWidget(makeErrorLabel(16));
    column->addWidget(divider());
    m_count = new ThemedLabel(
        QString(), TextStyles::font(TextStyles::Style::caption), [] { return SystemColors::secondaryLabel(); }, this);
    m_count->setObjectName(QStringLiteral("odSelectedCount"));
    column->addWidget(buttonRow(QStringLiteral("wiz.cancel"), QStringLiteral("od.store"), m_count));

    // The members as the store lists them now; ids that match no listed user are left out.
    QSet<QString> members;
    for (const QUuid& id : m_group.memberUserIDs)
        if (const std::optional<DirectoryUser> user = store->directoryUser(id))
            members.insert(user->shortName);
    // A listed member that eligibleUsers() leaves out, such as a "com.apple" account, is ticked
    // here without getting a row. It still counts in the label and is sent back on saving.
    m_model->setSelected(members);
    reloadUsers();

    // retranslate() also writes the count, so it serves for each change of the ticks.
    connect(m_model, &GroupMemberChoiceModel::selectedChanged, this, &EditGroupMembersSheet::retranslate);
    connect(store, &RadaVuvod::directoryUsersChanged, this, &EditGroupMembersSheet::reloadUsers);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (confirmButton()->isEnabled())
            save();
    });
    // The ticks were set before selectedChanged was connected, so this call gives the count label
    // its first text.
    retranslate();
}

QList<DirectoryUser> EditGroupMembersSheet::eligibleUsers() const {
    QList<DirectoryUser> users;
    for (const DirectoryUser& u : store()->directoryUsers())
        if (!u.shortName.startsWith(QStringLiteral("com.apple")))
            users.append(u);
    return users;
}

QSet<QString> EditGroupMembersSheet::selected() const {
    return m_model->selected();
}

// A QSet has no fixed order, so sorting makes the same choice give the same list each time.
QStringList EditGroupMembersSheet::sortedNames(const QSet<QString>& names) {
    QStringList sorted(names.cbegin(), names.cend());
    // UTF-16 order differs from code point order above U+FFFF, so compare code points.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        // For example, U+FF5E comes before U+1F600 here, while in UTF-16 the latter starts with
        // the unit 0xD83D and would come first.
        const QList<uint> ca = a.toUcs4();
        const QList<uint> cb = b.toUcs4();
        return std::lexicographical_compare(ca.cbegin(), ca.cend(), cb.cbegin(), cb.cend());
    });
    return sorted;
}

// Replaces the rows and leaves the ticks alone. updateConfirm() has to come after setUsers(),
// since it looks at the model's row count.
void EditGroupMembersSheet::reloadUsers() {
    const QList<DirectoryUser> users = eligibleUsers();
    m_model->setUsers(users);
    m_stack->setCurrentWidget(users.isEmpty() ? m_empty : static_cast<QWidget*>(m_list));
    updateConfirm();
}

void EditGroupMembersSheet::retranslate() {
    // Counts ticked names, including those without a row, so the number can be higher than the
    // ticks in sight.
    m_count->setText(L10nFormat::format(t(QStringLiteral("od.selectedCount")), int(m_model->selected().size())));
    // The title is found by its object name, which has to stay the same here and in
    // EmptyStateView.
    if (auto* empty = qobject_cast<EmptyStateView*>(m_empty))
        empty->findChild<QLabel*>(QStringLiteral("emptyStateTitle"))->setText(t(QStringLiteral("od.noUsers")));
}

// At least one row is needed but no tick, so a group can be saved without members.
void EditGroupMembersSheet::updateConfirm() {
    confirmButton()->setEnabled(!store()->isBusy() && m_model->rowCount() > 0);
}

// Sends the complete list of ticked names, not the difference from the earlier members. The id and
// names are fixed at the call, so later ticks do not change an update under way.
QCoro::Task<> EditGroupMembersSheet::save() {
    return submit([store = QPointer<RadaVuvod>(store()), id = m_group.id,
                   names = sortedNames(m_model->selected())]() -> QCoro::Task<> {
        co_await store->directoryActions()->updateDirectoryGroupMembers(id, names);
    });
}
