#pragma once

#include "cards/content_view.h"
#include "overlay/notch_overlay_view_model.h"
#include "state/app_settings.h"
#include "support/temp_home.h"
#include "support/wait_until.h"

#include <QApplication>

// The overlay state, the settings and a shown root view over a private
// HOME, as the notch panel holds them. Text types without delay unless a
// test asks for a speed.
struct CardScene {
    TempHome home;
    AppSettings settings;
    NotchOverlayViewModel viewModel;
    ContentView view{&viewModel, &settings};

    CardScene() {
        settings.setTextSpeed(0);
        view.resize(1000, 850);
        view.show();
    }

    template <typename Card>
    Card* card() const {
        return qobject_cast<Card*>(view.currentCard());
    }

    template <typename Card>
    Card* waitForCard(int timeoutMs = 3000) const {
        (void)waitUntil([this] { return card<Card>() != nullptr; }, timeoutMs);
        return card<Card>();
    }
};

inline OneWayCardRequest overlayRequest(const QString& name, const QString& message) {
    OneWayCardRequest request;
    request.name = name;
    request.message = message;
    return request;
}

inline ChatCardRequest chatRequest(const QString& message, const QStringList& answers = {}) {
    ChatCardRequest request;
    request.name = "Mika";
    request.message = message;
    request.proposedAnswers = answers;
    return request;
}
