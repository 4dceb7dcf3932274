/*
 * Turns an operation kind into what the runner needs when a write starts: the rules for what it
 * holds meanwhile, and the title for the finishing window. OperationRunner::Operation asks
 * operationTitle first, for its quit hold, then operationRules, from which it takes the busy flag
 * and the write fence. Both are switches over the enum without state, so a new kind needs a case
 * in each and must stay within the range allOperationKinds walks.
 */
#include "Store/Operation.h"

// The braces fill OperationRules by position: fence, busy, perItem, shownIn. startVolume, for
// instance, gives snapshot, true, true, statusLine: a refresh waits, the store shows busy, writes
// are one at a time per volume, and the outcome goes to the status line. Swapping the two bools
// would still compile.
OperationRules operationRules(OperationKind kind) {
    switch (kind) {
    case OperationKind::labelLUNs:
    case OperationKind::relabelLUNs:
    case OperationKind::createVolume:
    case OperationKind::createSan:
    case OperationKind::joinSan:
    case OperationKind::setHostName:
        return {ReadFence::snapshot, true, false, OutcomePlace::sheet};
    case OperationKind::startVolume:
    case OperationKind::stopVolume:
        return {ReadFence::snapshot, true, true, OutcomePlace::statusLine};
    case OperationKind::backupSANConfig:
    case OperationKind::backupODConfig:
    case OperationKind::exportClientProfile:
        return {ReadFence::own, true, false, OutcomePlace::sheet};
    case OperationKind::setQuota:
    case OperationKind::clearQuota:
        return {ReadFence::own, true, false, OutcomePlace::quotaScreen};
    case OperationKind::startDNSService:
    case OperationKind::stopDNSService:
        // The service manager shows its own busy state on the DNS screen.
        return {ReadFence::own, false, false, OutcomePlace::dnsScreen};
    case OperationKind::createDirectoryRecord:
    case OperationKind::editDirectoryUser:
    case OperationKind::setGroupMembers:
        return {ReadFence::own, true, false, OutcomePlace::sheet};
    case OperationKind::enableDirectoryUser:
        return {ReadFence::own, true, false, OutcomePlace::statusLine};
    case OperationKind::writeFileACL:
    case OperationKind::propagateFileACL:
        return {ReadFence::own, true, true, OutcomePlace::statusLine};
    }
    // The switch has no default label, so a compiler can warn when an enumerator lacks a case.
    // Reaching this line is undefined behaviour, so a kind cast from an integer must be a real
    // one.
    Q_UNREACHABLE();
}

QList<OperationKind> allOperationKinds() {
    QList<OperationKind> kinds;
    // Relies on the enumerators having consecutive values, labelLUNs first and propagateFileACL
    // last. A kind added after propagateFileACL is left out until this bound moves.
    for (int k = int(OperationKind::labelLUNs); k <= int(OperationKind::propagateFileACL); ++k)
        kinds.append(OperationKind(k));
    return kinds;
}

// exportClientProfile and the two DNS kinds drop the subject; the others pass it on even when it
// is empty.
UiText operationTitle(OperationKind kind, const QString& subject) {
    switch (kind) {
    case OperationKind::labelLUNs:
        return UiText("operation.labelLUNs", subject);
    case OperationKind::relabelLUNs:
        return UiText("operation.relabelLUNs", subject);
    case OperationKind::createVolume:
        return UiText("operation.createVolume", subject);
    case OperationKind::startVolume:
        return UiText("operation.startVolume", subject);
    case OperationKind::stopVolume:
        return UiText("operation.stopVolume", subject);
    case OperationKind::createSan:
        return UiText("operation.createSan", subject);
    case OperationKind::joinSan:
        return UiText("operation.joinSan", subject);
    case OperationKind::setHostName:
        return UiText("operation.setHostName", subject);
    case OperationKind::backupSANConfig:
        return UiText("operation.backupSANConfig", subject);
    case OperationKind::backupODConfig:
        return UiText("operation.backupODConfig", subject);
    case OperationKind::exportClientProfile:
        return UiText("operation.exportClientProfile");
    case OperationKind::setQuota:
        return UiText("operation.setQuota", subject);
    case OperationKind::clearQuota:
        return UiText("operation.clearQuota", subject);
    case OperationKind::startDNSService:
        return UiText("operation.startDNSService");
    case OperationKind::stopDNSService:
        return UiText("operation.stopDNSService");
    case OperationKind::createDirectoryRecord:
        return UiText("operation.createDirectoryRecord", subject);
    case OperationKind::editDirectoryUser:
        return UiText("operation.editDirectoryUser", subject);
    case OperationKind::enableDirectoryUser:
        return UiText("operation.enableDirectoryUser", subject);
    case OperationKind::setGroupMembers:
        return UiText("operation.setGroupMembers", subject);
    case OperationKind::writeFileACL:
        return UiText("operation.writeFileACL", subject);
    case OperationKind::propagateFileACL:
        return UiText("operation.propagateFileACL", subject);
    }
    Q_UNREACHABLE();
}
