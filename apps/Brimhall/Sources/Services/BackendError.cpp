/*
 * Maps each error kind to the text shown; only operationFailed carries its own text, in failure.
 */
#include "Services/BackendError.h"

UiText BackendError::message() const {
    switch (kind) {
    case Kind::operationFailed:
        return failure;
    case Kind::toolchainMissing:
        return UiText("error.toolchainMissing");
    case Kind::sudoRequired:
        return UiText("error.sudoRequired");
    }
    return failure;
}
