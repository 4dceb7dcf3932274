// The sheet that gives this Mac a new host name: one field, filled with the current name when the sheet is
// shown, handed to the store, which sets the names and refreshes; the sheet closes when that succeeds.
#pragma once

#include "Views/Sheets/MaintenanceSheet.h"

#include <qcoro/qcorotask.h>

class SetHostNameSheet : public MaintenanceSheet {
    Q_OBJECT
public:
    SetHostNameSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    QString hostName() const { return m_hostName; }

    // The run of the Apply button; never throws.
    QCoro::Task<> apply();

protected:
    void buildForm(QVBoxLayout* form) override;
    QString confirmText() const override;
    bool confirmEnabled() const override;
    void confirm() override;
    void willAppear() override;

private:
    QString m_hostName;
    bool m_prefilled = false;
};
