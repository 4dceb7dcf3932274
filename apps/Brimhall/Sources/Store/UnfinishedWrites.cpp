#include "Store/UnfinishedWrites.h"

UnfinishedWrites& UnfinishedWrites::shared() {
    static UnfinishedWrites* writes = new UnfinishedWrites();
    return *writes;
}

UnfinishedWrites::Hold::Hold() {
    UnfinishedWrites& writes = shared();
    emit writes.countChanged(++writes.m_count);
}

UnfinishedWrites::Hold::~Hold() {
    UnfinishedWrites& writes = shared();
    emit writes.countChanged(--writes.m_count);
}
