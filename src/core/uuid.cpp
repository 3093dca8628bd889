/*
 * Makes a random UUID string without braces, in upper case.
 */
#include "core/uuid.h"

#include <QUuid>

QString createUuidString() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
