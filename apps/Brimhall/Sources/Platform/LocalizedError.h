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
