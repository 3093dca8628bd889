#include "support/app_launcher.h"
#include "support/wait_until.h"
#include "support/window_managed_display.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The real app on an X server with a window manager, which is what really
// minimizes a window and decides whether asking for it brings it back.
class ManagedApp : public ::testing::Test {
protected:
    void SetUp() override {
        const std::optional<QString> failure = display.start();
        ASSERT_FALSE(failure) << failure->toStdString();
        app.setDisplay(display.name());
        ASSERT_TRUE(app.start()) << app.output().constData();
    }

    // What the desktop entry's actions run: a second launch that hands its
    // request over to the running app.
    void launch(const QString& argument) {
        ASSERT_EQ(app.command(AppLauncher::buildPath(QStringLiteral("zuv-notch-ui")), {argument}).exitCode, 0);
    }

    QString run(const QString& program, const QStringList& arguments) const {
        const AppLauncher::Run result = app.command(program, arguments);
        return result.exitCode == 0 ? QString::fromUtf8(result.out).trimmed() : QString();
    }

    QString settingsWindow() const {
        return run(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--name"), QStringLiteral("^Settings")})
            .section(QLatin1Char('\n'), 0, 0);
    }

    // How the window manager keeps the window: "Normal" or "Iconic".
    QString managedState(const QString& window) const {
        const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("WM_STATE")});
        return QRegularExpression(QStringLiteral("window state: (\\w+)")).match(state).captured(1);
    }

    bool viewable(const QString& window) const {
        return run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
            .contains(QLatin1String("Map State: IsViewable"));
    }

    QString activeWindow() const { return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}); }

    WindowManagedDisplay display;
    AppLauncher app;
};

TEST_F(ManagedApp, AskingForSettingsBringsAMinimizedWindowBackWithTheFocus) {
    launch(QStringLiteral("--settings"));
    QString window;
    ASSERT_TRUE(waitUntil([&] { return !(window = settingsWindow()).isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return activeWindow() == window; }));

    // xdotool's "--sync" may return before a busy window manager has acted.
    ASSERT_EQ(app.command(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window}).exitCode, 0);
    ASSERT_TRUE(waitUntil([&] { return managedState(window) == QStringLiteral("Iconic") && !viewable(window); }))
        << "state " << managedState(window).toStdString() << ", viewable " << viewable(window);

    launch(QStringLiteral("--settings"));
    EXPECT_TRUE(waitUntil([&] {
        return managedState(window) == QStringLiteral("Normal") && viewable(window) && activeWindow() == window;
    })) << "state "
        << managedState(window).toStdString() << ", viewable " << viewable(window) << ", active "
        << activeWindow().toStdString() << " rather than " << window.toStdString();
}

}  // namespace
