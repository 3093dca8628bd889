#pragma once

class Args;
class ZuvClient;

// Commands that carry no message: whether the app runs, hiding and clearing
// cards, and the list of characters.
void cmdHealth(const ZuvClient& client, const Args& args);
void cmdCollapse(const ZuvClient& client, const Args& args);
void cmdClear(const ZuvClient& client, const Args& args);
void cmdCharacters(const ZuvClient& client, const Args& args);
