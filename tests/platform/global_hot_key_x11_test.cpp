#include "platform/global_hot_key.h"

#include "support/log_capture.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Drives the virtual X server's keyboard while the event loop keeps running,
// so the key events reach the hot key as they happen.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(waitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    // Let the last events arrive.
    QTest::qWait(300);
}

// Another X client, as a program that took one of the key's variants first.
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr), xcb_disconnect) {}

    bool grabK(uint16_t modifiers) {
        std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(
            xcb_key_symbols_alloc(connection_.get()), xcb_key_symbols_free);
        std::unique_ptr<xcb_keycode_t, decltype(&free)> codes(xcb_key_symbols_get_keycode(symbols.get(), 0x006b), free);
        if (!codes)
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
        auto cookie = xcb_grab_key_checked(connection_.get(), 1, root, modifiers, *codes, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection_.get(), cookie);
        const bool grabbed = error == nullptr;
        free(error);
        return grabbed;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
};

TEST(GlobalHotKey, HoldingTheKeyActivatesOnce) {
    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.registerKey());
    QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
    // Held well past the server's auto-repeat delay (660 ms by default).
    xdotool({QStringLiteral("keydown"), QStringLiteral("super+shift+k"), QStringLiteral("sleep"), QStringLiteral("1.5"),
             QStringLiteral("keyup"), QStringLiteral("super+shift+k")});
    EXPECT_EQ(activated.size(), 1);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+k")});
    EXPECT_EQ(activated.size(), 2) << "a new press after the release counts again";
}

// The panel takes the keyboard while the key is still down: no event of the
// press, its repeats or its release may reach the field that then has focus,
// also when Super is let go before K and K repeats on with Shift alone.
TEST(GlobalHotKey, NoEventOfAHeldKeyReachesTheFocusedField) {
    GlobalHotKey hotKey;
    ASSERT_TRUE(hotKey.registerKey());
    QLineEdit field;
    QObject::connect(&hotKey, &GlobalHotKey::activated, &field, [&field] {
        field.show();
        field.activateWindow();
        field.setFocus();
    });
    const struct {
        const char* name;
        QStringList keys;
    } cases[] = {
        {"released together", {"keydown", "super+shift+k", "sleep", "1.5", "keyup", "super+shift+k"}},
        {"Super first",
         {"keydown", "super+shift+k", "sleep", "1.5", "keyup", "super", "sleep", "0.5", "keyup", "shift+k"}},
        {"Super and Shift first",
         {"keydown", "super+shift+k", "sleep", "1.5", "keyup", "super+shift", "sleep", "0.5", "keyup", "k"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
        xdotool(c.keys);
        EXPECT_EQ(activated.size(), 1);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&field));
        EXPECT_EQ(field.text(), QString());
        xdotool({QStringLiteral("type"), QStringLiteral("kind")});
        EXPECT_EQ(field.text(), QStringLiteral("kind")) << "a K typed afterwards is the user's";
        field.clear();
        field.hide();
    }
}

TEST(GlobalHotKey, KeepsTheVariantsLeftByAnotherProgram) {
    OtherClient other;
    ASSERT_TRUE(other.grabK(XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_2));
    LogCapture log;
    GlobalHotKey hotKey;
    EXPECT_TRUE(hotKey.registerKey());
    EXPECT_EQ(log.messages(QtWarningMsg, QStringLiteral("HotKey")),
              QStringList{QStringLiteral("Super+Shift+K with Num Lock is taken by another program")});
    QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
    xdotool({QStringLiteral("key"), QStringLiteral("super+shift+k")});
    EXPECT_EQ(activated.size(), 1);
}

}  // namespace
