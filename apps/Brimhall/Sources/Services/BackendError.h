// The error of every Xsan command-layer operation: a failed run or refused request, missing tools, missing rights.
#pragma once

#include "Localization/LocalizedError.h"

class BackendError : public LocalizedError {
public:
    enum class Kind { operationFailed, toolchainMissing, sudoRequired };

    static BackendError operationFailed(const UiText& message) { return BackendError(Kind::operationFailed, message); }
    static BackendError toolchainMissing() { return BackendError(Kind::toolchainMissing); }
    static BackendError sudoRequired() { return BackendError(Kind::sudoRequired); }

    UiText message() const override;

    Kind kind;
    UiText failure; // operationFailed only

private:
    explicit BackendError(Kind kind, UiText failure = {}) : kind(kind), failure(std::move(failure)) {}
};
