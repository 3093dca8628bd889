#pragma once

#include <QByteArray>

#include <sys/types.h>

// Sends `request` to 127.0.0.1:`port` from a child process running as `uid`,
// as a program of another user would, and returns all the server sent back
// before it closed. Only raw system calls are used after fork, so the child
// never touches Qt or the test's threads; the main thread's events run while
// it waits, so a server in the test itself still answers.
QByteArray exchangeAsUser(uid_t uid, quint16 port, const QByteArray& request);
