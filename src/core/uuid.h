#pragma once

#include <QString>

// A fresh random UUID as "8-4-4-4-12" upper-case hex without braces, the
// form every id in the data files and the API uses.
QString createUuidString();
