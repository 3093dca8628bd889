#pragma once

#include <QString>

// Finds the app's read-only resource folders: ZUV_RESOURCE_DIR when set (it
// then is the only place looked at), else "resources" beside the executable
// (the build tree), else "../share/zuv-notch-ui" from it (an install).
class AppResources {
public:
    // The path of the resource `name`, or an empty string when it is nowhere.
    static QString find(const QString& name);
};
