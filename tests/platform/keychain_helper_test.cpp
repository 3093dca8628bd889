/*
 * Tests KeychainHelper's save, load and remove, both blocking and as coroutines, against the
 * session's Secret Service through the default store. Results are cross-checked with the
 * secret-tool command, which reads and writes the same items by attribute. remove reports one of
 * three results: removed, nothingThere or failed. One test checks that LibsecretStore reports
 * failed when no service is reachable. Another uses MemorySecretStore to show that an unavailable
 * store fails every call without losing what it holds.
 */
#include "platform/keychain_helper.h"
#include "platform/libsecret_store.h"
#include "support/memory_secret_store.h"

#include <QProcess>
#include <QUuid>

#include <cstdlib>

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

using Removal = SecretStore::Removal;

// An uppercase UUID makes each account name unique, so items left by other runs or tests never
// match.
QString freshAccount() {
    return QStringLiteral("provider.%1.apiKey").arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

struct ToolResult {
    int exitCode = -1;
    // Standard output and error are joined, so an assertion message also shows what secret-tool
    // complained about.
    QByteArray output;
};

// Closing the write channel after writing lets secret-tool's store command read the secret from
// standard input and see its end. Waiting is capped at 10 seconds, and the result is reported
// either way.
ToolResult secretTool(const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(10000);
    return {process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError()};
}

// The same service and account attribute pairs the store uses, so secret-tool addresses the app's
// own items.
QStringList attributes(const QString& account) {
    return {QStringLiteral("service"), QString::fromLatin1(LibsecretStore::serviceName), QStringLiteral("account"),
            account};
}

// These run against the real GNOME Keyring of the test session.
class KeychainHelperTest : public ::testing::Test {
protected:
    // Clears any store left by another test, so calls reach the session's keyring.
    void SetUp() override { KeychainHelper::setStore(nullptr); }
    // Runs even after a failed assertion, so no test item is left in the keyring.
    void TearDown() override { KeychainHelper::remove(account); }
    QString account = freshAccount();
};

// remove on a missing item reports nothingThere rather than failed. A second save replaces the
// first, and a non-ASCII secret survives the round trip.
TEST_F(KeychainHelperTest, SaveReplacesTheOneItemAndDeleteReportsWhetherItRemovedOne) {
    EXPECT_EQ(KeychainHelper::load(account), std::nullopt);
    EXPECT_EQ(KeychainHelper::remove(account), Removal::nothingThere);

    ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("sk-first")));
    ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("sk-second ü")));
    EXPECT_EQ(KeychainHelper::load(account), QStringLiteral("sk-second ü"));

    EXPECT_EQ(KeychainHelper::remove(account), Removal::removed);
    EXPECT_EQ(KeychainHelper::load(account), std::nullopt);
    EXPECT_EQ(KeychainHelper::remove(account), Removal::nothingThere);
}

TEST_F(KeychainHelperTest, OneItemPerAccountAfterRepeatedSaves) {
    ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("a")));
    ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("b")));
    const auto listing =
        secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + attributes(account));
    // Each item in secret-tool's search output starts with a bracketed object path, so counting
    // "[/" counts the items.
    EXPECT_EQ(listing.output.count("[/"), 1) << listing.output.constData();
}

TEST_F(KeychainHelperTest, KeysStoredFromATerminalAreFoundAndReplaced) {
    // The item is made outside the app with its own label, matched only by the service and account
    // attributes.
    const auto stored =
        secretTool(QStringList{QStringLiteral("store"), QStringLiteral("--label=typed by hand")} + attributes(account),
                   "sk-from-terminal");
    ASSERT_EQ(stored.exitCode, 0);
    EXPECT_EQ(KeychainHelper::load(account), QStringLiteral("sk-from-terminal"));

    ASSERT_TRUE(KeychainHelper::save(account, QStringLiteral("sk-from-app")));
    const auto listing =
        secretTool(QStringList{QStringLiteral("search"), QStringLiteral("--all")} + attributes(account));
    EXPECT_EQ(listing.output.count("[/"), 1) << "the terminal's item was replaced, not joined by a twin";
    const auto looked = secretTool(QStringList{QStringLiteral("lookup")} + attributes(account));
    EXPECT_EQ(looked.exitCode, 0);
    EXPECT_EQ(looked.output, "sk-from-app");

    EXPECT_EQ(KeychainHelper::remove(account), Removal::removed);
    // A nonzero exit from lookup means no item carries these attributes any more.
    EXPECT_NE(secretTool(QStringList{QStringLiteral("lookup")} + attributes(account)).exitCode, 0);
}

TEST_F(KeychainHelperTest, AsyncCallsResumeWithTheStoreResults) {
    // QCoro::waitFor runs an event loop until the coroutine finishes, so each async call's result
    // is checked in order.
    EXPECT_TRUE(QCoro::waitFor(KeychainHelper::saveAsync(account, QStringLiteral("sk-async"))));
    EXPECT_EQ(QCoro::waitFor(KeychainHelper::loadAsync(account)), QStringLiteral("sk-async"));
    EXPECT_EQ(QCoro::waitFor(KeychainHelper::removeAsync(account)), Removal::removed);
    EXPECT_EQ(QCoro::waitFor(KeychainHelper::loadAsync(account)), std::nullopt);
}

// Without a Secret Service to ask, a removal fails rather than finding
// nothing. Run in a fresh process: libsecret keeps its first connection.
TEST(LibsecretStoreTest, ARemovalTheServiceCannotDoIsAFailure) {
    // The threadsafe style starts the test binary afresh for the child. The bogus bus address
    // therefore reaches a libsecret that has not yet connected, and _Exit skips destructors so the
    // exit code carries only the result.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
            std::_Exit(LibsecretStore().remove(freshAccount()) == Removal::failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// The store is shared with KeychainHelper, so the test can switch it to unavailable while it is in
// use.
TEST(MemorySecretStoreTest, UnavailableStoreFailsEveryCallAndKeepsItsSecrets) {
    auto store = std::make_shared<MemorySecretStore>();
    KeychainHelper::setStore(store);
    ASSERT_TRUE(KeychainHelper::save(QStringLiteral("a"), QStringLiteral("1")));
    store->setUnavailable(true);
    EXPECT_FALSE(KeychainHelper::save(QStringLiteral("a"), QStringLiteral("2")));
    EXPECT_EQ(QCoro::waitFor(KeychainHelper::loadAsync(QStringLiteral("a"))), std::nullopt);
    EXPECT_EQ(KeychainHelper::remove(QStringLiteral("a")), Removal::failed);
    // While unavailable, removing a key that was never saved also reports failed, not
    // nothingThere.
    EXPECT_EQ(KeychainHelper::remove(QStringLiteral("nothing")), Removal::failed);
    store->setUnavailable(false);
    // The failed save of "2" left the earlier "1" in place.
    EXPECT_EQ(KeychainHelper::load(QStringLiteral("a")), QStringLiteral("1"));
    EXPECT_EQ(QCoro::waitFor(KeychainHelper::removeAsync(QStringLiteral("nothing"))), Removal::nothingThere);
    EXPECT_EQ(QCoro::waitFor(KeychainHelper::removeAsync(QStringLiteral("a"))), Removal::removed);
    // Puts the default store back for the tests that follow.
    KeychainHelper::setStore(nullptr);
}

}  // namespace
