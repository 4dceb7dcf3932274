// The sheet that changes one network user: full name, primary group, home, shell and optionally the password.
#pragma once

#include "Models/DirectoryModel.h"
#include "Views/OpenDirectory/DirectorySheet.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLabel;
class QLineEdit;

class EditDirectoryUserSheet : public DirectorySheet {
    Q_OBJECT
public:
    EditDirectoryUserSheet(DirectoryUser user, RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~EditDirectoryUserSheet() override;

    const DirectoryUser& user() const { return m_user; }
    // The picker's names (the current choice always among them) and the group id it is sent as.
    QStringList groupChoices() const;
    QString resolvedPrimaryGroupID() const;
    // A user whose record could not be read offers only a note and Close: its fields are placeholders.
    bool isReadOnly() const { return m_readOnly; }
    // Save needs a group id that is a decimal number.
    bool primaryGroupResolves() const;
    QString primaryGroup() const { return m_primaryGroup; }
    void setPrimaryGroup(const QString& name);

    // Awaits the store's update; closes the sheet on success, shows the error otherwise.
    QCoro::Task<> save();

protected:
    void updateConfirm() override;

private:
    void reloadChoices();

    DirectoryUser m_user;
    QLineEdit* m_fullName;
    QComboBox* m_group;
    QLineEdit* m_home;
    QLineEdit* m_shell;
    QLineEdit* m_password;
    QLineEdit* m_verify;
    QLabel* m_groupNote;
    QString m_primaryGroup;
    bool m_readOnly;
};
