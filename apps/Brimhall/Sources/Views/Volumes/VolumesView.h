// The Volumes section: volumes, their storage pools and the pools' LUNs as an expandable tree laid out in a
// table, with refresh, expand and collapse, and start and stop from a volume's context menu.
#pragma once

#include "Models/Models.h"
#include "Views/Volumes/VolumeRow.h"

#include <QList>
#include <QSet>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

class LanguageManager;
class QMenu;
class QTableView;
class QToolButton;
class RadaVuvod;
class SectionHeaderBar;
class VolumeTreeDelegate;
class VolumeTreeModel;

class VolumesView : public QWidget {
    Q_OBJECT
public:
    VolumesView(RadaVuvod* store, LanguageManager* lang, QWidget* parent = nullptr);

    // The rows for these volumes with the given volumes expanded; LUN ids the lookup does not know give no row.
    // With `statesUnknown` (the volume listing failed) no volume's light claims a state.
    static QList<VolumeRow> flattenRows(const LanguageManager& lang, const QList<XsanVolume>& volumes,
                                        const std::function<std::optional<XsanLUN>(const QUuid&)>& lun,
                                        const QSet<QUuid>& expandedVolumeIDs, bool statesUnknown = false);
    QList<VolumeRow> flattenedRows() const;

    void toggleVolume(const std::optional<QUuid>& volumeID);
    void expandAll();
    void collapseAll();
    QSet<QUuid> expandedVolumeIDs() const { return m_expanded; }

    std::optional<VolumeTreeSelection> selection() const { return m_selection; }
    // The table's selection binding: keeps the value and hands volumes and LUNs to the inspector.
    void setSelection(const std::optional<VolumeTreeSelection>& value);

    // The context menu for the rows it opens on; null when there is none (pool or LUN rows, no rows).
    QMenu* makeContextMenu(const QList<VolumeTreeSelection>& rows, QWidget* parent);

    VolumeTreeModel* model() const { return m_model; }
    VolumeTreeDelegate* delegate() const { return m_delegate; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildRows();
    void applyAppearanceRule();
    void retranslate();
    void syncTableSelection();
    void adoptInspectorVolume();

    RadaVuvod* m_store;
    LanguageManager* m_lang;
    std::optional<VolumeTreeSelection> m_selection;
    QSet<QUuid> m_expanded;
    bool m_syncing = false;

    SectionHeaderBar* m_header = nullptr;
    QToolButton* m_refresh = nullptr;
    QToolButton* m_expandMenuButton = nullptr;
    QMenu* m_expandMenu = nullptr;
    QTableView* m_table = nullptr;
    VolumeTreeModel* m_model = nullptr;
    VolumeTreeDelegate* m_delegate = nullptr;
};
