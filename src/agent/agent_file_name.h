#pragma once

#include <QString>

// The file name stem of a character's session and dataset files. Percent-
// encoding of "%", "/", ":" and control characters keeps it one entry of its
// folder and keeps different names apart ("a:b" is "a%3Ab", "a_b" stays
// "a_b"); plain names are unchanged.
QString agentFileStem(const QString& characterName);
