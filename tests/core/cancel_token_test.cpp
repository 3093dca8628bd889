/*
 * Checks CancelSource and CancelToken. Cancelling twice runs callbacks once, and hooking an
 * already-cancelled token runs the callback at once. Hooks are dropped when their CancelCallback
 * handle or context QObject dies, and survive being moved. Child sources follow their parent but
 * not their siblings, and a callback may destroy the source that is cancelling.
 */
#include "core/cancel_token.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

TEST(CancelTokenTest, CancelIsIdempotentAndCallsBackOnce) {
    CancelSource source;
    const CancelToken token = source.token();
    int calls = 0;
    // The hook lasts only while its returned CancelCallback lives, so the handle is kept.
    const CancelCallback hook = token.onCancel([&] { ++calls; });
    EXPECT_FALSE(token.isCancelled());
    EXPECT_NO_THROW(token.throwIfCancelled());

    source.cancel();
    // The repeated cancel must not run the callback again.
    source.cancel();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(token.isCancelled());
    EXPECT_TRUE(source.isCancelled());
    EXPECT_THROW(token.throwIfCancelled(), CancelledError);
}

TEST(CancelTokenTest, NoneIsNeverCancelled) {
    const CancelToken none = CancelToken::none();
    int calls = 0;
    const CancelCallback hook = none.onCancel([&] { ++calls; });
    EXPECT_FALSE(none.isCancelled());
    // A source built from none starts uncancelled.
    EXPECT_FALSE(CancelSource(none).isCancelled());
    EXPECT_EQ(calls, 0);
}

TEST(CancelTokenTest, HookOnCancelledTokenRunsAtOnce) {
    CancelSource source;
    source.cancel();
    int calls = 0;
    const CancelCallback hook = source.token().onCancel([&] { ++calls; });
    QObject context;
    // With the context overload, the hook's life is tied to context rather than to a returned
    // handle.
    source.token().onCancel(&context, [&] { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST(CancelTokenTest, UnhookedCallbacksStaySilent) {
    CancelSource source;
    int calls = 0;
    std::optional<CancelCallback> scoped = source.token().onCancel([&] { ++calls; });
    auto context = std::make_unique<QObject>();
    source.token().onCancel(context.get(), [&] { ++calls; });

    // Both hooks go before the cancel, one by its handle and one by its context.
    scoped.reset();
    context.reset();
    source.cancel();
    EXPECT_EQ(calls, 0);
}

TEST(CancelTokenTest, MovedCallbackStaysHooked) {
    CancelSource source;
    int calls = 0;
    CancelCallback moved;
    {
        CancelCallback original = source.token().onCancel([&] { ++calls; });
        // The moved-from original is destroyed at the brace; that must not unhook the callback.
        moved = std::move(original);
    }
    source.cancel();
    EXPECT_EQ(calls, 1);
}

TEST(CancelTokenTest, ChildrenFollowTheirParentOnly) {
    CancelSource parent;
    CancelSource child(parent.token());
    CancelSource grandchild(child.token());
    CancelSource sibling(parent.token());

    // Cancelling a child reaches neither its parent nor the parent's other children.
    sibling.cancel();
    EXPECT_FALSE(parent.isCancelled());
    EXPECT_FALSE(child.isCancelled());

    int grandchildCalls = 0;
    const CancelCallback hook = grandchild.token().onCancel([&] { ++grandchildCalls; });
    parent.cancel();
    EXPECT_TRUE(child.isCancelled());
    EXPECT_TRUE(grandchild.isCancelled());
    EXPECT_EQ(grandchildCalls, 1);

    // A source made from an already-cancelled token starts cancelled.
    EXPECT_TRUE(CancelSource(parent.token()).isCancelled());
}

TEST(CancelTokenTest, ChildGoneBeforeParentCancels) {
    CancelSource parent;
    { CancelSource child(parent.token()); }
    EXPECT_NO_FATAL_FAILURE(parent.cancel());
    EXPECT_TRUE(parent.isCancelled());
}

TEST(CancelTokenTest, CallbackMayDestroyTheSourceThatCancels) {
    auto source = std::make_unique<CancelSource>();
    const CancelToken token = source->token();
    int later = 0;
    // The first callback deletes the source mid-cancel. The second must still run, and the token
    // must still report cancelled.
    const CancelCallback first = token.onCancel([&] { source.reset(); });
    const CancelCallback second = token.onCancel([&] { ++later; });
    source->cancel();
    EXPECT_EQ(source, nullptr);
    EXPECT_EQ(later, 1);
    EXPECT_TRUE(token.isCancelled());
}
