// The error of every Xsan command-layer operation: a failed run or refused request, missing tools, missing rights.
#pragma once

#include "Platform/LocalizedError.h"

#include <QString>

class BackendError : public LocalizedError {
public:
    enum class Kind { operationFailed, toolchainMissing, sudoRequired };

    static BackendError operationFailed(const QString& message) { return BackendError(Kind::operationFailed, message); }
    static BackendError toolchainMissing() { return BackendError(Kind::toolchainMissing); }
    static BackendError sudoRequired() { return BackendError(Kind::sudoRequired); }

    QString errorDescription() const override;

    Kind kind;
    QString message; // operationFailed only

private:
    explicit BackendError(Kind kind, QString message = {}) : kind(kind), message(std::move(message)) {}
};
