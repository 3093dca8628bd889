/*
 * Writes one line as UTF-8 to stdout and flushes it at once.
 */
#include "core/console_line.h"

#include <cstdio>

void printConsoleLine(const QString& line) {
    std::fputs(qUtf8Printable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}
