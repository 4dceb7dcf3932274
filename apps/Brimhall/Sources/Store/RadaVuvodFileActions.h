// The store's part for file trees and ACLs: reading, editing, writing and propagating an item's access list, one
// write per item at a time. The store owns it and hands it to the file screen.
#pragma once

#include "Platform/HeldFolder.h"
#include "Store/RadaVuvod.h"

class RadaVuvodFileActions : public QObject {
    Q_OBJECT
public:
    RadaVuvodFileActions(const RadaVuvod& store, OperationRunner& runner, RadaVuvod::FilesState state, QObject* parent)
        : QObject(parent), m_store(store), m_runner(runner), m_state(state) {}

    QCoro::Task<> refreshFileRoots();
    std::optional<FileNode> fileNode(const QUuid& id) const;
    // Reads the item's entries and owners again, off the GUI thread; a read that lands after a newer read, or after
    // an edit or a write began on the node, shows nothing.
    QCoro::Task<> reloadFileACL(QUuid id);
    // The node shows the edit at once; what the item held is read meanwhile when nothing was read before.
    QCoro::Task<> updateFileACL(QUuid id, QList<ACLEntry> entries);
    QCoro::Task<> applyFileACL(QUuid id);
    QCoro::Task<> addFileACLEntry(QUuid id, ACLEntry entry);
    // Whether the item's ACL is being written now: one write per item at a time, a second one is refused.
    bool isWritingFileACL(const QUuid& id) const;
    // Whether the node shows the entries last read from its item, or the user's edit of them; false when the tree
    // was replaced meanwhile (a refresh), so the list shown is neither.
    bool isFileACLShownAsRead(const QUuid& id) const;
    // Writes the folder's list to it and to everything below it on disk, leaving progress in the status line. One
    // propagation at a time: a second request while one runs does nothing.
    // Asked, once the items below the folder are counted, whether to write that many items (the folder included);
    // false writes nothing.
    using PropagationConfirmation = std::function<QCoro::Task<bool>(int items)>;
    QCoro::Task<> propagateFileACL(QUuid id, PropagationConfirmation confirm = {});

private:
    // The item's ACL is written by one act at a time; the hold lets it go when it ends, store gone or not. It is
    // taken inside the write's Operation, which quitting waits for.
    class FileACLWriteHold {
    public:
        FileACLWriteHold(RadaVuvodFileActions* actions, std::optional<Platform::FileIdentity> item);
        FileACLWriteHold(const FileACLWriteHold&) = delete;
        FileACLWriteHold& operator=(const FileACLWriteHold&) = delete;
        ~FileACLWriteHold();

    private:
        QPointer<RadaVuvodFileActions> m_actions;
        std::optional<Platform::FileIdentity> m_item;
    };
    // Empty, with the refusal shown, while another act writes the item. The item is the file `path` names now, or
    // `item` when the caller found it already; however many names it has, it is held once.
    std::optional<FileACLWriteHold> holdFileACLWrite(const QString& path,
                                                     std::optional<Platform::FileIdentity> item = std::nullopt);
    void replaceFileNode(const QUuid& id, const std::function<void(FileNode&)>& change);
    // Why the ACL of this node must not be written, if it must not.
    QCoro::Task<std::optional<UiText>> fileWriteRefusal(FileNode node) const;
    // Writes the entries to the item and shows what it then holds; false, with the failure shown and given to
    // `operation`, when it failed.
    QCoro::Task<bool> writeFileACL(OperationRunner::Operation& operation, QUuid id, QString path,
                                   QList<ACLEntry> entries);
    // Whether another act writes the item `path` names now.
    bool writingItem(const QString& path) const;
    // What was read from the node's item, read now when nothing was read since the node was last changed by a read;
    // nothing, with the failure shown, when it cannot be read.
    QCoro::Task<std::optional<QList<ACLEntry>>> readEntriesOf(FileNode node);
    // Only the user's changes are written: the list shown must be what was read or the user's edit of it (else it
    // is read again and refused), and the item must still hold what was read (else the list shows what it holds
    // now and nothing is written). False, with the refusal shown, when the write must not go ahead.
    QCoro::Task<bool> checkShownList(FileNode node);
    QCoro::Task<bool> checkUnchangedOnDisk(OperationRunner::Operation& operation, QUuid id, QString path);
    // The item is gone: its node leaves the tree and the status line says nothing was written.
    void forgetVanished(const QUuid& id, const QString& path);
    // Each read of an item's ACL takes a number as it starts (`startRead`), and so does each edit or write begun on
    // a node (`fenceReads`): a read lands on its node only when nothing numbered after it has (`lands`).
    quint64 startRead() { return ++m_numbered; }
    void fenceReads(const QUuid& id) { m_newest.insert(id, ++m_numbered); }
    bool lands(const QUuid& id, quint64 read);
    // The node now shows `entries`, read from its item, unless something newer landed; false then.
    bool showRead(const QUuid& id, quint64 read, const QList<ACLEntry>& entries);
    // The item's entries could not be read: the node keeps what it showed, marked with the reason, and no write
    // takes it for what the item holds. Nothing, when something newer landed.
    void showReadFailure(const QUuid& id, quint64 read, const UiText& reason);
    void setStatus(const UiText& text) { m_state.status().set(text); }

    static std::optional<FileNode> findFileNode(const QUuid& id, const QList<FileNode>& nodes);
    static QList<FileNode> withoutNode(const QList<FileNode>& nodes, const QUuid& id);
    static QList<FileNode> mapFileTree(const QList<FileNode>& nodes,
                                       const std::function<FileNode(const FileNode&)>& transform);

    const RadaVuvod& m_store;
    OperationRunner& m_runner;
    RadaVuvod::FilesState m_state;
    bool m_propagating = false;
    QSet<Platform::FileIdentity> m_fileACLWrites;  // the items whose ACL is being written, by device and inode
    QHash<QUuid, QList<ACLEntry>> m_readEntries;   // per node: the entries last read from its item
    QHash<QUuid, QList<ACLEntry>> m_editedEntries; // per node: the list the user's edits made since that read
    quint64 m_numbered = 0;
    QHash<QUuid, quint64> m_newest; // per node: the number of the newest read shown, or edit or write begun
};
