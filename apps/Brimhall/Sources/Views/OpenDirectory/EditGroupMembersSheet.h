// The sheet that chooses which network users belong to one network group.
#pragma once

#include "Models/DirectoryModel.h"
#include "Views/OpenDirectory/DirectorySheet.h"

#include <QSet>
#include <QStringList>
#include <qcoro/qcorotask.h>

class GroupMemberChoiceModel;
class QListView;
class QStackedWidget;

class EditGroupMembersSheet : public DirectorySheet {
    Q_OBJECT
public:
    EditGroupMembersSheet(DirectoryGroup group, RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    const DirectoryGroup& group() const { return m_group; }
    // The store's users that may be members, in store order: system accounts ("com.apple…") are left out.
    QList<DirectoryUser> eligibleUsers() const;
    QSet<QString> selected() const;
    GroupMemberChoiceModel* model() const { return m_model; }
    QListView* list() const { return m_list; }
    // The names sent: ascending by Unicode code point.
    static QStringList sortedNames(const QSet<QString>& names);

    // Awaits the store's membership update; closes the sheet on success, shows the error otherwise.
    QCoro::Task<> save();

protected:
    void retranslate() override;
    void updateConfirm() override;

private:
    void reloadUsers();

    DirectoryGroup m_group;
    GroupMemberChoiceModel* m_model;
    QStackedWidget* m_stack;
    QListView* m_list;
    QWidget* m_empty;
    QLabel* m_count;
};
