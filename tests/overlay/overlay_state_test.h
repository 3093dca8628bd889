#pragma once

#include "overlay/notch_overlay_view_model.h"
#include "support/temp_home.h"

#include <gtest/gtest.h>
#include <QStringList>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Short display times keep the timed collapse observable on real timers.
inline constexpr double shortDuration = 0.15;
inline constexpr int settleMs = 60;

inline OneWayCardRequest card(const QString& message) {
    return OneWayCardRequest{{.message = message}};
}

inline ChatCardRequest question(const QString& message) {
    return ChatCardRequest{{.message = message}};
}

// The whole overlay state, driven through the entry points the app and the
// agents call, with every waiting handler recording what it was given.
class OverlayStateTest : public ::testing::Test {
protected:
    // Every callback appends to one list, so tests can check who ran in
    // which order and with what.
    NotchOverlayViewModel::ResponseHandler recorder(const QString& name) {
        return [this, name](const QString& text) { events << name + ":" + text; };
    }

    void startTicTacToe() {
        game.completionHandler = [this](const GameResult& result) { events << "game:" + result.description(); };
        game.startTicTacToe("Zuv", "#7FD6FF", {});
        viewModel.startGame(&game);
    }

    TempHome home;
    NotchOverlayViewModel viewModel;
    GameViewModel game;
    QStringList events;
};
