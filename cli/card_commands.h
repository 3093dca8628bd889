#pragma once

class Args;
class ZuvClient;

// Commands that put text into the notch or take text out of it. Each returns
// on success and ends the run on failure.
void cmdNotify(const ZuvClient& client, const Args& args);
void cmdAsk(const ZuvClient& client, const Args& args);
void cmdSay(const ZuvClient& client, const Args& args);
void cmdListen(const ZuvClient& client, const Args& args);
