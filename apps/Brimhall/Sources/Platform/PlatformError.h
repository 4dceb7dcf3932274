// An error reported by a platform service (process launch, local directory), with its description.
#pragma once

#include "Platform/LocalizedError.h"

#include <QString>

namespace Platform {

class PlatformError : public LocalizedError {
public:
    explicit PlatformError(QString description) : m_description(std::move(description)) {}
    QString errorDescription() const override { return m_description; }

private:
    QString m_description;
};

} // namespace Platform
