// The sheet that packs Xsan's configuration folder into a zip archive in a chosen folder, named after the SAN
// with an optional date stamp; it shows the written archive and offers to reveal it.
#pragma once

#include "Views/Sheets/MaintenanceSheet.h"

#include <QPointer>
#include <qcoro/qcorotask.h>

class QLabel;

class BackupSANConfigSheet : public MaintenanceSheet {
    Q_OBJECT
public:
    BackupSANConfigSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    QString baseFileName() const { return m_baseFileName; }
    // The file name the preview shows and the backup uses.
    QString fileName() const;
    // The folder joined with the file name; the bare name when no folder is given.
    QString finalPath() const;

protected:
    void buildForm(QVBoxLayout* form) override;
    QString confirmText() const override;
    bool confirmEnabled() const override;
    void confirm() override;
    void updateDynamic() override;
    void willAppear() override;

private:
    QCoro::Task<> runBackup();

    QString m_directory;
    QString m_baseFileName = QStringLiteral("Xsan_backup");
    bool m_appendDate = true;
    QPointer<QLabel> m_preview;
    QPointer<QLabel> m_fileNameNote;
};
