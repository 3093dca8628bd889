/*
 * Grabs K with Super and Shift on the X root window, once per lock-key combination, then watches
 * raw xcb events through a native event filter. A press with both modifiers emits activated and
 * marks the key held. While it is held, releases and same-timestamp repeat presses are swallowed.
 * Grabbing and ungrabbing go through the shared X11 connection, and without one both do nothing.
 * The destructor undoes the grab.
 */
#include "platform/global_hot_key.h"

#include "platform/x11_connection.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStringList>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <array>
#include <memory>

Q_LOGGING_CATEGORY(lcHotKey, "com.zuv-notch-ui.HotKey")

namespace {

constexpr xcb_keysym_t kKeysymK = 0x006b;
// Each lock variant below is ORed with this mask, so four grabs cover Super+Shift+K with neither
// lock, either one or both.
constexpr uint16_t kModifiers = XCB_MOD_MASK_4 | XCB_MOD_MASK_SHIFT;
// Caps Lock is Lock; Num Lock sits on Mod2 on every common keymap.
constexpr std::array<uint16_t, 4> kIgnoredLocks = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

QString variantName(uint16_t locks) {
    QStringList held;
    if (locks & XCB_MOD_MASK_LOCK)
        held.append(QStringLiteral("Caps Lock"));
    if (locks & XCB_MOD_MASK_2)
        held.append(QStringLiteral("Num Lock"));
    return held.isEmpty() ? QStringLiteral("without lock keys")
                          : QStringLiteral("with ") + held.join(QStringLiteral(" and "));
}

xcb_window_t rootWindow(xcb_connection_t* connection) {
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

}  // namespace

GlobalHotKey::GlobalHotKey(QObject* parent) : QObject(parent) {
}

GlobalHotKey::~GlobalHotKey() {
    ungrab();
}

bool GlobalHotKey::registerKey() {
    xcb_connection_t* connection = x11Connection();
    if (!connection) {
        qCInfo(lcHotKey) << "No X11 connection; the global key is left to the desktop's shortcuts";
        return false;
    }
    std::unique_ptr<xcb_key_symbols_t, decltype(&xcb_key_symbols_free)> symbols(xcb_key_symbols_alloc(connection),
                                                                                xcb_key_symbols_free);
    std::unique_ptr<xcb_keycode_t, decltype(&free)> codes(xcb_key_symbols_get_keycode(symbols.get(), kKeysymK), free);
    // The lookup returns an array of keycodes ended by XCB_NO_SYMBOL; only the first keycode is
    // grabbed.
    if (!codes || *codes == XCB_NO_SYMBOL) {
        qCWarning(lcHotKey) << "The keyboard map has no K key";
        return false;
    }
    keycode_ = *codes;
    const xcb_window_t root = rootWindow(connection);
    for (uint16_t locks : kIgnoredLocks) {
        // The checked request lets xcb_request_check wait for the server's answer, so a grab
        // another client holds shows up as an error here rather than arriving later.
        auto cookie = xcb_grab_key_checked(connection, 1, root, kModifiers | locks, keycode_, XCB_GRAB_MODE_ASYNC,
                                           XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            free(error);
            qCWarning(lcHotKey).noquote()
                << QStringLiteral("Super+Shift+K %1 is taken by another program").arg(variantName(locks));
            continue;
        }
        // Only the variants that succeeded are recorded, so ungrab releases exactly those.
        grabbedLocks_.append(locks);
    }
    if (grabbedLocks_.isEmpty())
        return false;
    // The filter is installed only when at least one grab succeeded.
    QCoreApplication::instance()->installNativeEventFilter(this);
    return true;
}

void GlobalHotKey::ungrab() {
    xcb_connection_t* connection = x11Connection();
    if (!connection || grabbedLocks_.isEmpty())
        return;
    const xcb_window_t root = rootWindow(connection);
    for (uint16_t locks : grabbedLocks_)
        xcb_ungrab_key(connection, keycode_, root, kModifiers | locks);
    xcb_flush(connection);
    grabbedLocks_.clear();
}

bool GlobalHotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (grabbedLocks_.isEmpty() || eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client; masking it off lets those be recognised as
    // key events too.
    const uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    // Presses and releases share one layout.
    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (key->detail != keycode_)
        return false;
    // A release is claimed only while the key is held. Its time is kept so the next press can be
    // told apart from an auto-repeat.
    if (type == XCB_KEY_RELEASE) {
        if (!held_)
            return false;
        lastReleaseTime_ = key->time;
        return true;
    }
    // Before any release has been seen, every press while held counts as a repeat and is swallowed
    // without a second activation.
    if (held_ && isRepeat(key->time))
        return true;
    // A press that is not a repeat decides held_ from its modifiers alone. A K press without both
    // Super and Shift is passed on and clears held_.
    held_ = (key->state & kModifiers) == kModifiers;
    // Clearing the release time makes any press that arrives before the next release count as a
    // repeat.
    lastReleaseTime_.reset();
    if (held_)
        emit activated();
    return held_;
}

// The server's auto-repeat sends each repeat of a held key as a press, after
// a release with the same timestamp where the client has not asked for
// detectable repeats; a real press comes later than its release.
bool GlobalHotKey::isRepeat(quint32 pressTime) const {
    // For example, a release at time 5000 followed by a press at 5000 is a repeat, while a press
    // at 5120 is a new press.
    return !lastReleaseTime_ || *lastReleaseTime_ == pressTime;
}

#include "moc_global_hot_key.cpp"
