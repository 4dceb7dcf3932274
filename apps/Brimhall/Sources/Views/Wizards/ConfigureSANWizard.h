// The four-step sheet that deploys this Mac into a SAN: either a new SAN with this Mac as primary metadata
// controller and directory master, or an existing one joined as standby controller and directory replica. It
// collects the parameters, shows what to check and a summary, then hands one request to the store and waits.
#pragma once

#include "Localization/UiText.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

class LanguageManager;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RadaVuvod;
class SheetFrame;
struct CreateSanMasterSpec;
struct JoinSanReplicaSpec;

class ConfigureSANWizard : public QWidget {
    Q_OBJECT
public:
    enum class Mode { createNew = 0, joinBackup = 1 };
    static constexpr std::array<Mode, 2> allModes{Mode::createNew, Mode::joinBackup};
    enum class Step { introduction = 0, settings = 1, prerequisites = 2, summary = 3 };

    ConfigureSANWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The step's title in the header, for the given mode.
    static QString stepTitle(Step step, Mode mode);

    Mode mode() const { return m_mode; }
    Step step() const { return m_step; }
    bool isWorking() const;
    std::optional<UiText> errorMessage() const;
    // Empty until scutil has answered, then the name or the interface's "not set".
    QString hostNameHint() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString t(const QString& key) const;
    void fillDefaults();
    void refreshHostHint();
    bool canContinue() const;
    QString operationSummary() const;
    CreateSanMasterSpec createRequest() const;
    JoinSanReplicaSpec joinRequest() const;
    QCoro::Task<> advanceOrFinish();
    void goBack();
    void setMode(Mode mode);

    void rebuildAll();
    void rebuildPage();
    void updateControls();

    QWidget* introductionStep();
    QWidget* settingsStep();
    QWidget* prerequisitesStep();
    QWidget* summaryStep();
    QWidget* makeField(const QString& objectName, QString* value, bool secure = false);

    QPointer<RadaVuvod> m_store;
    LanguageManager* m_lang;

    Mode m_mode = Mode::createNew;
    Step m_step = Step::introduction;
    QString m_sanName;
    QString m_certAuthName;
    QString m_certAdminEmail;
    QString m_dirAdminFullName = QStringLiteral("Directory Administrator");
    QString m_dirAdminAccount = QStringLiteral("diradmin");
    QString m_dirAdminPassword;
    QString m_dirAdminPasswordConfirm;
    QString m_controllerName;
    QString m_controllerUser;
    QString m_controllerPassword;
    QString m_odMaster;
    bool m_hostNameRead = false;
    QString m_hostName;
    QPointer<QLabel> m_hostRow;
    bool m_opened = false;

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_pageHost = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_stepTitle = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_primary = nullptr;
    SheetFrame* m_frame;
};
