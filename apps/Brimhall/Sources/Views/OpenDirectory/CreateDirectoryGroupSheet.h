// The sheet that creates one network group on the directory master from a short name and a full name.
#pragma once

#include "Views/OpenDirectory/DirectorySheet.h"

#include <qcoro/qcorotask.h>

class QLineEdit;

class CreateDirectoryGroupSheet : public DirectorySheet {
    Q_OBJECT
public:
    CreateDirectoryGroupSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // Where the group will be written: the resolved directory node, else the local master's address.
    QString targetNode() const;

    // Awaits the store's create action; closes the sheet on success, shows the error otherwise.
    QCoro::Task<> create();

protected:
    void retranslate() override;
    void updateConfirm() override;

private:
    QLineEdit* m_shortName;
    QLineEdit* m_fullName;
    QLabel* m_hint;
};
