#pragma once

#include <QString>

// Start failures, test actions and the face import leave one tagged line on
// standard output.
void printConsoleLine(const QString& line);
