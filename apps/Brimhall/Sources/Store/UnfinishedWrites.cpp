/*
 * Keeps the list of writes in progress: constructing a Hold adds an entry and destroying it
 * removes that entry, and both emit the new count. Failures are collected only while an ending is
 * under way.
 */
#include "Store/UnfinishedWrites.h"

UnfinishedWrites& UnfinishedWrites::shared() {
    // Allocated and never deleted, so a Hold destroyed late during exit still finds the list.
    static UnfinishedWrites* writes = new UnfinishedWrites();
    return *writes;
}

QList<UiText> UnfinishedWrites::running() const {
    QList<UiText> names;
    for (const Running& write : m_running)
        names.append(write.what);
    return names;
}

void UnfinishedWrites::setEnding(bool ending) {
    // Only the step from false to true clears the list; a repeated true keeps the failures
    // collected so far.
    if (ending && !m_ending && !m_failures.isEmpty()) {
        m_failures.clear();
        emit failuresChanged();
    }
    m_ending = ending;
}

UnfinishedWrites::Hold::Hold(const UiText& what) : m_what(what) {
    UnfinishedWrites& writes = shared();
    m_id = ++writes.m_started;
    writes.m_running.append({m_id, what});
    emit writes.countChanged(writes.count());
}

UnfinishedWrites::Hold::~Hold() {
    UnfinishedWrites& writes = shared();
    writes.m_running.removeIf([this](const Running& write) { return write.id == m_id; });
    emit writes.countChanged(writes.count());
}

void UnfinishedWrites::Hold::fail(const UiText& why) {
    UnfinishedWrites& writes = shared();
    // Outside an ending the screen the write started on shows it.
    if (!writes.m_ending)
        return;
    writes.m_failures.append(UiText("app.finishing.failedItem", m_what, why));
    emit writes.failuresChanged();
}
