/*
 * Tests OneShot<int>, a value fulfilled at most once and awaited by any number of coroutines, with
 * cancellation through CancelSource and CancelToken. Waiters are ProbeCoroutine objects, which run
 * eagerly and can be inspected or destroyed while suspended; one QCoro task shows awaiting works
 * there too. Waiters resume only after fulfil or cancel has returned, so tests spin with waitUntil
 * before reading a result.
 */
#include "core/one_shot.h"

#include "probe_coroutine.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Yields the value, or nullopt once the token is cancelled first.
ProbeCoroutine<std::optional<int>> waitFor(OneShot<int> shot, CancelToken token) {
    co_return co_await shot.wait(std::move(token));
}

ProbeCoroutine<int> awaitValue(OneShot<int> shot) {
    co_return co_await shot;
}

// Throws CancelledError instead of yielding nullopt when the token wins.
ProbeCoroutine<int> requireValue(OneShot<int> shot, CancelToken token) {
    co_return co_await shot.waitOrThrow(std::move(token));
}

// Awaits the same shot twice; once it holds 20, both awaits give 20, so the task returns 40.
QCoro::Task<int> taskAwaiting(OneShot<int> shot) {
    const int plain = co_await shot;
    const std::optional<int> withToken = co_await shot.wait(CancelToken::none());
    co_return plain + withToken.value_or(0);
}

// Runs queued events twice, so any late resumption of a waiter would happen before the test checks
// or ends.
void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

}  // namespace

TEST(OneShotTest, WaitersResumeAfterTheFulfillingCallReturns) {
    OneShot<int> shot;
    auto first = awaitValue(shot);
    auto second = waitFor(shot, CancelToken::none());
    ASSERT_FALSE(first.done());

    // fulfil reports success, yet neither waiter has resumed inside the call.
    EXPECT_TRUE(shot.fulfil(7));
    EXPECT_FALSE(first.done());
    EXPECT_FALSE(second.done());

    ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(first.value(), 7);
    EXPECT_EQ(second.value(), std::optional<int>(7));
}

TEST(OneShotTest, FirstFulfilWins) {
    OneShot<int> shot;
    // The copy shares state with shot: fulfilling it fulfils shot, and the later fulfil(2) returns
    // false and leaves 1.
    const OneShot<int> copy = shot;
    EXPECT_FALSE(shot.isFulfilled());
    EXPECT_TRUE(copy.fulfil(1));
    EXPECT_FALSE(shot.fulfil(2));
    EXPECT_TRUE(shot.isFulfilled());

    // Awaiting an already fulfilled shot completes without suspending, since the coroutine starts
    // eagerly.
    auto late = awaitValue(shot);
    ASSERT_TRUE(late.done());
    EXPECT_EQ(late.value(), 1);
}

TEST(OneShotTest, RacesBetweenValueAndCancellation) {
    enum class Step { Fulfil, Cancel };
    struct Case {
        const char* name;
        bool cancelBeforeWaiting;
        std::vector<Step> steps;
        std::optional<int> expected;
    };
    // The first of value and cancellation to arrive decides, even before the waiter resumes.
    // Fulfilled then cancelled gives 7; cancelled then fulfilled gives nullopt.
    const Case cases[] = {
        {"cancelled before waiting", true, {}, std::nullopt},
        {"cancelled before waiting, fulfilled after", true, {Step::Fulfil}, std::nullopt},
        {"cancelled while waiting", false, {Step::Cancel}, std::nullopt},
        {"fulfilled then cancelled before resuming", false, {Step::Fulfil, Step::Cancel}, 7},
        {"cancelled then fulfilled before resuming", false, {Step::Cancel, Step::Fulfil}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneShot<int> shot;
        CancelSource source;
        if (c.cancelBeforeWaiting)
            source.cancel();
        auto waiter = waitFor(shot, source.token());
        // With the token already cancelled, the wait finishes without suspending.
        EXPECT_EQ(waiter.done(), c.cancelBeforeWaiting);
        for (const Step step : c.steps) {
            if (step == Step::Fulfil)
                EXPECT_TRUE(shot.fulfil(7));
            else
                source.cancel();
        }
        ASSERT_TRUE(waitUntil([&] { return waiter.done(); }));
        // value() is the promise's optional, so the expected optional<int> is wrapped once more.
        EXPECT_EQ(waiter.value(), std::optional<std::optional<int>>(c.expected));
    }
}

TEST(OneShotTest, CancelledWaiterIsNotResumedInsideCancel) {
    OneShot<int> shot;
    CancelSource source;
    auto waiter = waitFor(shot, source.token());
    source.cancel();
    EXPECT_FALSE(waiter.done());
    ASSERT_TRUE(waitUntil([&] { return waiter.done(); }));
    // Cancelling the waiter left the shot unfulfilled, so this fulfil still succeeds.
    EXPECT_TRUE(shot.fulfil(3));
}

TEST(OneShotTest, DestroyedWaiterIsNeverResumed) {
    OneShot<int> shot;
    CancelSource source;
    auto gone = waitFor(shot, source.token());
    auto goneAfterFulfil = awaitValue(shot);
    auto stays = awaitValue(shot);
    // gone is destroyed before fulfil and goneAfterFulfil after fulfil but before it resumed; the
    // later cancel targets gone's token. Only stays may resume.
    gone.destroy();

    EXPECT_TRUE(shot.fulfil(5));
    goneAfterFulfil.destroy();
    source.cancel();

    ASSERT_TRUE(waitUntil([&] { return stays.done(); }));
    settle();
    EXPECT_EQ(stays.value(), 5);
}

TEST(OneShotTest, ThrowingFormReportsCancellation) {
    OneShot<int> shot;
    CancelSource source;
    auto cancelled = requireValue(shot, source.token());
    source.cancel();
    ASSERT_TRUE(waitUntil([&] { return cancelled.done(); }));
    EXPECT_THROW(std::rethrow_exception(cancelled.error()), CancelledError);

    // The CancelSource is a temporary gone after this line; the wait still completes with the
    // value.
    auto fulfilled = requireValue(shot, CancelSource().token());
    shot.fulfil(2);
    ASSERT_TRUE(waitUntil([&] { return fulfilled.done(); }));
    EXPECT_EQ(fulfilled.value(), 2);
}

TEST(OneShotTest, AwaitableFromQCoroTasks) {
    OneShot<int> shot;
    auto task = taskAwaiting(shot);
    shot.fulfil(20);
    // Both awaits in taskAwaiting give 20, so 20 + 20 = 40.
    EXPECT_EQ(QCoro::waitFor(std::move(task)), 40);
}
