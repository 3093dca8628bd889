#pragma once

#include <QString>

// Start failures and test actions leave one tagged line on standard output.
void printConsoleLine(const QString& line);
