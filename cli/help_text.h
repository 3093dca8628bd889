#pragma once

// Prints the help text, coloured when standard output is a terminal.
void cmdHelp();

// Prints the program name and version.
void cmdVersion();
