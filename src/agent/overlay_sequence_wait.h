#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

class NotchOverlayViewModel;

// The longest a tool waits for a card to finish its text.
inline constexpr std::chrono::seconds overlaySequenceTimeout{10};

// Returns once the one-way card on show has typed out its text or was
// collapsed or cleared, at most overlaySequenceTimeout later. The wait takes
// the view model's one completion slot after the caller's current step, so
// a card shown in that step is the one waited for.
QCoro::Task<> waitForOverlaySequence(NotchOverlayViewModel* viewModel);
