// Base of every error the application raises to its callers: the message the user reads, as a text of the
// interface.
#pragma once

#include "Localization/UiText.h"

#include <exception>
#include <string>

class LocalizedError : public std::exception {
public:
    virtual UiText message() const = 0;
    const char* what() const noexcept override {
        m_what = message().render(AppLanguage::english).toStdString();
        return m_what.c_str();
    }

private:
    mutable std::string m_what;
};
