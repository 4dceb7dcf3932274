// The sheet that writes an encrypted backup image of the Open Directory master's database into a chosen folder,
// under a base name with an optional date stamp; it shows the written file and offers to reveal it.
#pragma once

#include "Views/Sheets/MaintenanceSheet.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;

class BackupODConfigSheet : public MaintenanceSheet {
    Q_OBJECT
public:
    BackupODConfigSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The file name the preview shows and the backup uses.
    QString fileName() const;
    // The folder joined with the file name; the bare name when no folder is given.
    QString finalPath() const;
    // Both entries typed alike and not empty; neither is trimmed.
    bool passwordsMatch() const;
    // The password travels to the backup tool as one line of input.
    bool passwordHasLineBreak() const;

protected:
    void buildForm(QVBoxLayout* form) override;
    QString confirmText() const override;
    bool confirmEnabled() const override;
    void confirm() override;
    void updateDynamic() override;

private:
    QCoro::Task<> runBackup();

    QString m_directory;
    QString m_baseFileName = QStringLiteral("OD_Master");
    bool m_appendDate = true;
    QString m_imagePassword;
    QString m_confirmPassword;
    QPointer<QLabel> m_preview;
    QPointer<QLabel> m_fileNameNote;
    QPointer<QLabel> m_passwordNote;
};
