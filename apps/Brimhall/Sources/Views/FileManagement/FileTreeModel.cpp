/*
 * Flattens the folder trees into one array, parents before their children, and uses an item's
 * position in it as the internal id of its model index. Parent and child links are positions too,
 * so lookups go from index to item and back without stored pointers. setRoots() is the one place
 * that changes the array: it swaps the contents in place when the shape is the same and resets the
 * model otherwise, since old positions could then point at other nodes.
 */
#include "FileTreeModel.h"

#include "FileNameText.h"
#include "Theme/SymbolIcons.h"
#include "Theme/SystemColors.h"

FileTreeModel::FileTreeModel(QObject* parent) : QAbstractItemModel(parent) {}

// Depth first: the item is appended before its children so that its position is known to them.
// Roots A (with child B) and C give A 0, B 1, C 2 and top 0, 2. The parent is reached by position,
// since an append can move the array.
void FileTreeModel::flatten(const QList<FileNode>& nodes, int parent, QVector<Item>& into, QVector<int>& top) const {
    for (int row = 0; row < nodes.size(); ++row) {
        const int at = into.size();
        Item item;
        item.node = nodes[row];
        item.node.children.clear();
        item.parent = parent;
        item.row = row;
        into.append(item);
        if (parent < 0)
            top.append(at);
        else
            into[parent].children.append(at);
        flatten(nodes[row].children, at, into, top);
    }
}

void FileTreeModel::setRoots(const QList<FileNode>& roots) {
    QVector<Item> items;
    QVector<int> top;
    flatten(roots, -1, items, top);
    bool sameShape = items.size() == m_items.size() && top == m_top;
    // Equal ids and parents in the same order also mean equal rows and child lists; isDirectory
    // counts because hasChildren() depends on it.
    for (int i = 0; sameShape && i < items.size(); ++i)
        sameShape = items[i].node.id == m_items[i].node.id && items[i].parent == m_items[i].parent &&
                    items[i].node.isDirectory == m_items[i].node.isDirectory;
    if (sameShape) {
        m_items = items;
        for (int i = 0; i < m_items.size(); ++i) {
            const QModelIndex at = createIndex(m_items[i].row, 0, quintptr(i));
            emit dataChanged(at, at);
        }
        return;
    }
    beginResetModel();
    m_items = items;
    m_top = top;
    endResetModel();
}

// The pointer holds until the next setRoots(); a null result covers both an invalid index and an
// id past the end.
const FileTreeModel::Item* FileTreeModel::itemOf(const QModelIndex& index) const {
    if (!index.isValid() || index.internalId() >= quintptr(m_items.size()))
        return nullptr;
    return &m_items[int(index.internalId())];
}

// A linear search; an unknown id gives an invalid index.
QModelIndex FileTreeModel::indexOf(const QUuid& id) const {
    for (int i = 0; i < m_items.size(); ++i)
        if (m_items[i].node.id == id)
            return createIndex(m_items[i].row, 0, quintptr(i));
    return {};
}

QUuid FileTreeModel::idAt(const QModelIndex& index) const {
    const Item* item = itemOf(index);
    return item ? item->node.id : QUuid();
}

bool FileTreeModel::isVolumeRoot(const QModelIndex& index) const {
    const Item* item = itemOf(index);
    return item && item->parent < 0;
}

QModelIndex FileTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    const QVector<int>* rows = &m_top;
    if (parent.isValid()) {
        const Item* p = itemOf(parent);
        if (!p)
            return {};
        rows = &p->children;
    }
    if (row >= rows->size())
        return {};
    // The internal id is the position in m_items, while row is the place among siblings: in
    // flatten()'s example C is row 1 with position 2.
    return createIndex(row, 0, quintptr((*rows)[row]));
}

QModelIndex FileTreeModel::parent(const QModelIndex& child) const {
    const Item* item = itemOf(child);
    if (!item || item->parent < 0)
        return {};
    return createIndex(m_items[item->parent].row, 0, quintptr(item->parent));
}

int FileTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return m_top.size();
    if (parent.column() != 0)
        return 0;
    const Item* item = itemOf(parent);
    return item ? item->children.size() : 0;
}

int FileTreeModel::columnCount(const QModelIndex&) const {
    return numberOfColumns;
}

bool FileTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return !m_top.isEmpty();
    // Every folder can be opened, also an empty one; a file cannot.
    const Item* item = itemOf(parent);
    return item && parent.column() == 0 && item->node.isDirectory;
}

QVariant FileTreeModel::data(const QModelIndex& index, int role) const {
    const Item* item = itemOf(index);
    if (!item)
        return {};
    const FileNode& node = item->node;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return FileNameText::visible(node.name);
    case Qt::DecorationRole: {
        if (item->parent < 0)
            return SymbolIcons::tintedIcon(QStringLiteral("externaldrive.fill"), 16, SystemColors::secondaryLabel());
        // Tested before isDirectory, so a link marked as a directory still gets the link icon.
        if (node.isSymbolicLink)
            return SymbolIcons::tintedIcon(QStringLiteral("link"), 16, SystemColors::secondaryLabel());
        if (node.isDirectory)
            return SymbolIcons::tintedIcon(QStringLiteral("folder.fill"), 16, QColor(255, 204, 0));
        return SymbolIcons::tintedIcon(QStringLiteral("doc.text"), 16, SystemColors::secondaryLabel());
    }
    case AffinityRole:
        return node.affinity ? QVariant(*node.affinity) : QVariant();
    case EntryCountRole:
        return int(node.aclEntries.size());
    case NodeIDRole:
        return node.id.toString(QUuid::WithoutBraces);
    default:
        return {};
    }
}
