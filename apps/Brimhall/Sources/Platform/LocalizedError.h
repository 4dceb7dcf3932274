// Base of every error the application raises to its callers: a readable description for the user.
#pragma once

#include <QString>
#include <exception>
#include <string>

class LocalizedError : public std::exception {
public:
    virtual QString errorDescription() const = 0;
    const char* what() const noexcept override {
        m_what = errorDescription().toStdString();
        return m_what.c_str();
    }

private:
    mutable std::string m_what;
};

// The readable description of a caught error, as the status line shows it.
inline QString describeError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const LocalizedError& e) {
        return e.errorDescription();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return QStringLiteral("未知错误");
}
