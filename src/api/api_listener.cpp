#include "api/api_listener.h"

void APIListener::incomingConnection(qintptr descriptor) {
    emit accepted(descriptor);
}
