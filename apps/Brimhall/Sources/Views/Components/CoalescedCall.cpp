/*
 * Posts one zero-delay timer for a burst of requests; m_pending drops those that come before it
 * fires.
 */
#include "Views/Components/CoalescedCall.h"

#include <QTimer>

CoalescedCall::CoalescedCall(QObject* context, std::function<void()> call)
    : m_context(context), m_call(std::move(call)) {}

void CoalescedCall::request() {
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, m_context, [this] {
        // Cleared before the call, so a request made from within it schedules another turn.
        m_pending = false;
        m_call();
    });
}
