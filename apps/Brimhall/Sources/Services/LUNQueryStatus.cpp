/*
 * Picks the empty LUN list's title and message by switching on the stored kind, with the count
 * splitting the ok case.
 */
#include "Services/LUNQueryStatus.h"

UiText LUNQueryStatus::emptyTitle() const {
    switch (m_kind) {
    case Kind::failed:
        return UiText("luns.empty.failedTitle");
    case Kind::ok:
        // A count above zero shares the idle title: ok with 3 gives idleTitle, with 0 noneTitle.
        return m_count > 0 ? UiText("luns.empty.idleTitle") : UiText("luns.empty.noneTitle");
    case Kind::idle:
        return UiText("luns.empty.idleTitle");
    case Kind::toolMissing:
        return UiText("luns.empty.toolTitle");
    case Kind::sudoRequired:
        return UiText("luns.empty.sudoTitle");
    }
    return {};
}

UiText LUNQueryStatus::emptyMessage() const {
    switch (m_kind) {
    case Kind::failed:
        return emptyFailure().summary();
    case Kind::ok:
        // Unlike the title, the message for 3 LUNs differs from idle's and carries the number.
        return m_count > 0 ? UiText("luns.empty.okMsg", m_count) : UiText("luns.empty.noneMsg");
    case Kind::idle:
        return UiText("luns.empty.idleMsg");
    case Kind::toolMissing:
        return UiText("luns.empty.toolMsg");
    case Kind::sudoRequired:
        return UiText("luns.empty.sudoMsg");
    }
    return {};
}
