// The Create Volume wizard: name and options, LUN labelling, placing labelled LUNs into the metadata, journal and
// data pools, the controllers that will host the volume, and a summary whose Create hands one request to the store.
#pragma once

#include "Localization/UiText.h"

#include "Models/Models.h"
#include "Services/VolumeCreateSpec.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>
#include <qcoro/qcorotask.h>

class AffinityDropTarget;
class CreateVolumeWizardStepPips;
class LanguageManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QStandardItemModel;
class QTableView;
class QVBoxLayout;
class RadaVuvod;
class SheetFrame;

class CreateVolumeWizard : public QWidget {
    Q_OBJECT
public:
    enum class Step { nameAndOptions = 0, labelLUNs = 1, affinities = 2, failover = 3, summary = 4 };
    static constexpr int stepCount = 5;
    static QString stepTitle(Step step);

    // One pool of the new volume: the tag (never translated), its subtitle key and its role.
    struct AffinityTag {
        QString title;
        QString subtitle;
        VolumePoolRole role;
    };
    static QList<AffinityTag> affinityTags();

    CreateVolumeWizard(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    Step step() const { return m_step; }
    QString volumeName() const { return m_volumeName; }
    void setVolumeName(const QString& name);
    bool acls() const { return m_acls; }
    void setAcls(bool on);
    bool caseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool on);
    bool autoLabel() const { return m_autoLabel; }
    void setAutoLabel(bool on);
    QString labelPrefix() const { return m_labelPrefix; }
    void setLabelPrefix(const QString& prefix);
    bool isWorking() const;
    std::optional<UiText> errorMessage() const;
    const QHash<QString, QList<QUuid>>& affinityAssignments() const { return m_assignments; }
    std::optional<QUuid> selectedAvailableLUNID() const { return m_selectedAvailableLUNID; }
    void selectAvailableLUN(const QUuid& id);

    QSet<QUuid> assignedLUNIDs() const;
    // Labelled LUNs on no volume and, with auto-label on, the unlabelled ones that will be labelled when placed;
    // those not placed yet, in store order. An unlabelled one carries the label it will get.
    QList<XsanLUN> availableLUNs() const;
    // Places a LUN that may go into the new volume (one of `availableLUNs`, or one placed already); any other
    // identifier is ignored.
    void assign(const QUuid& lunID, const QString& tag);
    void removeFromPool(const QUuid& lunID, const QString& tag);
    // The Add button of a pool: places the selected LUN there and clears the selection.
    void addSelectedTo(const QString& tag);
    std::optional<UiText> affinityValidationError() const;
    VolumeCreateSpec makeVolumeCreateSpec() const;
    QCoro::Task<> finishCreate();

    // The footer's actions.
    void continueAction();
    void back();
    void cancel();

    // The label step's table: unlabelled LUNs and labelled ones without a volume name, in store order.
    QList<XsanLUN> labelStepLUNs() const;
    // The label column's text for a LUN of that table: its label, the label Create will write on it, or "—".
    QString labelStepLabel(const XsanLUN& lun) const;
    // Why Create would refuse the volume name (the command layer's rule, or a volume of that name), or nothing.
    std::optional<UiText> nameRefusal() const;
    // With auto-label on: why the labelling would refuse the labels this prefix gives, or nothing.
    std::optional<UiText> prefixRefusal() const;
    QLabel* nameErrorLabel() const { return m_nameError; }
    QLabel* prefixErrorLabel() const { return m_prefixError; }
    // The metadata controllers among the computers, in store order.
    QList<XsanComputer> controllers() const;
    // The summary's rows as (label, value) pairs, section by section.
    QList<QList<std::pair<QString, QString>>> summaryRows() const;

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
    void goTo(Step step);
    void buildPages();
    QWidget* buildNamePage();
    QWidget* buildLabelPage();
    QWidget* buildPoolsPage();
    QWidget* buildFailoverPage();
    QWidget* buildSummaryPage();
    // Brings every part that shows store data or wizard state up to date.
    void refresh();
    void refreshLabelTable();
    void refreshPools();
    void refreshFailover();
    void refreshSummary();
    void updateChrome();
    QString labelStepLabel(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const;
    // The label the store's numbered labelling gives each unlabelled LUN on no volume (auto-label on only).
    QHash<QUuid, QString> proposedLabels() const;
    // Labelled, or unlabelled with a proposed label; no volume's configuration counts it as its own.
    bool isPlaceable(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const;
    // A label that Create has still to write, marked as such.
    QString futureLabel(const QString& label) const;
    // The label the request carries for a placed LUN: its own, or the one Create writes first; none when the LUN
    // will not be sent.
    std::optional<QString> labelToSend(const XsanLUN& lun, const QHash<QUuid, QString>& proposals) const;
    // The LUN as the pools step shows it: an unlabelled one under its proposed label, marked as future.
    XsanLUN shownAs(XsanLUN lun, const QHash<QUuid, QString>& proposals) const;
    // The request as Create would send it once the placed unlabelled LUNs carry their proposed labels.
    VolumeCreateSpec plannedVolumeCreateSpec() const;
    VolumeCreateSpec volumeCreateSpec(const QHash<QUuid, QString>& proposals) const;
    // The message naming the first placed LUN that cannot go into the volume as it stands now (with these labels
    // still to be written), or nothing.
    std::optional<UiText> placedLUNProblem(const QHash<QUuid, QString>& proposals) const;

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    SheetFrame* m_frame = nullptr;
    Step m_step = Step::nameAndOptions;
    QString m_volumeName = QStringLiteral("NewVolume");
    bool m_acls = true;
    bool m_caseInsensitive = true;
    bool m_autoLabel = true;
    QString m_labelPrefix = QStringLiteral("LUN");
    QHash<QString, QList<QUuid>> m_assignments;
    std::optional<QUuid> m_selectedAvailableLUNID;
    // How each placed LUN was known when it was placed, to name it should it vanish.
    QHash<QUuid, QString> m_placedNames;

    QLabel* m_title = nullptr;
    QLabel* m_stepLabel = nullptr;
    CreateVolumeWizardStepPips* m_pips = nullptr;
    QStackedWidget* m_pages = nullptr;
    QLabel* m_error = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_continue = nullptr;

    // Parts of the pages that follow state.
    QLineEdit* m_nameField = nullptr;
    QLabel* m_nameError = nullptr;
    QCheckBox* m_aclToggle = nullptr;
    QCheckBox* m_caseToggle = nullptr;
    QCheckBox* m_autoLabelToggle = nullptr;
    QLineEdit* m_prefixField = nullptr;
    QLabel* m_prefixError = nullptr;
    QStandardItemModel* m_labelModel = nullptr;
    QTableView* m_labelTable = nullptr;
    QStackedWidget* m_availableStack = nullptr;
    QWidget* m_availableEmpty = nullptr;
    QWidget* m_availableList = nullptr;
    QVBoxLayout* m_availableLayout = nullptr;
    QWidget* m_addButtons = nullptr;
    bool m_availablePending = false;
    QList<AffinityDropTarget*> m_dropTargets;
    QWidget* m_failoverContent = nullptr;
    QVBoxLayout* m_failoverLayout = nullptr;
    QWidget* m_summaryContent = nullptr;
    QVBoxLayout* m_summaryLayout = nullptr;
};
