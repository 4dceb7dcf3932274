// Every action that changes the host is one of these kinds; its kind decides what it holds while it runs and
// where its outcome is shown. RadaVuvod::Operation takes the holds.
#pragma once

#include "Localization/UiText.h"

#include <QList>

enum class OperationKind {
    labelLUNs,
    relabelLUNs,
    createVolume,
    startVolume,
    stopVolume,
    createSan,
    joinSan,
    setHostName,
    backupSANConfig,
    backupODConfig,
    exportClientProfile,
    setQuota,
    clearQuota,
    startDNSService, // installs the service program, its settings and its daemon, then starts it
    stopDNSService,
    createDirectoryRecord,
    editDirectoryUser,
    enableDirectoryUser,
    setGroupMembers,
    writeFileACL,
    propagateFileACL,
};

// Where the user reads what an operation came to, on the screen it was started from.
enum class OutcomePlace {
    statusLine,  // the status line, marked as a failure on the screen it was started on
    sheet,       // the sheet or wizard that asked, which stays open with the failure under its form
    quotaScreen, // the Quotas screen's status line (and the editor sheet that asked)
    dnsScreen,   // the DNS screen's status line
};

// What a refresh does while the operation runs.
enum class ReadFence {
    snapshot, // the write fence: a refresh asked for meanwhile waits for the write and its read-back
    own,      // the part reads back what it wrote itself; a listing started before the write applies nothing
};

struct OperationRules {
    ReadFence fence;
    // The store shows busy meanwhile.
    bool busy;
    // One write per item at a time: a second one on the same item is refused with a message.
    bool perItem;
    OutcomePlace shownIn;
};

OperationRules operationRules(OperationKind kind);
// Every kind, in the order above.
QList<OperationKind> allOperationKinds();
// What the finishing window calls a running operation of this kind, on `subject` (a name, a path, a count).
UiText operationTitle(OperationKind kind, const QString& subject);
