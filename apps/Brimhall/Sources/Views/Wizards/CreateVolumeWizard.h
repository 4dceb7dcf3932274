// The Create Volume wizard: name and options, LUN labelling, placing labelled LUNs into the metadata, journal and
// data pools, the controllers that will host the volume, and a summary whose Create hands one request to the store.
// It shows a `CreateVolumeDraft`, one page per step, and forwards the user's acts to it.
#pragma once

#include "Localization/UiText.h"
#include "Store/CreateVolumeDraft.h"

#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

class AffinityDropTarget;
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
    using Step = CreateVolumeDraft::Step;
    static constexpr int stepCount = CreateVolumeDraft::stepCount;
    static QString stepTitle(Step step);
    using AffinityTag = CreateVolumeDraft::AffinityTag;
    static QList<AffinityTag> affinityTags() { return CreateVolumeDraft::affinityTags(); }

    CreateVolumeWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    Step step() const { return m_draft.step(); }
    QString volumeName() const { return m_draft.volumeName(); }
    void setVolumeName(const QString& name);
    bool acls() const { return m_draft.acls(); }
    void setAcls(bool on);
    bool caseInsensitive() const { return m_draft.caseInsensitive(); }
    void setCaseInsensitive(bool on);
    bool autoLabel() const { return m_draft.autoLabel(); }
    void setAutoLabel(bool on);
    QString labelPrefix() const { return m_draft.labelPrefix(); }
    void setLabelPrefix(const QString& prefix);
    bool isWorking() const;
    std::optional<UiText> errorMessage() const;
    const QHash<QString, QList<QUuid>>& affinityAssignments() const { return m_draft.affinityAssignments(); }
    std::optional<QUuid> selectedAvailableLUNID() const { return m_draft.selectedAvailableLUNID(); }
    void selectAvailableLUN(const QUuid& id);

    QList<XsanLUN> availableLUNs() const { return m_draft.availableLUNs(); }
    void assign(const QUuid& lunID, const QString& tag);
    void removeFromPool(const QUuid& lunID, const QString& tag);
    // The Add button of a pool: places the selected LUN there and clears the selection.
    void addSelectedTo(const QString& tag);
    std::optional<UiText> affinityValidationError() const { return m_draft.affinityValidationError(); }
    VolumeCreateSpec makeVolumeCreateSpec() const { return m_draft.makeVolumeCreateSpec(); }
    QList<QList<std::pair<QString, QString>>> summaryRows() const { return m_draft.summaryRows(); }
    QCoro::Task<> finishCreate();

    // The footer's actions.
    void continueAction();
    void back();
    void cancel();

    QLabel* nameErrorLabel() const;
    QLabel* prefixErrorLabel() const;
    QLabel* stepLabel() const { return m_stepLabel; }
    CreateVolumeWizardStepPips* pips() const { return m_pips; }
    QLabel* errorLabel() const { return m_error; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* continueButton() const { return m_continue; }
    AffinityDropTarget* dropTarget(const QString& tag) const;
    QWidget* stepPage(Step step) const;

signals:
    // The wizard asked to close (Cancel, or a successful Create).
    void dismissed();

private:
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
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_continue = nullptr;

    CreateVolumeNamePage* m_namePage = nullptr;
    CreateVolumeLabelPage* m_labelPage = nullptr;
    CreateVolumePoolsPage* m_poolsPage = nullptr;
    CreateVolumeFailoverPage* m_failoverPage = nullptr;
    CreateVolumeSummaryPage* m_summaryPage = nullptr;
};
