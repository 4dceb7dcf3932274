// The sheet that exports the SAN's client profile, into a chosen folder or the Xsan tool's default location; it
// shows the written profile and offers to reveal it.
#pragma once

#include "Views/Sheets/MaintenanceSheet.h"

#include <qcoro/qcorotask.h>

class ExportClientProfileSheet : public MaintenanceSheet {
    Q_OBJECT
public:
    ExportClientProfileSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

protected:
    void buildForm(QVBoxLayout* form) override;
    QString confirmText() const override;
    bool confirmEnabled() const override;
    void confirm() override;

private:
    QCoro::Task<> runExport();

    QString m_directory;
    bool m_useCustomDirectory = true;
};
