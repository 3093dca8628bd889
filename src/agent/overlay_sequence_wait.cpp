/*
 * Suspends a tool until the overlay card ends its typing sequence or overlaySequenceTimeout
 * passes, whichever first fulfils a shared one-shot. The returned bool is ignored.
 */
#include "agent/overlay_sequence_wait.h"

#include "core/call_later.h"
#include "core/one_shot.h"
#include "overlay/notch_overlay_view_model.h"

#include <QPointer>
#include <QTimer>

QCoro::Task<> waitForOverlaySequence(NotchOverlayViewModel* viewModel) {
    const OneShot<bool> finished;
    // The continuation is installed from the event loop. If the view model was destroyed by then,
    // the QPointer is null, nothing is installed, and only the timer can end the wait.
    callLater([viewModel = QPointer<NotchOverlayViewModel>(viewModel), finished] {
        if (viewModel)
            viewModel->notification()->setOverlaySequenceContinuation([finished] { finished.fulfil(true); });
    });
    // The timer lives in the coroutine frame and is destroyed once the wait returns.
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timeout, &QTimer::timeout, [finished] { finished.fulfil(false); });
    timeout.start(overlaySequenceTimeout);
    co_await finished;
}
