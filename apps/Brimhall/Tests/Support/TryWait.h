// Waiting assertions for GoogleTest: Qt's QTRY_* macros report to QTest only, so a timed-out wait
// would return from the test without failing it.
#pragma once

#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <type_traits>

namespace TryWait {
template <typename A, typename B> bool same(const A& a, const B& b) {
    if constexpr (std::is_floating_point_v<A> || std::is_floating_point_v<B>)
        return std::fabs(double(a) - double(b)) <= 1e-9 * std::max({1.0, std::fabs(double(a)), std::fabs(double(b))});
    else
        return a == b;
}
} // namespace TryWait

#define TRY_VERIFY_WITH_TIMEOUT(expr, timeout)                                                                        \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return bool(expr); }, timeout)) << "timed out waiting for: " #expr

#define TRY_VERIFY(expr) TRY_VERIFY_WITH_TIMEOUT(expr, 5000)

#define TRY_COMPARE_WITH_TIMEOUT(actual, expected, timeout)                                                           \
    ASSERT_TRUE(QTest::qWaitFor([&]() { return TryWait::same((actual), (expected)); }, timeout))                       \
        << "timed out waiting for: " #actual " == " #expected

#define TRY_COMPARE(actual, expected) TRY_COMPARE_WITH_TIMEOUT(actual, expected, 5000)
