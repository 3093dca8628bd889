#pragma once

#include "ui/kit/settings_tab.h"

class QWidget;

// The settings window's pages as the folders that fill them see it: the
// Characters, Logs, History and Usage tabs are built beside the window, not
// inside it, and find their page by its tab.
class SettingsPages {
public:
    virtual QWidget* tabContent(SettingsTab tab) const = 0;

protected:
    ~SettingsPages() = default;
};
