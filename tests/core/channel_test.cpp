/*
 * Tests Channel and ChannelSender through ProbeCoroutine wrappers, with waitUntil letting the
 * event loop run until a condition holds. It covers order across queued and live sends, waiters
 * resumed from the event loop rather than inside send or close, and closing when the last sender
 * is gone. It also covers the consumerGone token, waiters that are cancelled or destroyed without
 * losing values, waiters served in turn, and use from QCoro tasks.
 */
#include "core/channel.h"

#include "probe_coroutine.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A single awaited next, cancellable through token; nullopt means closed or cancelled.
ProbeCoroutine<std::optional<int>> next(Channel<int>& channel, CancelToken token = CancelToken::none()) {
    co_return co_await channel.next(std::move(token));
}

// Collects values until next gives nullopt, that is, until the channel is closed and empty.
ProbeCoroutine<std::vector<int>> drain(Channel<int>& channel) {
    std::vector<int> values;
    while (const std::optional<int> value = co_await channel.next())
        values.push_back(*value);
    co_return values;
}

// Takes the channel by value, so the task owns it after the move.
QCoro::Task<int> sumInTask(Channel<int> channel) {
    int sum = 0;
    while (const auto value = co_await channel.next())
        sum += *value;
    co_return sum;
}

// What a finished `next` probe got.
std::optional<int> received(const ProbeCoroutine<std::optional<int>>& probe) {
    return probe.value().value();
}

// True once the probe has finished, with queued events run in the meantime.
bool finishes(const ProbeCoroutine<std::optional<int>>& probe) {
    return waitUntil([&] { return probe.done(); });
}

}  // namespace

TEST(ChannelTest, KeepsOrderAcrossQueuedAndLiveSends) {
    Channel<int> channel;
    const ChannelSender<int> sender = channel.sender();
    // Sends made before any consumer waits succeed and are queued.
    EXPECT_TRUE(sender.send(1));
    EXPECT_TRUE(sender.send(2));
    auto consumer = drain(channel);

    // The timers capture copies of the sender, which keep the channel open until close.
    QTimer::singleShot(5, [sender] { sender.send(3); });
    QTimer::singleShot(10, [sender] {
        sender.send(4);
        sender.send(5);
        sender.close();
        // A send after close returns false and delivers nothing, so the result ends at 5.
        EXPECT_FALSE(sender.send(6));
    });
    ASSERT_TRUE(waitUntil([&] { return consumer.done(); }));
    EXPECT_EQ(consumer.value(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ChannelTest, ResumesFromTheEventLoopNotInsideSendOrClose) {
    Channel<int> channel;
    const ChannelSender<int> sender = channel.sender();
    auto first = next(channel);
    sender.send(1);
    // send only schedules the resumption; the waiter stays suspended until the event loop runs.
    EXPECT_FALSE(first.done());
    ASSERT_TRUE(finishes(first));
    EXPECT_EQ(received(first), 1);

    auto second = next(channel);
    sender.close();
    EXPECT_FALSE(second.done());
    ASSERT_TRUE(finishes(second));
    EXPECT_EQ(received(second), std::nullopt);

    auto afterClose = next(channel);
    // A closed, empty channel finishes next at once, without waiting.
    EXPECT_TRUE(afterClose.done());
}

TEST(ChannelTest, LastSenderGoneClosesTheChannel) {
    Channel<int> channel;
    auto waiting = next(channel);
    {
        const ChannelSender<int> sender = channel.sender();
        // Two senders; the channel closes only when both die at the brace, after 8 was sent.
        const ChannelSender<int> copy = sender;
        sender.send(8);
    }
    ASSERT_TRUE(finishes(waiting));
    EXPECT_EQ(received(waiting), 8);
    auto end = next(channel);
    ASSERT_TRUE(finishes(end));
    EXPECT_EQ(received(end), std::nullopt);
}

TEST(ChannelTest, ProducerLearnsWhenTheConsumerStops) {
    struct Case {
        const char* name;
        bool destroy;
    };
    for (const Case c : {Case{"cancel", false}, Case{"destroy", true}}) {
        SCOPED_TRACE(c.name);
        std::optional<Channel<int>> channel(std::in_place);
        const ChannelSender<int> sender = channel->sender();
        int aborts = 0;
        // The producer can hook consumerGone. The count is checked right after the cancel or
        // reset, so the hook must fire synchronously.
        const CancelCallback abort = sender.consumerGone().onCancel([&] { ++aborts; });
        sender.send(1);
        EXPECT_FALSE(sender.isConsumerGone());

        if (c.destroy)
            channel.reset();
        else
            channel->cancel();
        EXPECT_EQ(aborts, 1);
        EXPECT_TRUE(sender.isConsumerGone());
        // Sends are refused once the consumer is gone.
        EXPECT_FALSE(sender.send(2));
        if (channel) {
            auto afterCancel = next(*channel);
            EXPECT_TRUE(afterCancel.done());
            // The 1 already queued is not handed out after cancel.
            EXPECT_EQ(received(afterCancel), std::nullopt);
        }
    }
}

TEST(ChannelTest, CancelledWaitLosesNoValue) {
    Channel<int> channel;
    const ChannelSender<int> sender = channel.sender();
    CancelSource source;
    auto cancelled = next(channel, source.token());
    source.cancel();
    // Cancelling the waiter's token does not finish it on the spot.
    EXPECT_FALSE(cancelled.done());
    // This value must not go to the cancelled waiter; it stays queued for the next one.
    sender.send(4);
    ASSERT_TRUE(finishes(cancelled));
    EXPECT_EQ(received(cancelled), std::nullopt);

    auto after = next(channel);
    ASSERT_TRUE(finishes(after));
    EXPECT_EQ(received(after), 4);
}

TEST(ChannelTest, DestroyedWaiterLosesNoValue) {
    Channel<int> channel;
    const ChannelSender<int> sender = channel.sender();
    auto gone = next(channel);
    sender.send(9);
    // The waiter is destroyed while its resumption is pending. processEvents runs that pending
    // step, and the value must survive it for the next waiter.
    gone.destroy();
    QCoreApplication::processEvents();

    auto after = next(channel);
    ASSERT_TRUE(finishes(after));
    EXPECT_EQ(received(after), 9);
}

TEST(ChannelTest, WaitersAreServedInTurn) {
    Channel<int> channel;
    const ChannelSender<int> sender = channel.sender();
    // Two waiters are served in the order they started waiting.
    auto first = next(channel);
    auto second = next(channel);
    sender.send(1);
    sender.send(2);
    ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_EQ(received(first), 1);
    EXPECT_EQ(received(second), 2);
}

TEST(ChannelTest, ConsumableFromQCoroTasks) {
    Channel<int> channel;
    std::optional<ChannelSender<int>> sender = channel.sender();
    // The task owns the channel. Resetting the sender in the timer closes it, ending the loop at 1
    // + 2 = 3.
    auto task = sumInTask(std::move(channel));
    sender->send(1);
    QTimer::singleShot(5, [&] {
        sender->send(2);
        sender.reset();
    });
    EXPECT_EQ(QCoro::waitFor(std::move(task)), 3);
}
