#pragma once

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QObject>

#include <optional>

// The desktop-wide Super+Shift+K key. Grabbed on the X root window, also with
// Caps Lock and Num Lock held, since X matches modifier masks exactly.
// One press is one activation: the X server's auto-repeat of a held key is
// ignored until the key is released. Every K event from that press to its
// release is the hot key's, whatever modifiers are still down: the panel
// takes the keyboard while the key is held, and a repeat that arrives after
// Super was let go would otherwise type a K into the compose card.
// On Wayland no client can grab a global key: register() then fails and the
// desktop's own shortcut settings take over (see README).
class GlobalHotKey : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit GlobalHotKey(QObject* parent = nullptr);
    ~GlobalHotKey() override;

    // Returns false when the key could not be grabbed at all (no X11, or
    // another program holds it). Lock-key variants another program holds are
    // logged and left to it.
    bool registerKey();

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void activated();

private:
    void ungrab();
    bool isRepeat(quint32 pressTime) const;

    quint8 keycode_ = 0;
    QList<quint16> grabbedLocks_;
    // From a hot-key press until a press that is not its repeat.
    bool held_ = false;
    std::optional<quint32> lastReleaseTime_;
};
