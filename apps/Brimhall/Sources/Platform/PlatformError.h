// An error reported by a platform service (process launch, local directory) in the platform's own words.
#pragma once

#include <QString>

#include <stdexcept>

namespace Platform {

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& description) : std::runtime_error(description.toStdString()) {}
    QString description() const { return QString::fromUtf8(what()); }
};

} // namespace Platform
