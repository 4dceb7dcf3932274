// The sheet that creates one network user on the directory master: names, password twice, primary group, home.
#pragma once

#include "Views/OpenDirectory/DirectorySheet.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

class QComboBox;
class QLineEdit;

class CreateDirectoryUserSheet : public DirectorySheet {
    Q_OBJECT
public:
    CreateDirectoryUserSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~CreateDirectoryUserSheet() override;

    // The picker's names and the group id the chosen name is sent as (read afresh at each call).
    QStringList groupChoices() const;
    QString resolvedPrimaryGroupID() const;
    // Whether the chosen name gives a numeric group id; Create waits for one that does.
    bool primaryGroupResolves() const;
    QString primaryGroup() const { return m_primaryGroup; }
    void setPrimaryGroup(const QString& name);
    // Where the user will be written: the resolved directory node, else the local master's address.
    QString targetNode() const;

    // Awaits the store's create action; closes the sheet on success, shows the error otherwise.
    QCoro::Task<> create();

protected:
    void retranslate() override;
    void updateConfirm() override;

private:
    void reloadChoices();
    void shortNameChanged(const QString& name);

    QLineEdit* m_shortName;
    QLineEdit* m_fullName;
    QLineEdit* m_password;
    QLineEdit* m_verify;
    QComboBox* m_group;
    QLineEdit* m_home;
    QLabel* m_hint;
    QLabel* m_groupNote = nullptr;
    QString m_primaryGroup = QStringLiteral("staff");
};
