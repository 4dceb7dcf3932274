// The permission editor under the ACL entry table: the selected entry's effect (allow or deny) and its permissions,
// and, for an inherited entry, that mark. A change is written into the node's list in the store at once; Apply
// writes it to disk.
#pragma once

#include "Models/Models.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class LanguageManager;
class QCheckBox;
class QGridLayout;
class QLabel;
class QPushButton;
class RadaVuvod;

class ACLPermissionEditor : public QWidget {
    Q_OBJECT
public:
    ACLPermissionEditor(RadaVuvod* store, QWidget* parent = nullptr);

    // Shows `entry` of `node`, as the store holds it now.
    void showEntry(const FileNode& node, const ACLEntry& entry);
    void retranslate(const LanguageManager& lang);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOutPermissionGrid();
    // The editor's two bindings: read the entry as the store holds it now (else as captured), write a change of
    // one entry into the node's list in memory.
    ACLEntry editedEntry() const;
    void changeEditedEntry(const std::function<void(ACLEntry&)>& change);

    QPointer<RadaVuvod> m_store;
    bool m_syncing = false;
    // What the editor was built for.
    FileNode m_editorNode;
    ACLEntry m_editorEntry;

    QLabel* m_editTitle = nullptr;
    QLabel* m_effectLabel = nullptr;
    QPushButton* m_editAllow = nullptr;
    QPushButton* m_editDeny = nullptr;
    QCheckBox* m_inherited = nullptr;
    QLabel* m_inheritedNote = nullptr;
    QWidget* m_gridHost = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_gridColumns = 0;
    QList<QCheckBox*> m_permBoxes;
};
