// The Create Volume wizard's pools step: the LUNs that may go into the volume, picked by click, Space or drag, an
// Add button per pool for the picked one, and a drop zone per pool listing what it holds.
#pragma once

#include <QList>
#include <QSplitter>
#include <QUuid>

class AffinityDropTarget;
class CreateVolumeDraft;
class LanguageManager;
class QStackedWidget;
class QVBoxLayout;

class CreateVolumePoolsPage : public QSplitter {
    Q_OBJECT
public:
    CreateVolumePoolsPage(const CreateVolumeDraft* draft, LanguageManager* lang, QWidget* parent = nullptr);

    // The available list, the Add buttons and the pools as the draft holds them.
    void refresh();

signals:
    void lunPicked(const QUuid& lunID);
    void assignRequested(const QUuid& lunID, const QString& tag);
    void removeRequested(const QUuid& lunID, const QString& tag);
    void addSelectedRequested(const QString& tag);
    // The available rows were built afresh and stand in the Tab chain.
    void refreshed();

private:
    QWidget* buildAvailableColumn(LanguageManager* lang);
    QWidget* buildPoolsColumn(LanguageManager* lang);
    void rebuildAvailableRows();

    const CreateVolumeDraft* m_draft;
    QStackedWidget* m_availableStack = nullptr;
    QWidget* m_availableList = nullptr;
    QVBoxLayout* m_availableLayout = nullptr;
    QWidget* m_addButtons = nullptr;
    bool m_availablePending = false;
    QList<AffinityDropTarget*> m_dropTargets;
};
