// The store's file tree and ACL actions: reading, editing, writing and propagating an item's access list, one
// write per item at a time.
#pragma once

#include "Store/RadaVuvod.h"

class RadaVuvodFileActions {
public:
    RadaVuvodFileActions(RadaVuvod& store, RadaVuvod::FilesState state) : m_store(store), m_state(state) {}

    QCoro::Task<> refreshFileRoots();
    std::optional<FileNode> fileNode(const QUuid& id) const;
    void reloadFileACL(const QUuid& id);
    void updateFileACL(const QUuid& id, const QList<ACLEntry>& entries);
    QCoro::Task<> applyFileACL(QUuid id);
    QCoro::Task<> addFileACLEntry(QUuid id, ACLEntry entry);
    // Whether the item's ACL is being written now: one write per item at a time, a second one is refused.
    bool isWritingFileACL(const QUuid& id) const;
    // Writes the folder's list to it and to everything below it on disk, leaving progress in the status line. One
    // propagation at a time: a second request while one runs does nothing.
    QCoro::Task<> propagateFileACL(QUuid id, RadaVuvod::PropagationConfirmation confirm);

private:
    // The item's ACL is written by one act at a time; the hold lets it go when it ends, store gone or not.
    class FileACLWriteHold {
    public:
        FileACLWriteHold(RadaVuvodFileActions* actions, QString path);
        FileACLWriteHold(const FileACLWriteHold&) = delete;
        FileACLWriteHold& operator=(const FileACLWriteHold&) = delete;
        ~FileACLWriteHold();

    private:
        // The actions go with the store; the store's pointer tells whether they are still there.
        QPointer<RadaVuvod> m_store;
        RadaVuvodFileActions* m_actions;
        QString m_path;
    };
    // Empty, with the refusal shown, while another act writes the item.
    std::optional<FileACLWriteHold> holdFileACLWrite(const QString& path);
    void replaceFileNode(const QUuid& id, const std::function<void(FileNode&)>& change);
    // Why the ACL of this node must not be written, if it must not.
    std::optional<UiText> fileWriteRefusal(const FileNode& node) const;
    // Writes the entries to the item and shows what it then holds; false, with the failure shown, when it failed.
    QCoro::Task<bool> writeFileACL(QUuid id, QString path, QList<ACLEntry> entries);
    void setStatus(const UiText& text) { m_state.status().set(text); }

    static std::optional<FileNode> findFileNode(const QUuid& id, const QList<FileNode>& nodes);
    static QList<FileNode> mapFileTree(const QList<FileNode>& nodes,
                                       const std::function<FileNode(const FileNode&)>& transform);

    RadaVuvod& m_store;
    RadaVuvod::FilesState m_state;
    bool m_propagating = false;
    QSet<QString> m_fileACLWrites; // the items whose ACL is being written, by their resolved paths
};
