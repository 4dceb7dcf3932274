// The outcome of the last LUN listing, with the texts the LUN screen shows when its list is empty.
#pragma once

#include "Localization/UiText.h"

#include <QString>

class LUNQueryStatus {
public:
    enum class Kind { failed, ok, idle, toolMissing, sudoRequired };

    LUNQueryStatus() = default; // idle
    static LUNQueryStatus failed(const UiText& reason) { return {Kind::failed, {}, 0, reason}; }
    static LUNQueryStatus ok(int count, const QString& command) { return {Kind::ok, command, count}; }
    static LUNQueryStatus idle() { return {}; }
    static LUNQueryStatus toolMissing() { return {Kind::toolMissing, {}, 0}; }
    static LUNQueryStatus sudoRequired() { return {Kind::sudoRequired, {}, 0}; }

    Kind kind() const { return m_kind; }
    // failed: why; ok: the command line that produced the LUNs.
    UiText text() const { return m_kind == Kind::failed ? m_reason : UiText(); }
    QString command() const { return m_kind == Kind::ok ? m_text : QString(); }
    int count() const { return m_count; }

    // The empty state's title, rendered by the view in its language.
    UiText emptyTitle() const;
    // The message without the tool's lines, which `emptyFailure` keeps for the "Details" link.
    UiText emptyMessage() const;
    // failed: the message with the tool's lines inside; empty otherwise.
    UiText emptyFailure() const { return m_kind == Kind::failed ? UiText("luns.empty.failedMsg", m_reason) : UiText(); }

    bool operator==(const LUNQueryStatus&) const = default;

private:
    LUNQueryStatus(Kind kind, QString text, int count, UiText reason = {})
        : m_kind(kind), m_text(std::move(text)), m_count(count), m_reason(std::move(reason)) {}

    Kind m_kind = Kind::idle;
    QString m_text; // the command line
    int m_count = 0;
    UiText m_reason;
};
