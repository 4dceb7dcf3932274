// The Create Volume wizard: name and options, LUN labelling, placing labelled LUNs into the metadata, journal and
// data pools, the controllers that will host the volume, and a summary whose Create hands one request to the store.
// It shows a `CreateVolumeDraft`, one page per step, and hands the user's acts to it; what it holds is read from the
// draft.
#pragma once

#include "Store/CreateVolumeDraft.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class DetailsMessage;
class CreateVolumeFailoverPage;
class CreateVolumeLabelPage;
class CreateVolumeNamePage;
class CreateVolumePoolsPage;
class CreateVolumeSummaryPage;
class CreateVolumeWizardStepPips;
class LanguageManager;
class QLabel;
class QPushButton;
class QStackedWidget;
class RadaVuvod;
class SheetFrame;

class CreateVolumeWizard : public QWidget {
    Q_OBJECT
public:
    CreateVolumeWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // What has been entered and placed so far.
    const CreateVolumeDraft& draft() const { return m_draft; }

signals:
    // The wizard asked to close (Cancel, or a successful Create).
    void dismissed();

private:
    using Step = CreateVolumeDraft::Step;
    QString stepTitle(Step step) const;

    // The user's acts, from the pages.
    void setVolumeName(const QString& name);
    void setAcls(bool on);
    void setCaseInsensitive(bool on);
    void setAutoLabel(bool on);
    void setLabelPrefix(const QString& prefix);
    void selectAvailableLUN(const QUuid& id);
    void assign(const QUuid& lunID, const QString& tag);
    void removeFromPool(const QUuid& lunID, const QString& tag);
    // The Add button of a pool: places the selected LUN there and clears the selection.
    void addSelectedTo(const QString& tag);
    QCoro::Task<> finishCreate();

    // The footer's actions.
    void continueAction();
    void back();

    void buildChrome();
    void goTo(Step step);
    void buildPages();
    void connectPages();
    // Brings every part that shows store data or wizard state up to date.
    void refresh();
    // The parts that follow the labelling and the placing: the label preview, the pools, the summary.
    void refreshPlacing();
    void updateChrome();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    CreateVolumeDraft m_draft;
    SheetFrame* m_frame = nullptr;

    QLabel* m_title = nullptr;
    QLabel* m_stepLabel = nullptr;
    CreateVolumeWizardStepPips* m_pips = nullptr;
    QStackedWidget* m_pages = nullptr;
    DetailsMessage* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_continue = nullptr;

    CreateVolumeNamePage* m_namePage = nullptr;
    CreateVolumeLabelPage* m_labelPage = nullptr;
    CreateVolumePoolsPage* m_poolsPage = nullptr;
    CreateVolumeFailoverPage* m_failoverPage = nullptr;
    CreateVolumeSummaryPage* m_summaryPage = nullptr;
};
