// A call made once, on the next turn of the event loop, however often it is asked for before then: a refresh
// replaces several collections in a row, and what shows them redraws once for all of them.
#pragma once

#include <functional>

class QObject;

class CoalescedCall {
public:
    // `call` runs only while `context` lives; the caller keeps this object no longer than `context`.
    CoalescedCall(QObject* context, std::function<void()> call);

    void request();

private:
    QObject* m_context;
    std::function<void()> m_call;
    bool m_pending = false;
};
