// The volume trees of the file management screen as an item model: one root per mounted volume, every folder
// expandable (also an empty one), rows addressed by their node's id.
#pragma once

#include "Models/Models.h"

#include <QAbstractItemModel>
#include <QList>
#include <QUuid>
#include <QVector>

class FileTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { name, numberOfColumns };
    // The node's id as text, for selection by id.
    static constexpr int NodeIDRole = Qt::UserRole + 1;
    // The node's affinity text (invalid without one) and its number of ACL entries.
    static constexpr int AffinityRole = Qt::UserRole + 2;
    static constexpr int EntryCountRole = Qt::UserRole + 3;

    explicit FileTreeModel(QObject* parent = nullptr);

    // Replaces the trees; keeps the view's rows (and so its expansion) when only the nodes' contents changed.
    void setRoots(const QList<FileNode>& roots);
    QModelIndex indexOf(const QUuid& id) const;
    QUuid idAt(const QModelIndex& index) const;
    bool isVolumeRoot(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Item {
        FileNode node; // without its children, which are items of their own
        int parent = -1;
        int row = 0;
        QVector<int> children;
    };
    void flatten(const QList<FileNode>& nodes, int parent, QVector<Item>& into, QVector<int>& top) const;
    const Item* itemOf(const QModelIndex& index) const;

    QVector<Item> m_items;
    QVector<int> m_top;
};
