/*
 * Provides the single process-wide notifier, created on the first call.
 */
#include "agent/test_trigger_notifier.h"

TestTriggerNotifier& TestTriggerNotifier::shared() {
    static TestTriggerNotifier notifier;
    return notifier;
}
