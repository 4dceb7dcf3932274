// The four-step sheet that deploys this Mac into a SAN: either a new SAN with this Mac as primary metadata
// controller and directory master, or an existing one joined as standby controller and directory replica. It shows
// a `ConfigureSANDraft` one page per step, then hands its request to the store and waits.
#pragma once

#include "Store/ConfigureSANDraft.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class DetailsMessage;
class LanguageManager;
class QLabel;
class QPushButton;
class QVBoxLayout;
class RadaVuvod;
class SheetFrame;

class ConfigureSANWizard : public QWidget {
    Q_OBJECT
public:
    ConfigureSANWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // What has been chosen and typed so far.
    const ConfigureSANDraft& draft() const { return m_draft; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    using Mode = ConfigureSANDraft::Mode;
    using Step = ConfigureSANDraft::Step;

    // The step's title in the header, for the given mode.
    QString stepTitle(Step step, Mode mode) const;
    // Empty until scutil has answered, then the name or the interface's "not set".
    QString hostNameHint() const;
    void readHostName();
    void showHostName();
    void advanceOrFinish();
    QCoro::Task<> submit();
    void goBack();
    void setMode(Mode mode);
    void setField(ConfigureSANDraft::Field field, const QString& text);

    void rebuildAll();
    QWidget* buildButtonBar(QWidget* parent);
    void rebuildPage();
    QWidget* makePage();
    void updateControls();

    QPointer<RadaVuvod> m_store;
    LanguageManager* m_lang;
    ConfigureSANDraft m_draft;
    bool m_hostNameRead = false;
    QString m_hostName;
    QPointer<QLabel> m_hostRow;
    bool m_opened = false;

    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_pageHost = nullptr;
    QWidget* m_page = nullptr;
    QLabel* m_stepTitle = nullptr;
    DetailsMessage* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_primary = nullptr;
    SheetFrame* m_frame;
};
