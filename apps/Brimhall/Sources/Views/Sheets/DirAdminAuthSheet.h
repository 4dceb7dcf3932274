// The sheet that signs the directory administrator of the SAN's Open Directory master in, through the store.
// It closes the dialog that holds it when the store accepts the credentials; the password lives only in its field.
#pragma once

#include "Views/Sheets/MaintenanceSheet.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

class QLineEdit;

class DirAdminAuthSheet : public MaintenanceSheet {
    Q_OBJECT
public:
    DirAdminAuthSheet(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);
    ~DirAdminAuthSheet() override;

    QString account() const { return m_account; }

    // Hands account and password, as typed, to the store; closes on success, shows the error otherwise.
    QCoro::Task<> unlock();

protected:
    void buildForm(QVBoxLayout* form) override;
    QString confirmText() const override;
    bool confirmEnabled() const override;
    void confirm() override;
    void workEnded(bool failed) override;

private:
    QString m_account = QStringLiteral("diradmin");
    QString m_password;
    QPointer<QLineEdit> m_passwordField;
};
