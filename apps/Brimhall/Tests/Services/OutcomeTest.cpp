/*
 * Checks that an Outcome answers alike whether it comes from settling a coroutine, from running a
 * callable through attempt, or from a failure stated outright. Two small coroutines supply a value
 * or an exception; settle turns their tasks into outcomes, and QCoro::waitFor blocks until each is
 * ready. The last test goes the other way and turns stored failures back into exceptions.
 */
#include "Services/Outcome.h"
#include "Services/BackendError.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QCoro::Task<int> answering(int value) {
    co_return value;
}

QCoro::Task<int> raising(std::exception_ptr error) {
    std::rethrow_exception(error);
    // Never reached, but co_return is what makes this a coroutine. Without it the exception would
    // leave the call itself, before settle had a task to await.
    co_return 0;
}

} // namespace

// A failure reads the same whether it was raised and settled, attempted, or given: the user's text, never a value.
TEST(OutcomeTest, FailureIsReadTheSameHoweverItCame) {
    const UiText given = UiText("error.emptyListing", QStringLiteral("/bin/ls"));
    struct Case {
        const char* name;
        std::exception_ptr raised;
        UiText expected;
    };
    // The int 42 is not a std::exception and carries no text, so it has to come out as
    // error.unknown.
    const QList<Case> cases = {
        {"localized", std::make_exception_ptr(BackendError::operationFailed(given)),
         BackendError::operationFailed(given).message().asMessage()},
        {"described", std::make_exception_ptr(std::runtime_error("disk gone")),
         UiText::raw(QStringLiteral("disk gone")).asMessage()},
        {"undescribed", std::make_exception_ptr(42), UiText("error.unknown")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<int> settled = QCoro::waitFor(settle(raising(c.raised)));
        // The body has no return statement, so without the explicit int the lambda would return
        // void and not fit Outcome<int>.
        const Outcome<int> attempted = attempt([&]() -> int { std::rethrow_exception(c.raised); });
        for (const Outcome<int>* outcome : {&settled, &attempted}) {
            EXPECT_FALSE(outcome->ok());
            EXPECT_EQ(outcome->failure(), c.expected);
            EXPECT_THROW(outcome->value(), std::bad_optional_access);
        }
    }
    const Outcome<int> read = Outcome<int>::failed(given);
    EXPECT_FALSE(read.ok());
    EXPECT_EQ(read.failure(), given);
    EXPECT_THROW(read.value(), std::bad_optional_access);
}

TEST(OutcomeTest, SuccessHoldsItsValueAndNoFailure) {
    Outcome<int> settled = QCoro::waitFor(settle(answering(7)));
    ASSERT_TRUE(settled.ok());
    EXPECT_EQ(settled.failure(), std::nullopt);
    EXPECT_EQ(settled.value(), 7);
    EXPECT_NO_THROW(settled.rethrowIfFailed());
    EXPECT_TRUE(attempt([] {}).ok());
    EXPECT_EQ(Outcome<QString>::success(QStringLiteral("x")), Outcome<QString>::success(QStringLiteral("x")));
    // A read going away hands its value over.
    EXPECT_EQ(Outcome<QStringList>::success({QStringLiteral("a")}).value(), QStringList{QStringLiteral("a")});
}

// Passed on to whoever started the action: a raised failure as it was raised, a given one as an error with its text.
TEST(OutcomeTest, RethrownFailureKeepsItsKindAndText) {
    const UiText given = UiText("error.emptyListing", QStringLiteral("/bin/ls"));
    const Outcome<void> raised = attempt([&] { throw BackendError::operationFailed(given); });
    EXPECT_THROW(raised.rethrowIfFailed(), BackendError);
    const Outcome<void> stated = Outcome<void>::failed(given);
    // A stated failure has no exception of its own, so the one thrown here is caught again by
    // attempt and compared by its message form.
    const Outcome<void> again = attempt([&] { stated.rethrowIfFailed(); });
    EXPECT_EQ(again.failure(), given.asMessage());
}
